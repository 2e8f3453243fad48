#include "sandbox/backend/AccountFunctions.h"

#include "protocol/CloudBodies.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>
#include <string>

namespace sandbox {

namespace {

using engine::Json;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr std::int32_t kMaxMuteHours = 366 * 24;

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
    const auto rank = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kModeratorKey);
    if (!rank || rank->Value != "true")
        return ResponseRefusal(kMuteNotModerator);
    if (body->playerId == context.playFabId)
        return ResponseRefusal(kMuteSelf);
    if (body->playerId.empty() || !context.store.FindAccount(body->playerId))
        return ResponseRefusal(kMuteNoSuchPlayer);
    const engine::UtcTime until = context.now + std::chrono::hours{body->hours};
    const Json mute{
        {"until", SandboxStore::ToMilliseconds(until)}, {"reason", body->reason}, {"by", context.playFabId}};
    context.store.SetData(body->playerId, DataKind::Internal, kMuteKey, engine::DumpJson(mute), "Private",
                          context.now);
    return FunctionOutcome::Value(true);
}

} // namespace

void RegisterAccountFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kSubstractCurrency), &SubstractCurrency);
    backend.RegisterCloudScript(std::string(kMutePlayer), &MutePlayer);
}

} // namespace sandbox
