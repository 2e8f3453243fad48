/*
 * Turns copies of an owned item into magic runes. SmeltItem validates the request, uses WornCopies
 * to hold back what heroes are wearing, and uses Prestige to look up the runes per copy. Once the
 * total is known to fit the currency's range, it takes the copies and then credits the runes.
 * Refusals are answered before anything is written, and later failures are thrown.
 */
#include "sandbox/backend/SmeltFunctions.h"

#include "engine/Json.h"
#include "protocol/ResponseBody.h"
#include "protocol/SmeltRequest.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr std::string_view kPrestigeKey = "ItemPrestige";
// The slots whose copies are counted per hero (a skin is never smelted).
constexpr const char* kGearSlots[] = {"Weapon", "Ring", "Necklace", "Rune"};

// Gives 0 when the instance has no prestige entry and -1 when the entry is not a number, so that
// damaged data is not smelted at the rate of an unprestiged item.
std::int32_t Prestige(const platform::backend::ItemInstance& instance) {
    for (const auto& [key, value] : instance.CustomData)
        if (key == kPrestigeKey) {
            try {
                return std::stoi(value);
            } catch (const std::exception&) {
                return -1; // unreadable: no rune value
            }
        }
    return 0;
}

// How many of the player's heroes wear the instance.
std::int32_t WornCopies(FunctionContext& context, std::string_view instanceId) {
    std::int32_t worn = 0;
    for (const auto& hero : context.store.GetCharacters(context.playFabId))
        for (const char* slot : kGearSlots)
            if (context.store.GetCharacterValue(hero.CharacterId, DataKind::User, slot) == instanceId) {
                ++worn;
                // Stopping at the first match counts a hero once, even if the same instance id
                // sits in several of that hero's slots.
                break;
            }
    return worn;
}

FunctionOutcome SmeltItem(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kSmeltItem) + ": " + record.error());
    auto request = engine::ReadRecord<protocol::SmeltRequest>(*record);
    if (!request)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kSmeltItem) + ": " + request.error());
    // This must precede the comparison with the free copies, which a zero or negative amount would
    // pass.
    if (request->amount < 1)
        return ResponseRefusal(kSmeltBadAmount);
    PlayerInventoryStore inventory = context.inventory();
    const auto instance = inventory.FindItem(request->itemInstanceId);
    if (!instance)
        return ResponseRefusal(kSmeltNotOwned);
    const std::int32_t copies = instance->RemainingUses.value_or(1);
    // With 5 copies and 2 heroes wearing the item, 3 are free: an amount of 3 passes and 4 is
    // refused.
    if (request->amount > copies - WornCopies(context, request->itemInstanceId))
        return ResponseRefusal(kSmeltTooMany);
    const auto perCopy = protocol::SmeltRunesPerCopy(Prestige(*instance));
    if (!perCopy)
        return ResponseRefusal(kSmeltNoValue);
    // The product is formed in 64 bits and then held to the 32-bit maximum, because the amount is
    // narrowed to 32 bits when the runes are credited.
    const std::int64_t runes = std::int64_t(*perCopy) * request->amount;
    if (runes > std::numeric_limits<std::int32_t>::max())
        return ResponseRefusal(kSmeltTooMany);

    // The check on free copies already limits amount to copies, so this is true exactly when the
    // last copy goes, which also means no hero wears it. With 5 unworn copies, smelting 5 revokes
    // the instance, while smelting 3 consumes 3 uses and leaves 2.
    const bool whole = request->amount >= copies;
    const bool taken = whole ? inventory.RevokeItem(request->itemInstanceId).ok()
                             : inventory.ConsumeItem(request->itemInstanceId, request->amount).ok();
    // A script error undoes every write, so a failure past the checks leaves nothing half done.
    if (!taken)
        throw std::runtime_error("the copies of " + request->itemInstanceId + " could not be taken");
    if (!inventory.AddCurrency(kMagicRuneCode, static_cast<std::int32_t>(runes)).ok())
        throw std::runtime_error("the magic runes could not be granted");
    protocol::ResponseBody body;
    body.result = std::to_string(runes);
    return ResponseAnswer(body);
}

} // namespace

void RegisterSmeltFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kSmeltItem), &SmeltItem);
}

} // namespace sandbox
