/*
 * Pays out two daily rewards through one shared routine. It compares today's day number with the
 * one stored for the player, adds the currency, records the day and then runs the script's own
 * extra step. Each script keeps its day under its own key, so collecting one reward does not use
 * up the other.
 */
#include "sandbox/backend/AdvertFunctions.h"

#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

constexpr const char* kInvalidArgument = "InvalidArgument";

// Any moment of 2 January 1970 gives "1"; the number changes at midnight UTC.
std::string Today(engine::UtcTime now) {
    return std::to_string(std::chrono::floor<std::chrono::days>(now).time_since_epoch().count());
}

// Grants amount of code once per UTC day, the day kept under dayKey; then runs after.
template <class After>
FunctionOutcome GrantOncePerDay(FunctionContext& context, std::string_view script, std::string_view dayKey,
                                const char* code, std::int32_t amount, After after) {
    if (context.argument && !context.argument->is_null())
        return FunctionOutcome::Fail(kInvalidArgument, std::string(script) + ": it takes no argument");
    const std::string today = Today(context.now);
    const auto stored = context.store.GetValue(context.playFabId, DataKind::Internal, dayKey);
    // Only an equal day refuses. A missing value or any other day lets the grant go on.
    if (stored && stored->Value == today)
        return ResponseRefusal(kAdvertUsedToday);
    PlayerInventoryStore inventory = context.inventory();
    if (!inventory.AddCurrency(code, amount).ok()) // the title lacks the currency: undo the call
        throw std::runtime_error(std::string(script) + ": " + code + " could not be granted");
    // Reached only once the currency was added, so a failed grant does not use up the day.
    context.store.SetData(context.playFabId, DataKind::Internal, dayKey, today, "Private", context.now);
    after();
    return ResponseAnswer({});
}

FunctionOutcome GrantFoodForAD(FunctionContext& context) {
    // The extra step runs after a successful grant only, so a refused second call leaves the
    // player data untouched.
    return GrantOncePerDay(context, kGrantFoodForAD, kFoodAdvertDayKey, "FD", kAdvertFood, [&] {
        context.store.SetData(context.playFabId, DataKind::User, "FoodADWatched", "true", "Private",
                              context.now);
    });
}

FunctionOutcome GrantMineTicketForAD(FunctionContext& context) {
    return GrantOncePerDay(context, kGrantMineTicketForAD, kMineAdvertDayKey, "MN", kAdvertPickAxes, [] {});
}

} // namespace

void RegisterAdvertFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kGrantFoodForAD), &GrantFoodForAD);
    backend.RegisterCloudScript(std::string(kGrantMineTicketForAD), &GrantMineTicketForAD);
}

} // namespace sandbox
