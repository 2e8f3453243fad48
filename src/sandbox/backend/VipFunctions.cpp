/*
 * Answers when VIP withdrawals are possible, pays them out, and recalculates a player's VIP level
 * from points. The two window scripts both start with Describe, which checks the argument, reads
 * the VIP record and works out the weekly window from the call's time; ClaimWithdraw then adds its
 * refusals, the grant and a time mark. That mark is what later calls compare with the window's
 * start. CalculateWalletPoints writes the same VIP record that the window scripts read, so its
 * result decides the level and amount they show.
 */
#include "sandbox/backend/VipFunctions.h"

#include "protocol/PlayerRecords.h"
#include "protocol/VipResultBody.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/WalletFunctions.h"

#include "engine/DateText.h"
#include "engine/JsonHelper.h"
#include "sandbox/backend/PlayerInventoryStore.h"

#include <optional>
#include <string>
#include <vector>

namespace sandbox {

namespace {

using namespace std::chrono;
using protocol::VipResultBody;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";

struct Window {
    // The Monday of the current week, also while the window is closed. The window includes its
    // start and excludes its end.
    engine::UtcTime start{};
    bool open = false;
    // The open window's end, or while it is closed the next window's end: always after now.
    engine::UtcTime end{};
};

Window WindowAt(engine::UtcTime now) {
    const sys_days today = floor<days>(now);
    // Subtracting weekdays in chrono wraps around the week, so a Sunday gives 6 and not -1, and
    // the start is never in the future.
    const auto sinceMonday = (weekday(today) - Monday).count(); // 0..6
    const engine::UtcTime start = today - days{sinceMonday};
    const engine::UtcTime end = start + kVipWindowLength;
    // On Tuesday at 23:59 the window is open and ends on Wednesday at 00:00. At exactly that
    // moment it is closed, and the end reported is the Wednesday a week later.
    if (now < end)
        return {start, true, end};
    return {start, false, end + days{7}};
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

// A mark from an earlier week lies before the window's start and no longer counts, so it never has
// to be cleared. A mark that is not an integer counts as no withdrawal.
bool WithdrawnIn(FunctionContext& context, const Window& window) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::Internal, kLastWithdrawKey);
    if (!stored)
        return false;
    const auto at = engine::ParseJson(stored->Value);
    return at && at->is_number_integer() &&
           SandboxStore::FromMilliseconds(at->get<std::int64_t>()) >= window.start;
}

// The record is written as text and wrapped as a JSON string, so the caller receives a string to
// parse, not an object.
FunctionOutcome Answer(const VipResultBody& body) {
    return FunctionOutcome::Value(engine::Json(engine::WriteRecord(body)));
}

// Only the error fields are set; level, time and withdrawal keep their defaults.
FunctionOutcome Refusal(std::string_view message) {
    VipResultBody body;
    body.error = true;
    body.errorMessage = std::string(message);
    return Answer(body);
}

// The window as the player sees it, or the script error that stops the call.
engine::Result<VipResultBody> Describe(FunctionContext& context, std::string_view function) {
    // An explicit JSON null counts as no argument.
    if (context.argument && !context.argument->is_null())
        return engine::Error{std::string(function) + ": it takes no argument"};
    auto vip = VipOf(context);
    if (!vip)
        return engine::Error{std::string(function) + ": " + vip.error()};
    const Window window = WindowAt(context.now);
    VipResultBody body;
    // Set before the VIP check, so players without a record also learn the time.
    body.remainTime = engine::ToInvariantText(window.end);
    if (*vip) {
        body.vipLevel = (*vip)->level;
        // Outside an open window, or after a withdrawal in it, the amount keeps its default.
        if (window.open && !WithdrawnIn(context, window))
            body.withdrawal = (*vip)->withdrawal;
    }
    return body;
}

// The error code is chosen by searching the reason for the quoted name "Vip". The message in VipOf
// must keep that quoted name, and the argument message must not contain it, or the codes get mixed
// up.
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
    // Describe used the same context.now, so both calls see the same window even near its edge.
    const Window window = WindowAt(context.now);
    if (body->vipLevel < 1)
        return Refusal(kNotVip);
    if (!window.open)
        return Refusal(kWindowClosed);
    // Past this check Describe has filled in the full amount, because its own condition for doing
    // so is met.
    if (WithdrawnIn(context, window))
        return Refusal(kAlreadyWithdrawn);
    // The withdrawals are transfer potions, granted before the answer.
    if (body->withdrawal > 0) {
        auto granted = context.inventory().AddCurrency(kTransferPotionCode, body->withdrawal);
        // A failed grant returns before the mark is written, so the player can try again in the
        // same window.
        if (!granted)
            return FunctionOutcome::Fail("InternalServerError",
                                         std::string(kClaimWithdraw) + ": " + granted.error().message);
    }
    // Written in milliseconds, the form WithdrawnIn reads back. It is also written when the
    // level's amount is 0, which uses up the window without a grant.
    context.store.SetData(context.playFabId, DataKind::Internal, kLastWithdrawKey,
                          std::to_string(SandboxStore::ToMilliseconds(context.now)), "Private", context.now);
    // The answer shows the state after the withdrawal, with nothing left in this window.
    body->withdrawal = 0;
    return Answer(*body);
}

// The VIP table of the title data, in level order; empty when it does not read.
std::vector<protocol::VIP> VipTable(FunctionContext& context) {
    // Held in a local because text points to a value found in it.
    const auto data = context.store.GetTitleData({std::string(kVipTableKey)});
    const std::string* text = platform::backend::FindValue(data, kVipTableKey);
    if (!text)
        return {};
    auto rows = engine::JsonHelper::FromJson<protocol::VIP>(*text);
    return rows ? std::move(*rows) : std::vector<protocol::VIP>{};
}

FunctionOutcome CalculateWalletPoints(const SandboxBackend& backend, FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kCalculateWalletPoints) + ": it takes no argument");
    auto vip = VipOf(context);
    if (!vip)
        return FunctionOutcome::Fail(kInvalidData, std::string(kCalculateWalletPoints) + ": " + vip.error());
    protocol::VipPointsBody points;
    points.inGamePoints = *vip ? (*vip)->exp : 0;
    // A point for each item of the linked wallet.
    points.nftPoints = static_cast<std::int32_t>(LinkedWalletItems(backend, context).size());
    points.totalPoints = points.inGamePoints + points.nftPoints + points.knightPoints;

    const std::vector<protocol::VIP> table = VipTable(context);
    std::size_t level = 0;
    // The count of rows reached serves as the level, which needs the table in ascending exp. With
    // exps 0, 100 and 500, a total of 150 reaches two rows, so level is 2 and table[1] is used.
    for (const protocol::VIP& row : table)
        if (row.exp <= points.totalPoints)
            ++level;
    // Level 0, which an empty table also gives, has no row to index and starts from a default
    // record.
    protocol::VIP reached = level == 0 ? protocol::VIP{} : table[level - 1];
    // The row supplies the remaining fields, such as the withdrawal amount; its level and exp are
    // replaced by the player's own.
    reached.level = static_cast<std::int32_t>(level);
    reached.exp = points.totalPoints;
    context.store.SetData(context.playFabId, DataKind::ReadOnly, "Vip", engine::WriteRecord(reached),
                          "Private", context.now);
    return FunctionOutcome::Value(engine::Json(engine::WriteRecord(points)));
}

} // namespace

void RegisterVipFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kGetClaimVipTimeWindow), &GetClaimVipTimeWindow);
    backend.RegisterCloudScript(std::string(kClaimWithdraw), &ClaimWithdraw);
    // The handler keeps a reference to the backend, which it needs to look up the wallet's items,
    // so the backend must outlive it.
    backend.RegisterCloudScript(std::string(kCalculateWalletPoints), [&backend](FunctionContext& context) {
        return CalculateWalletPoints(backend, context);
    });
}

} // namespace sandbox
