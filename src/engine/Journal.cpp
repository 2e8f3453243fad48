/*
 * Builds one JSON line per event and gives it to the sink, the file or both. Write forwards to the
 * current engine's journal, and Record does nothing until Open or SetSink has supplied an output.
 */
#include "engine/Journal.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <cerrno>
#include <cstring>

namespace engine {

Journal::~Journal() {
    if (file_)
        std::fclose(file_);
}

bool Journal::Open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        Log::Error("Cannot open the journal '{}': {}", path, std::strerror(errno));
        return false;
    }
    // Closed only once the new file is open, so a failed Open leaves the current journal running.
    if (file_)
        std::fclose(file_);
    file_ = file;
    return true;
}

void Journal::SetSink(std::function<void(const std::string&)> sink) {
    sink_ = std::move(sink);
}

void Journal::Record(std::string_view kind, const Json& fields) {
    if (!enabled())
        return;
    Json line = Json::object();
    // Without an engine the line simply has no "t" or "frame".
    if (Engine* engine = Engine::CurrentOrNull()) {
        line["t"] = engine->clock().realtimeSinceStartup();
        line["frame"] = engine->clock().frameCount();
    }
    line["kind"] = kind;
    // A field named like an earlier member, such as "kind", replaces its value.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    const std::string text = DumpJson(line);
    if (sink_)
        sink_(text);
    if (file_) {
        std::fputs(text.c_str(), file_);
        std::fputc('\n', file_);
        // Flushed per line, so earlier lines survive a crash of the process.
        std::fflush(file_);
    }
}

void Journal::Write(std::string_view kind, const Json& fields) {
    if (Engine* engine = Engine::CurrentOrNull())
        engine->journal().Record(kind, fields);
}

} // namespace engine
