/*
 * Turns each message of the battle link into one journal entry holding its name and arguments; the
 * two directions differ only in the entry's kind.
 */
#include "net/LinkJournal.h"

#include "engine/Journal.h"

#include <string>

namespace game {

using engine::Json;

Json LinkJournal::Secret() {
    return Json(std::string(engine::Journal::kSecret));
}

void LinkJournal::Sent(std::string_view name, const Json& arguments) {
    engine::Journal::Write("gameclient.send", Json{{"name", name}, {"arguments", arguments}});
}

void LinkJournal::Received(std::string_view name, const Json& arguments) {
    engine::Journal::Write("gameclient.receive", Json{{"name", name}, {"arguments", arguments}});
}

} // namespace game
