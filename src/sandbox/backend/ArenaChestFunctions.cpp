/*
 * Takes arena chests through their life: an idle slot starts opening, its end moment may be bought
 * or shortened forward, and a claim pays the contents and empties the slot. Each function loads
 * all of the player's slots, changes them in memory and writes the whole list back at the end. The
 * end moment is stored as text in the slot, and readiness is judged by comparing it with the
 * call's time, so no timer runs. Expected obstacles are answered as refusals before anything is
 * changed, while a grant or payment that fails midway throws.
 */
#include "sandbox/backend/ArenaChestFunctions.h"

#include "engine/DateText.h"
#include "engine/Json.h"
#include "engine/JsonHelper.h"
#include "engine/Numbers.h"
#include "protocol/ArenaRecords.h"
#include "sandbox/backend/ArenaChestSlots.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/ShardChestFunctions.h"
#include "sandbox/docdb/DocumentWriter.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sandbox {

namespace {

using protocol::ArenaChest;
using protocol::ChestState;
using protocol::CurrencyMap;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";
// Where the drops of a chest kind are looked for.
constexpr std::string_view kDropCatalogs[] = {"Weapons", "Rings", "Necklaces", "Accessories", "Events"};

// One chest kind of the title data.
struct ArenaChestKind {
    // The id a slot carries in its chestId, by which the kind is found.
    std::string chestId;
    std::string nftRewards; // the title data key of its NFT items
    std::int32_t openingMinutes = 0;
    std::vector<CurrencyMap> currencies;
    // Empty when the kind has no fixed item; the claim then skips it.
    std::string item;
    // Counts only with a non-empty id and a positive giveValue, which is the number of copies
    // granted.
    CurrencyMap eventToken;
};
RECORD_JSON(ArenaChestKind, chestId, nftRewards, openingMinutes, currencies, item, eventToken)

// The call's slots and the slot its argument names.
struct SlotCall {
    std::vector<ArenaChest> slots;
    std::size_t index = 0;
};

// Reads the argument and the slots together, so the index is checked against the list actually
// loaded and the caller can use it without another test.
engine::Result<SlotCall> ReadSlotCall(FunctionContext& context, std::string_view function) {
    std::optional<std::int32_t> index;
    if (context.argument)
        index = engine::JsonInt32(*context.argument);
    auto slots = ArenaChestSlots::Load(context.store, context.playFabId, context.now);
    if (!slots)
        return engine::Error{std::string(function) + ": " + slots.error()};
    // A missing or non-numeric argument has left index empty and ends here too. With three slots,
    // 0 to 2 pass and 3 is refused.
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= slots->size())
        return engine::Error{std::string(function) + ": the slot index must be a number from 0 to " +
                             std::to_string(slots->size() - 1)};
    return SlotCall{std::move(slots).value(), static_cast<std::size_t>(*index)};
}

// Absent title data, a text that does not read and an id not listed all give nullopt, so callers
// answer each of them with the same refusal.
std::optional<ArenaChestKind> FindKind(FunctionContext& context, const std::string& chestId) {
    const std::string key(kArenaChestKindsKey);
    const auto data = context.store.GetTitleData({key});
    const std::string* text = platform::backend::FindValue(data, key);
    if (!text)
        return std::nullopt;
    auto kinds = engine::JsonHelper::FromJson<ArenaChestKind>(*text);
    if (!kinds)
        return std::nullopt;
    for (ArenaChestKind& kind : *kinds)
        if (kind.chestId == chestId)
            return std::move(kind);
    return std::nullopt;
}

// Despite its name, remainTime holds the moment the opening ends, not a duration. A text that is
// no date gives nullopt, which the callers treat like a slot that is not opening.
std::optional<engine::UtcTime> ClaimMoment(const ArenaChest& slot) {
    auto moment = engine::FromInvariantText(slot.remainTime);
    if (!moment)
        return std::nullopt;
    return moment.value();
}

// The catalogues are tried in the order of kDropCatalogs, and the first that knows the item wins.
// Without economy content nothing is found.
std::optional<std::string> DropCatalog(const FunctionContext& context, const std::string& itemId) {
    if (!context.economy)
        return std::nullopt;
    for (std::string_view catalog : kDropCatalogs)
        if (context.economy->FindItem(catalog, itemId))
            return std::string(catalog);
    return std::nullopt;
}

void Grant(FunctionContext& context, PlayerInventoryStore& inventory, const std::string& itemId,
           std::int32_t copies) {
    // An item in no catalogue throws before the first copy is granted.
    const auto catalog = DropCatalog(context, itemId);
    if (!catalog)
        throw std::runtime_error("the chest's drop " + itemId + " is in no catalogue");
    for (std::int32_t i = 0; i < copies; ++i)
        if (!inventory.GrantItem(*catalog, itemId).ok())
            throw std::runtime_error("the drop " + itemId + " could not be granted");
}

// The first NFT item of the kind whose drop document still has stock, lowered by one; "" for none.
engine::Result<std::string> TakeNft(FunctionContext& context, const ArenaChestKind& kind) {
    // A kind without an NFT list, or whose list is absent from the title data, simply drops none.
    // Only a list that exists but does not read is an error.
    if (kind.nftRewards.empty())
        return std::string();
    const auto data = context.store.GetTitleData({kind.nftRewards});
    const std::string* text = platform::backend::FindValue(data, kind.nftRewards);
    if (!text)
        return std::string();
    auto rewards = engine::ReadRecord<protocol::NftRewards>(std::string_view(*text));
    if (!rewards)
        return engine::Error{kind.nftRewards + " does not read: " + rewards.error()};
    if (!context.documents)
        return engine::Error{"no document store for the drop counters"};
    const std::string collection(kShardStockCollection);
    for (const protocol::NftReward& reward : rewards->nft_rewards) {
        const auto document = context.documents->Read(collection, reward.id);
        // A reward without a stock document is passed over and the next one is tried.
        if (!document)
            continue;
        const auto remaining = document->find("remainItems");
        // The type is tested before the value is read. The catalogue test also belongs before the
        // stock is lowered, otherwise a unit would be spent on an item that Grant then throws for.
        if (remaining == document->end() || !remaining->is_number_integer() ||
            remaining->get<std::int64_t>() <= 0 || !DropCatalog(context, reward.id))
            continue;
        // A stock of 3 is written back as 2. At 0 the loop has already moved on to the next
        // reward.
        if (!context.documents->Merge(collection, reward.id,
                                      engine::Json{{"remainItems", remaining->get<std::int64_t>() - 1}}))
            throw std::runtime_error("the stock of " + reward.id + " could not be lowered");
        return reward.id;
    }
    return std::string();
}

// The common end of a successful slot call: stores every slot, then wraps the result text in a
// reply. Callers must have finished their changes to the slots before this.
FunctionOutcome Saved(FunctionContext& context, const std::vector<ArenaChest>& slots, std::string result) {
    ArenaChestSlots::Save(context.store, context.playFabId, slots, context.now);
    protocol::ResponseBody body;
    body.result = std::move(result);
    return ResponseAnswer(body);
}

FunctionOutcome OpenChest(FunctionContext& context) {
    auto call = ReadSlotCall(context, kOpenChest);
    if (!call)
        return FunctionOutcome::Fail(kInvalidArgument, call.error());
    // A reference into call->slots, not a copy, so the changes below are part of what Saved
    // writes.
    ArenaChest& slot = call->slots[call->index];
    if (slot.chestState != ChestState::Idle)
        return ResponseRefusal(kChestNotIdle);
    const auto kind = FindKind(context, slot.chestId);
    if (!kind)
        return ResponseRefusal(kUnknownChestKind);
    slot.chestState = ChestState::Opening;
    // With openingMinutes 180, a chest opened at 10:00 stores 13:00. The same text is the call's
    // result.
    slot.remainTime = engine::ToInvariantText(context.now + std::chrono::minutes(kind->openingMinutes));
    return Saved(context, call->slots, slot.remainTime);
}

FunctionOutcome SkipChest(FunctionContext& context) {
    auto call = ReadSlotCall(context, kSkipChest);
    if (!call)
        return FunctionOutcome::Fail(kInvalidArgument, call.error());
    ArenaChest& slot = call->slots[call->index];
    const auto moment = ClaimMoment(slot);
    if (slot.chestState != ChestState::Opening || !moment)
        return ResponseRefusal(kChestNotOpening);
    // Already claimable, so no gems are taken and the cost is reported as "0".
    if (*moment <= context.now)
        return Saved(context, call->slots, "0");
    // The cast drops the started minute and the + 1 below charges for it: 90 seconds left cost 2
    // gems, 30 seconds cost 1, and exactly 60 seconds cost 2.
    const auto minutesLeft = std::chrono::duration_cast<std::chrono::minutes>(*moment - context.now).count();
    const std::int32_t cost = static_cast<std::int32_t>(minutesLeft) + 1;
    PlayerInventoryStore inventory = context.inventory();
    const auto balances = inventory.Balances();
    const auto gems = balances.find(std::string(kGems));
    // The balance is looked at first so that a shortage is an ordinary refusal; a player without
    // any entry for gems is refused as well.
    if (gems == balances.end() || gems->second < cost)
        return ResponseRefusal(kNotEnoughGems);
    if (!inventory.SubtractCurrency(kGems, cost).ok())
        throw std::runtime_error("the gems changed while the chest was skipped");
    // The state stays Opening and only the moment moves, because AquireChest claims nothing but
    // Opening slots whose moment has come.
    slot.remainTime = engine::ToInvariantText(context.now);
    return Saved(context, call->slots, std::to_string(cost));
}

FunctionOutcome AquireChest(FunctionContext& context) {
    auto call = ReadSlotCall(context, kAquireChest);
    if (!call)
        return FunctionOutcome::Fail(kInvalidArgument, call.error());
    ArenaChest& slot = call->slots[call->index];
    const auto moment = ClaimMoment(slot);
    if (slot.chestState != ChestState::Opening || !moment)
        return ResponseRefusal(kChestNotOpening);
    if (*moment > context.now)
        return ResponseRefusal(kChestNotReady);
    // The kind is looked up again at claim time, so the contents are those of the title data now,
    // not at opening. If the kind is gone, the slot keeps its chest.
    const auto kind = FindKind(context, slot.chestId);
    if (!kind)
        return ResponseRefusal(kUnknownChestKind);

    protocol::GrantedRewards granted;
    PlayerInventoryStore inventory = context.inventory();
    for (const CurrencyMap& currency : kind->currencies) {
        // An entry without a positive amount is neither granted nor listed in the answer.
        if (currency.giveValue <= 0)
            continue;
        if (!inventory.AddCurrency(currency.id, currency.giveValue).ok())
            throw std::runtime_error("the chest's " + currency.id + " could not be granted");
        granted.data.currency_rewards.push_back(currency);
    }
    if (!kind->item.empty()) {
        Grant(context, inventory, kind->item, 1);
        granted.data.grantedItem = kind->item;
    }
    // An error means the list or the document store could not be used; an empty text means there
    // was no item to give.
    auto nft = TakeNft(context, *kind);
    if (!nft)
        return FunctionOutcome::Fail(kInvalidData, std::string(kAquireChest) + ": " + nft.error());
    if (!nft->empty()) {
        Grant(context, inventory, *nft, 1);
        granted.data.grantedNFTItem = *nft;
    }
    if (!kind->eventToken.id.empty() && kind->eventToken.giveValue > 0) {
        Grant(context, inventory, kind->eventToken.id, kind->eventToken.giveValue);
        granted.data.grantedEventToken = kind->eventToken;
    }
    // Assigning through the reference clears this slot inside call->slots, so the save below
    // stores it without the claimed chest.
    slot = ArenaChestSlots::EmptySlot(context.now);
    // The rewards travel as JSON text inside the result string, so the receiver has to parse
    // twice.
    return Saved(context, call->slots, engine::WriteRecord(granted));
}

// The minutes an hourglass item takes off: its own custom data, else its catalogue item's.
std::int32_t CooldownMinutes(FunctionContext& context, const platform::backend::ItemInstance& item) {
    // A number here settles the matter, and a negative one counts as 0. Only a missing or
    // unreadable "minutes" leads on to the catalogue item.
    for (const auto& [key, value] : item.CustomData)
        if (key == "minutes")
            if (const auto minutes = engine::ParseInt32(value))
                return std::max(0, *minutes);
    const auto* catalogItem =
        context.economy ? context.economy->FindItem(item.CatalogVersion, item.ItemId) : nullptr;
    if (!catalogItem)
        return 0;
    // The catalogue item keeps its custom data as one JSON text, unlike the key and value pairs of
    // the owned item.
    const auto data = engine::ParseJson(catalogItem->CustomData);
    if (!data || !data->is_object() || !data->contains("minutes"))
        return 0;
    return std::max(0, engine::JsonInt32((*data)["minutes"]).value_or(0));
}

FunctionOutcome DecreaseChestCooldown(FunctionContext& context) {
    // Loaded before any item is touched, so unreadable slots end the call while the player still
    // has the hourglasses.
    auto slots = ArenaChestSlots::Load(context.store, context.playFabId, context.now);
    if (!slots)
        return FunctionOutcome::Fail(kInvalidData,
                                     std::string(kDecreaseChestCooldown) + ": " + slots.error());
    PlayerInventoryStore inventory = context.inventory();
    // 64 bits wide, so that several large 32-bit values add up without overflow.
    std::int64_t minutes = 0;
    for (const auto& item : inventory.Items()) {
        if (item.ItemId.find(kChestCooldownMark) == std::string::npos)
            continue;
        minutes += CooldownMinutes(context, item);
        if (!inventory.RevokeItem(item.ItemInstanceId).ok())
            throw std::runtime_error("the hourglass " + item.ItemInstanceId + " could not be consumed");
    }
    protocol::ResponseBody body;
    body.result = std::to_string(minutes);
    // With nothing to take off, the stored slots are not rewritten.
    if (minutes == 0)
        return ResponseAnswer(body);
    // Every Opening slot loses the full sum, not a share: items of 30 and 60 minutes move each of
    // them 90 minutes forward. A moment that lands in the past makes the chest claimable at once.
    for (ArenaChest& slot : *slots) {
        const auto moment = ClaimMoment(slot);
        if (slot.chestState == ChestState::Opening && moment)
            slot.remainTime = engine::ToInvariantText(*moment - std::chrono::minutes(minutes));
    }
    ArenaChestSlots::Save(context.store, context.playFabId, *slots, context.now);
    return ResponseAnswer(body);
}

} // namespace

void RegisterArenaChestFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kOpenChest), &OpenChest);
    backend.RegisterFunction(std::string(kSkipChest), &SkipChest);
    backend.RegisterFunction(std::string(kAquireChest), &AquireChest);
    backend.RegisterFunction(std::string(kDecreaseChestCooldown), &DecreaseChestCooldown);
}

} // namespace sandbox
