#pragma once

#include "engine/Json.h"
#include "platform/netlib/NetTypes.h"

#include <string_view>

namespace sandbox::gameserver {

// The game server's journal lines, through engine::Journal::Write:
//     {"kind":"gameserver.in","connection":1,"message":"AuthRequestMessage","fields":{...}}
//     {"kind":"gameserver.out","connection":1,"message":"ClientStartTurn","object":"NetworkAgent",
//      "arguments":[30]}
//     {"kind":"gameserver.write","connection":1,"message":"BattleWrites","player":"...","writes":[...]}
// Callers put Secret() in place of player session ids and session tickets. Main thread only.
class GameServerJournal {
public:
    static engine::Json Secret();
    static void In(platform::netlib::ConnectionId connection, std::string_view message,
                   const engine::Json& fields = engine::Json::object());
    static void Out(platform::netlib::ConnectionId connection, std::string_view message,
                    const engine::Json& fields = engine::Json::object());
    // What the server wrote into the backend for a connection's battle ("gameserver.write").
    static void Write(platform::netlib::ConnectionId connection, std::string_view message,
                      const engine::Json& fields = engine::Json::object());
};

} // namespace sandbox::gameserver
