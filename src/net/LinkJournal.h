#pragma once

#include "engine/Json.h"

#include <string_view>

namespace game {

// The client's journal lines of the battle link, through engine::Journal::Write:
//     {"kind":"gameclient.send","name":"PlayerReady","arguments":{"sessionTicket":"***"}}
//     {"kind":"gameclient.receive","name":"ClientStartTurn","arguments":{"turnLength":30}}
// Callers put Secret() in place of session tickets and player session ids. Main thread only.
class LinkJournal {
public:
    static engine::Json Secret();
    static void Sent(std::string_view name, const engine::Json& arguments = engine::Json::object());
    static void Received(std::string_view name, const engine::Json& arguments = engine::Json::object());
};

} // namespace game
