#include "core/LogsReporter.h"

#include "engine/Engine.h"
#include "engine/Statics.h"

namespace game {

namespace {

struct State {
    std::string log;
    std::string output;
    std::string stack;
    bool listening = false;
};
engine::Static<State> state;

bool Kept(engine::LogType type) {
    return type == engine::LogType::Error || type == engine::LogType::Assert ||
           type == engine::LogType::Exception;
}

// Cuts to at most length bytes without splitting a UTF-8 sequence, so the report stays valid text.
void CutTo(std::string& text, std::size_t length) {
    if (text.size() <= length)
        return;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    text.resize(length);
}

} // namespace

void LogsReporter::Setup() {
    engine::Engine* current = engine::Engine::CurrentOrNull();
    if (!current || state->listening)
        return;
    state->listening = true;
    current->logger().messageReceived.Add(
        [](const engine::LogEntry& entry) { AddLog(entry.message, entry.stackTrace, entry.type); });
}

void LogsReporter::AddLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    State& s = *state;
    s.output = message;
    s.stack = stackTrace;
    if (Kept(type)) {
        // An entry keeps its stack trace beside it: the trim drops the oldest end, never the newest traces.
        std::string entry = message + "\n" + stackTrace;
        s.log = s.log.empty() ? std::move(entry) : entry + "\n" + s.log;
    }
    if (s.log.size() > kMaxLength)
        CutTo(s.log, kTrimmedLength);
}

// The mail of the report comes with the mail seam's sender; until then the report stays in the log.
void LogsReporter::Send() {
    engine::Log::Message("The log report ({} characters) is not mailed by this build", state->log.size());
}

const std::string& LogsReporter::log() {
    return state->log;
}

const std::string& LogsReporter::output() {
    return state->output;
}

const std::string& LogsReporter::stack() {
    return state->stack;
}

} // namespace game
