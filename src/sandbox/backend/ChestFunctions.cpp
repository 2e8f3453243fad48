/*
 * Runs one countdown per chest kind for each player and reports its state. A timer is stored only
 * as its end, in milliseconds, under a key made from the chest's name; running and ready are
 * worked out from the call's time on each request, so nothing has to fire when a timer ends.
 * GetChestDatas only reads these ends, while StartChestTimer checks the name and the current timer
 * before it writes a new one. Both answer through the same status object.
 */
#include "sandbox/backend/ChestFunctions.h"

#include "engine/DateText.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace sandbox {

namespace {

// Matches the exact name, case included. The pointer leads into the constant table, so it stays
// valid for the whole run; null means an unknown kind.
const ChestKind* KindNamed(std::string_view name) {
    for (const ChestKind& kind : kChestKinds)
        if (kind.name == name)
            return &kind;
    return nullptr;
}

std::string ChestKey(std::string_view name) {
    return std::string(kChestKeyPrefix) + std::string(name);
}

// The end of the chest's timer, if one was started and reads back.
std::optional<engine::UtcTime> TimerEnd(FunctionContext& context, std::string_view name) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::Internal, ChestKey(name));
    if (!stored)
        return std::nullopt;
    auto json = engine::ParseJson(stored->Value);
    if (!json || !json->is_number_integer())
        return std::nullopt; // only startChestTimer writes it; anything else counts as no timer
    return SandboxStore::FromMilliseconds(json->get<std::int64_t>());
}

// A refusal is an ordinary function value with status 0, not a failed outcome, so a caller has to
// look at the status.
FunctionOutcome Refuse(const std::string& message) {
    engine::Json reply = engine::Json::object();
    reply["status"] = 0;
    reply["error"] = message;
    return FunctionOutcome::Value(std::move(reply));
}

FunctionOutcome GetChestDatas(FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return Refuse("getChestDatas takes no argument");
    engine::Json chests = engine::Json::array();
    for (const ChestKind& kind : kChestKinds) {
        const auto end = TimerEnd(context, kind.name);
        engine::Json chest = engine::Json::object();
        chest["chestName"] = kind.name;
        chest["duration"] = kind.seconds;
        // The exact end counts as ready, so a started timer is either running or ready and never
        // both. Without a timer both are false.
        chest["running"] = end && context.now < *end;
        chest["ready"] = end && context.now >= *end;
        chest["endTime"] = end ? engine::ToInvariantText(*end) : std::string();
        chests.push_back(std::move(chest));
    }
    engine::Json reply = engine::Json::object();
    reply["status"] = 1;
    reply["chests"] = std::move(chests);
    return FunctionOutcome::Value(std::move(reply));
}

FunctionOutcome StartChestTimer(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return Refuse("startChestTimer: " + record.error());
    const auto name = record->find("chestName");
    if (name == record->end() || !name->is_string())
        return Refuse("startChestTimer: expected {\"chestName\": <text>}");
    const std::string chestName = name->get<std::string>();
    const ChestKind* kind = KindNamed(chestName);
    // The name comes from the caller and is echoed in the message, so it is cut to 64 bytes.
    if (!kind)
        return Refuse("There is no chest named \"" + chestName.substr(0, 64) + "\"");
    // Only a timer still counting down blocks a start. One that has run out is overwritten below,
    // and its ready state is lost with it.
    if (const auto end = TimerEnd(context, chestName); end && context.now < *end)
        return Refuse("The " + chestName + " is already opening until " + engine::ToInvariantText(*end));
    // A WoodenChest started at 10:00:00 ends at 11:00:00, since its kind lasts 3600 seconds.
    const engine::UtcTime end = context.now + std::chrono::seconds{kind->seconds};
    context.store.SetData(context.playFabId, DataKind::Internal, ChestKey(chestName),
                          std::to_string(SandboxStore::ToMilliseconds(end)), "Private", context.now);
    engine::Json reply = engine::Json::object();
    reply["status"] = 1;
    reply["chestName"] = chestName;
    reply["endTime"] = engine::ToInvariantText(end);
    return FunctionOutcome::Value(std::move(reply));
}

} // namespace

void RegisterChestFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kGetChestDatas), &GetChestDatas);
    backend.RegisterCloudScript(std::string(kStartChestTimer), &StartChestTimer);
}

} // namespace sandbox
