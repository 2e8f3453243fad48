/*
 * Grants one login gift per period of the daily timer and moves the player along a strip of gifts
 * by a stored counter. CheckIn first reads the timer period, the period of the last grant and the
 * counter, and both refusals come before the grant and the two writes. The raised counter and the
 * period are stored only after the grant has succeeded, so a later call in the same period meets
 * the first refusal.
 */
#include "sandbox/backend/CheckInFunctions.h"

#include "protocol/LoginGifts.h"

#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/TimerFunctions.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

constexpr const char* kInvalidArgument = "InvalidArgument";

// The amount of each day's currency; the item days give one sword, the days past 23 gold.
struct Gift {
    const char* currency = nullptr; // null: the item below
    std::int32_t amount = 0;
};

// A default Gift has a null currency, which tells CheckIn to grant the sword instead. Counter 3
// gives 10 GM and counter 1 gives 20 RN; a missing code, or one other than those two, ends as 200
// GD.
Gift GiftOf(std::int32_t counter) {
    if (protocol::LoginGiftIsItem(counter))
        return {};
    const std::string_view currency = protocol::LoginGiftCurrency(counter).value_or("GD");
    if (currency == "RN")
        return {"RN", 20};
    if (currency == "GM")
        return {"GM", 10};
    return {"GD", 200};
}

// The stored counter; a value that is not a whole number counts as 0.
std::int32_t Counter(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::User, kTrackerKey);
    if (!stored)
        return 0;
    std::int32_t value = 0;
    const char* end = stored->Value.data() + stored->Value.size();
    // The parse must use up the whole text, so "7" reads as 7 while "7a" reads as 0. A negative or
    // overflowing number also reads as 0, which puts the player back at the first gift.
    const auto parsed = std::from_chars(stored->Value.data(), end, value);
    return parsed.ec == std::errc() && parsed.ptr == end && value >= 0 ? value : 0;
}

FunctionOutcome CheckIn(FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kCheckIn) + ": it takes no argument");
    // Kept as text because it is compared with the stored value for equality only; any different
    // period makes the gift due.
    const std::string period = std::to_string(DailyTimerPeriod(context, kLoginRewardTimer));
    const auto last = context.store.GetValue(context.playFabId, DataKind::Internal, kCheckInKey);
    if (last && last->Value == period)
        return ResponseRefusal(kGiftReceived);
    const std::int32_t counter = Counter(context);
    if (counter > kLastGiftCounter)
        return ResponseRefusal(kNoGiftsLeft);

    PlayerInventoryStore inventory = context.inventory();
    const Gift gift = GiftOf(counter);
    protocol::ResponseBody body;
    if (gift.currency) {
        // Thrown to undo the call: the title lacks a currency of the gifts.
        if (!inventory.AddCurrency(gift.currency, gift.amount).ok())
            throw std::runtime_error(std::string("the gift in ") + gift.currency + " could not be granted");
        body.result = std::string(gift.currency) + " " + std::to_string(gift.amount);
    } else {
        if (!inventory.GrantItem("Weapons", "Sword_Common").ok())
            throw std::runtime_error("the gift Sword_Common could not be granted");
        body.result = "Weapons Sword_Common";
    }
    // At counter 30 the last gift is granted and 31 is stored, which the next period's call
    // refuses.
    context.store.SetData(context.playFabId, DataKind::User, kTrackerKey, std::to_string(counter + 1),
                          "Private", context.now);
    context.store.SetData(context.playFabId, DataKind::Internal, kCheckInKey, period, "Private", context.now);
    return ResponseAnswer(body);
}

} // namespace

void RegisterCheckInFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kCheckIn), &CheckIn);
}

} // namespace sandbox
