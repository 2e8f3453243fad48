/*
 * Merges fodder into a main item to raise its prestige. MergeItem first checks the request against
 * the inventory, the title's item database and what heroes wear, and builds a list of copies to
 * take. Only then does it charge the gold, take the copies, and make or raise the result. Refusals
 * end with the charge, so they leave the player as he was; a step failing later is a function
 * error. FindItemRecord supplies the category, class and merge kind for these checks.
 */
#include "sandbox/backend/ForgeFunctions.h"

#include "engine/Numbers.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

namespace {

using platform::backend::ItemInstance;

// What the merge needs to know of an item kind.
struct ItemKind {
    std::string itemID;
    std::string mergeItemID;
    std::string category;
    std::string heroClass;
};

FunctionOutcome Refuse(std::string_view message) {
    return FunctionOutcome::Value(engine::Json(std::string(message)));
}

std::string TextField(const engine::Json& record, const char* name) {
    const auto field = record.find(name);
    return field != record.end() && field->is_string() ? field->get<std::string>() : std::string();
}

// The kind whose itemID or MergeItemID is id, from the title's item database.
std::optional<ItemKind> FindKind(SandboxStore& store, const std::string& id) {
    const auto entry = FindItemRecord(store, id);
    if (!entry)
        return std::nullopt;
    return ItemKind{TextField(*entry, "itemID"), TextField(*entry, "MergeItemID"),
                    TextField(*entry, "category"), TextField(*entry, "heroClass")};
}

// Custom data "ItemPrestige"; 0 without it, none when it is not a whole number from 0 up.
std::optional<std::int32_t> Prestige(const ItemInstance& instance) {
    for (const auto& [key, value] : instance.CustomData)
        if (key == kItemPrestigeKey) {
            const auto prestige = engine::ParseInt32(value);
            if (!prestige || *prestige < 0)
                return std::nullopt;
            return prestige;
        }
    return 0;
}

// An instance without a use count stands for one copy; TakeCopies relies on the same reading.
std::int32_t Copies(const ItemInstance& instance) {
    return instance.RemainingUses.value_or(1);
}

// How many heroes of the player wear the instance in any slot.
std::int32_t Wearers(FunctionContext& context, const std::string& instanceId) {
    // Compares every value of the heroes' user data with the id, whatever its key, and counts
    // matches: an instance in two slots of one hero counts as 2.
    std::int32_t wearers = 0;
    for (const auto& character : context.store.GetCharacters(context.playFabId))
        for (const auto& [key, record] :
             context.store.GetCharacterData(character.CharacterId, DataKind::User))
            if (record.Value == instanceId)
                ++wearers;
    return wearers;
}

// Takes copies of an instance: uses when it counts them, else the whole instance.
bool TakeCopies(PlayerInventoryStore& inventory, const ItemInstance& instance, std::int32_t copies) {
    if (instance.RemainingUses)
        return inventory.ConsumeItem(instance.ItemInstanceId, copies).ok();
    // An uncounted instance is a single copy, so asking for more fails before anything is revoked.
    return copies == 1 && inventory.RevokeItem(instance.ItemInstanceId).ok();
}

FunctionOutcome MergeItem(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return Refuse(kMergeUnreadable);
    const auto used = record->find("itemsUsedIds");
    if (used == record->end() || !used->is_array())
        return Refuse(kMergeUnreadable);
    std::vector<std::string> usedIds;
    for (const engine::Json& id : *used) {
        if (!id.is_string())
            return Refuse(kMergeUnreadable);
        usedIds.push_back(id.get<std::string>());
    }
    const std::string mainId = TextField(*record, "mainItemInstanceID");

    PlayerInventoryStore inventory = context.inventory();
    const auto main = inventory.FindItem(mainId);
    if (!main)
        return Refuse(kMergeNotOwned);
    const auto mainKind = FindKind(context.store, main->ItemId);
    const auto prestige = Prestige(*main);
    if (!mainKind || !prestige || mainKind->mergeItemID != TextField(*record, "mainMergeItemID") ||
        mainKind->category != TextField(*record, "mainItemCategory"))
        return Refuse(kMergeWrongFodder);
    // The limit applies to the prestige before the merge: 5 can still be raised to 6, and 6 is
    // refused.
    if (*prestige >= kMaxItemPrestige)
        return Refuse(kMergeMaxPrestige);

    // At prestige 0 the main copy itself is listed last: it leaves its stack as the enhanced item.
    const std::size_t expected = kMergeFodderCount + (*prestige == 0 ? 1 : 0);
    if (usedIds.size() != expected || (*prestige == 0 && usedIds.back() != mainId))
        return Refuse(kMergeWrongFodder);
    // A main item that stands for several copies (a stack, or one whose copies are also fodder) gives
    // up one copy, which becomes the raised item: raising the instance would raise every copy of it.
    const bool split = *prestige == 0 || Copies(*main) > 1;

    // Adds up repeated ids so that each instance is checked once for its whole demand: A, A, B and
    // the main item M at prestige 0 give A 2, B 1, M 1.
    std::map<std::string, std::int32_t> copiesTaken;
    for (const std::string& id : usedIds)
        ++copiesTaken[id];
    // At prestige 0 the main copy is in the list already. Above it, a stacked main item is not
    // listed for its own sake, so the copy to be raised is added here and goes through the same
    // ownership and wear checks.
    if (*prestige > 0 && split)
        ++copiesTaken[mainId];
    else if (*prestige > 0 && copiesTaken.contains(mainId))
        return Refuse(kMergeNotOwned); // its one copy cannot be both the item raised and fodder
    std::vector<std::pair<ItemInstance, std::int32_t>> takes;
    for (const auto& [id, copies] : copiesTaken) {
        const auto instance = inventory.FindItem(id);
        if (!instance)
            return Refuse(kMergeNotOwned);
        const auto kind = FindKind(context.store, instance->ItemId);
        const auto fodderPrestige = Prestige(*instance);
        // At prestige 0 the main item is in this loop too and passes trivially, being its own kind
        // and prestige. Fodder of higher prestige is accepted.
        if (!kind || !fodderPrestige || kind->category != mainKind->category ||
            kind->heroClass != mainKind->heroClass || *fodderPrestige < *prestige)
            return Refuse(kMergeWrongFodder);
        // With 3 copies of which 2 are worn, 1 is spare: taking 2 is refused as worn, taking 4 as
        // not owned. A main item raised in place is not among the copies taken, so it may be worn.
        const std::int32_t spare = Copies(*instance) - Wearers(context, id);
        if (copies > Copies(*instance))
            return Refuse(kMergeNotOwned);
        if (copies > spare)
            return Refuse(kMergeWornFodder);
        // Only collected here, because a later instance may still cause a refusal; taking copies
        // inside this loop would leave a half-done merge.
        takes.emplace_back(*instance, copies);
    }

    // The price follows the prestige before the raise: 100 at 0 and at 1, 300 at 3. This is the
    // last point that can refuse, and it comes before the fodder is touched.
    const auto charged = inventory.SubtractCurrency(kMergeCurrency, MergeCost(*prestige));
    if (!charged)
        return Refuse(kMergeNotEnoughGold);
    for (const auto& [instance, copies] : takes)
        if (!TakeCopies(inventory, instance, copies))
            return FunctionOutcome::Fail("MergeFailed",
                                         "could not take the fodder " + instance.ItemInstanceId);

    const std::string newPrestige = std::to_string(*prestige + 1);
    std::string resultId = mainId;
    if (split) {
        // The kind changes only on the step from prestige 0 to 1. A copy split from a stack of
        // higher prestige is granted again under its own item id, with the new prestige as custom
        // data.
        const bool hasMergeKind =
            *prestige == 0 && !mainKind->mergeItemID.empty() && context.economy &&
            context.economy->FindItem(main->CatalogVersion, mainKind->mergeItemID) != nullptr;
        auto granted =
            inventory.GrantItem(main->CatalogVersion, hasMergeKind ? mainKind->mergeItemID : main->ItemId,
                                {{std::string(kItemPrestigeKey), newPrestige}});
        if (!granted)
            return FunctionOutcome::Fail("MergeFailed", "could not make the enhanced item");
        // A split merge answers the id of the new instance, since the main id still names the old
        // stack or is used up; a raise in place keeps the main id.
        resultId = granted.value().ItemInstanceId;
    } else if (!inventory.SetCustomData(mainId, {{std::string(kItemPrestigeKey), newPrestige}})) {
        return FunctionOutcome::Fail("MergeFailed", "could not raise the item's prestige");
    }

    engine::Json reply = engine::Json::object();
    reply["result"] = "Merged";
    reply["mainItemInstanceID"] = resultId;
    reply["prestige"] = *prestige + 1;
    return FunctionOutcome::Value(std::move(reply));
}

} // namespace

std::optional<engine::Json> FindItemRecord(SandboxStore& store, const std::string& id) {
    // TextField gives an empty text for a missing id, so an empty search would match the first
    // record that lacks one.
    if (id.empty())
        return std::nullopt;
    const auto data = store.GetTitleData({std::string(kItemDatabaseTitleKey)});
    if (data.empty())
        return std::nullopt;
    const auto root = engine::ParseJson(data.front().second);
    if (!root || !root->is_object())
        return std::nullopt;
    const auto list = root->find("WeaponsData");
    if (list == root->end() || !list->is_array())
        return std::nullopt;
    // The first match in list order wins. An item and its merged form lead to the same record, so
    // they share category and hero class.
    for (const engine::Json& entry : *list)
        if (entry.is_object() && (TextField(entry, "itemID") == id || TextField(entry, "MergeItemID") == id))
            return entry;
    return std::nullopt;
}

void RegisterForgeFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kMergeItem), &MergeItem);
}

} // namespace sandbox
