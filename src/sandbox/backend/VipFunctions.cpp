#include "sandbox/backend/VipFunctions.h"

#include "protocol/PlayerRecords.h"
#include "protocol/VipResultBody.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <fmt/format.h>

#include <optional>
#include <string>

namespace sandbox {

namespace {

using namespace std::chrono;
using protocol::VipResultBody;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";

struct Window {
    engine::UtcTime start{};
    bool open = false;
    seconds left{};
};

Window WindowAt(engine::UtcTime now) {
    const sys_days today = floor<days>(now);
    const auto sinceMonday = (weekday(today) - Monday).count(); // 0..6
    const engine::UtcTime start = today - days{sinceMonday};
    const auto end = start + kVipWindowLength;
    Window window{start, now < end, {}};
    if (window.open)
        window.left = duration_cast<seconds>(end - now);
    return window;
}

std::string RemainText(seconds left) {
    const auto total = left.count();
    return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

// The player's VIP record; none without one; an error for a record that does not read.
engine::Result<std::optional<protocol::VIP>> VipOf(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, "Vip");
    if (!stored)
        return std::optional<protocol::VIP>{};
    auto vip = engine::ReadRecord<protocol::VIP>(stored->Value);
    if (!vip)
        return engine::Error{"the read-only \"Vip\" is not a VIP record: " + vip.error()};
    return std::optional<protocol::VIP>{*vip};
}

bool WithdrawnIn(FunctionContext& context, const Window& window) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::Internal, kLastWithdrawKey);
    if (!stored)
        return false;
    const auto at = engine::ParseJson(stored->Value);
    return at && at->is_number_integer() &&
           SandboxStore::FromMilliseconds(at->get<std::int64_t>()) >= window.start;
}

FunctionOutcome Answer(const VipResultBody& body) {
    return FunctionOutcome::Value(engine::Json(engine::WriteRecord(body)));
}

FunctionOutcome Refusal(std::string_view message) {
    VipResultBody body;
    body.error = true;
    body.errorMessage = std::string(message);
    return Answer(body);
}

// The window as the player sees it, or the script error that stops the call.
engine::Result<VipResultBody> Describe(FunctionContext& context, std::string_view function) {
    if (context.argument && !context.argument->is_null())
        return engine::Error{std::string(function) + ": it takes no argument"};
    auto vip = VipOf(context);
    if (!vip)
        return engine::Error{std::string(function) + ": " + vip.error()};
    const Window window = WindowAt(context.now);
    VipResultBody body;
    body.remainTime = RemainText(window.left);
    if (*vip) {
        body.vipLevel = (*vip)->level;
        if (window.open && !WithdrawnIn(context, window))
            body.withdrawal = (*vip)->withdrawal;
    }
    return body;
}

FunctionOutcome ScriptError(const std::string& reason) {
    const bool data = reason.find("\"Vip\"") != std::string::npos;
    return FunctionOutcome::Fail(data ? kInvalidData : kInvalidArgument, reason);
}

FunctionOutcome GetClaimVipTimeWindow(FunctionContext& context) {
    auto body = Describe(context, kGetClaimVipTimeWindow);
    if (!body)
        return ScriptError(body.error());
    return Answer(*body);
}

FunctionOutcome ClaimWithdraw(FunctionContext& context) {
    auto body = Describe(context, kClaimWithdraw);
    if (!body)
        return ScriptError(body.error());
    const Window window = WindowAt(context.now);
    if (body->vipLevel < 1)
        return Refusal(kNotVip);
    if (!window.open)
        return Refusal(kWindowClosed);
    if (WithdrawnIn(context, window))
        return Refusal(kAlreadyWithdrawn);
    context.store.SetData(context.playFabId, DataKind::Internal, kLastWithdrawKey,
                          std::to_string(SandboxStore::ToMilliseconds(context.now)), "Private", context.now);
    body->withdrawal = 0;
    return Answer(*body);
}

} // namespace

void RegisterVipFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kGetClaimVipTimeWindow), &GetClaimVipTimeWindow);
    backend.RegisterCloudScript(std::string(kClaimWithdraw), &ClaimWithdraw);
}

} // namespace sandbox
