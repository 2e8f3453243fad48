/*
 * Runs the currency-spending and player-muting cloud scripts. Each parses its argument into a
 * typed body with BodyOf, checks it, and only then changes the inventory or the store. An
 * unreadable body is a script failure, whereas a request refused by the rules gets an ordinary
 * answer.
 */
#include "sandbox/backend/AccountFunctions.h"

#include "engine/DateText.h"
#include "protocol/CloudBodies.h"
#include "protocol/MuteRecord.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>

namespace sandbox {

namespace {

using engine::Json;

constexpr const char* kInvalidArgument = "InvalidArgument";

// Folds two failures into one error text: an argument that is no record, and a record that does
// not fit T.
template <class T> engine::Result<T> BodyOf(const FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return engine::Error{record.error()};
    return engine::ReadRecord<T>(*record);
}

FunctionOutcome BadArgument(std::string_view function, const std::string& reason) {
    return FunctionOutcome::Fail(kInvalidArgument, std::string(function) + ": " + reason);
}

FunctionOutcome SubstractCurrency(FunctionContext& context) {
    auto body = BodyOf<protocol::SubtractCurrenyBody>(context);
    if (!body)
        return BadArgument(kSubstractCurrency, body.error());
    // Zero and negative amounts answer false without reaching the inventory, so a spend cannot be
    // used to add currency.
    if (body->amount <= 0)
        return FunctionOutcome::Value(false);
    // Refused spends (unknown currency, a balance that does not cover it) write nothing.
    return FunctionOutcome::Value(context.inventory().SubtractCurrency(body->currenyKey, body->amount).ok());
}

FunctionOutcome MutePlayer(FunctionContext& context) {
    auto body = BodyOf<protocol::BanBody>(context);
    if (!body)
        return BadArgument(kMutePlayer, body.error());
    if (body->hours < 1 || body->hours > kMaxMuteHours)
        return BadArgument(kMutePlayer, "a mute lasts 1 to " + std::to_string(kMaxMuteHours) + " hours");
    // Any one of the keys is enough, but its value must be exactly "true"; "True" or "1" does not
    // count. The rank is read from the caller's data, not the target's.
    const bool moderator = std::any_of(std::begin(kModeratorKeys), std::end(kModeratorKeys), [&](auto key) {
        const auto rank = context.store.GetValue(context.playFabId, DataKind::ReadOnly, key);
        return rank && rank->Value == "true";
    });
    if (!moderator)
        return ResponseRefusal(kMuteNotModerator);
    if (body->playerId == context.playFabId)
        return ResponseRefusal(kMuteSelf);
    // Checked after the rank, so a caller who is no moderator is not told whether the player
    // exists.
    if (body->playerId.empty() || !context.store.FindAccount(body->playerId))
        return ResponseRefusal(kMuteNoSuchPlayer);
    // In whole seconds: the longest mute ends past what the nanosecond clock holds.
    const engine::UtcSeconds until =
        std::chrono::floor<std::chrono::seconds>(context.now) + std::chrono::hours{body->hours};
    // Written to the muted player's data, not the caller's. The start is rounded down, so two
    // hours from 12:00:00.7 end at 14:00:00.
    context.store.SetData(body->playerId, DataKind::ReadOnly, kMuteKey, protocol::MuteValue(until), "Private",
                          context.now);
    return ResponseAnswer(protocol::ResponseBody{});
}

} // namespace

// The handlers are local to this file, so the backend can reach them only once this has run.
void RegisterAccountFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kSubstractCurrency), &SubstractCurrency);
    backend.RegisterCloudScript(std::string(kMutePlayer), &MutePlayer);
}

} // namespace sandbox
