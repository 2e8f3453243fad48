/*
 * Writes the game server's journal lines: the three public writers differ only in the kind they
 * pass on to one shared helper, which adds the connection and message name to the caller's fields.
 */
#include "sandbox/gameserver/GameServerJournal.h"

#include "engine/Journal.h"

#include <string>

namespace sandbox::gameserver {

namespace {

// The fields are merged into the line at its top level, not nested, so a field called "connection"
// or "message" replaces the value set here.
void WriteLine(std::string_view kind, platform::netlib::ConnectionId connection, std::string_view message,
               const engine::Json& fields) {
    engine::Json line = {{"connection", connection}, {"message", message}};
    // Anything but an object has no keys to merge and is left out; the line is still written.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    engine::Journal::Write(kind, line);
}

} // namespace

engine::Json GameServerJournal::Secret() {
    return engine::Json(std::string(engine::Journal::kSecret));
}

void GameServerJournal::In(platform::netlib::ConnectionId connection, std::string_view message,
                           const engine::Json& fields) {
    WriteLine("gameserver.in", connection, message, fields);
}

void GameServerJournal::Out(platform::netlib::ConnectionId connection, std::string_view message,
                            const engine::Json& fields) {
    WriteLine("gameserver.out", connection, message, fields);
}

void GameServerJournal::Write(platform::netlib::ConnectionId connection, std::string_view message,
                              const engine::Json& fields) {
    WriteLine("gameserver.write", connection, message, fields);
}

} // namespace sandbox::gameserver
