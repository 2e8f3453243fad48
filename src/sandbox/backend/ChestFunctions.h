#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The legacy chest scripts. Both answer an object whose "status" is 1 on success and 0 on a refusal,
// with the refusal's text in "error"; the client reads nothing else as the outcome.
//
// "getChestDatas" (no argument) answers {"status":1,"chests":[...]}: each chest kind of kChestKinds in
//   order with its "chestName", "duration" (seconds), "running" (a timer is counting down), "ready" (a
//   timer has run out) and "endTime" (the invariant UTC text of the timer's end, "" without a timer).
// "startChestTimer" ({"chestName": name}, as an object or as its JSON text) starts that chest's timer
//   and answers {"status":1,"chestName":...,"endTime":...}. Refused for an unknown chest kind and while
//   the chest's timer is still counting down. Timers live in the player's internal data.
constexpr std::string_view kGetChestDatas = "getChestDatas";
constexpr std::string_view kStartChestTimer = "startChestTimer";
constexpr std::string_view kChestKeyPrefix = "Chest.";

struct ChestKind {
    std::string_view name;
    int seconds;
};
inline constexpr ChestKind kChestKinds[] = {
    {"WoodenChest", 3600}, {"SilverChest", 3 * 3600}, {"GoldenChest", 8 * 3600}};

void RegisterChestFunctions(SandboxBackend& backend);

} // namespace sandbox
