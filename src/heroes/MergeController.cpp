/*
 * Runs the forge: it lists the owned items that may be merged, lets the player fill one main slot
 * and the fodder slots, and sends the merge to the backend. mergeData holds the candidates, their
 * stacks and the slots, mergeView draws them, and a candidate's id is its position in mergeData.
 * FillData starts a fresh round; OnTileClicked leads through SelectItems to PlaceMain and
 * PlaceFodder, and full fodder slots bring up the preview. MergeItems then sends the contract, and
 * each outcome of the request ends in a rebuild from the inventory while the forge still exists.
 */
#include "heroes/MergeController.h"

#include "backend/PlayfabManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersInventory.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "world/CampaignManager.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace game {

namespace {

using protocol::InventoryItem;
using protocol::InventoryItemCategory;

void Popup(const std::string& message) {
    PlayfabManager::ShowPopup(message);
}

// This is a list of exclusions, so a category that is not named here counts as mergeable,
// including one added to the enumeration later.
bool ExcludedCategory(InventoryItemCategory category) {
    static constexpr std::array excluded{InventoryItemCategory::None,       InventoryItemCategory::Consumable,
                                         InventoryItemCategory::Skin,       InventoryItemCategory::Special,
                                         InventoryItemCategory::HeroTalent, InventoryItemCategory::Events};
    return std::ranges::find(excluded, category) != excluded.end();
}

// A candidate that cannot be fodder for this main item.
bool Mismatch(const InventoryItem& main, const InventoryItem& candidate) {
    // With a main item of prestige 2, a candidate of prestige 1 is out, while 2 and 3 pass. Higher
    // prestige is allowed here and only draws a message in PlaceFodder. Rarity is left to
    // DisableMismatches.
    return candidate.itemCategory != main.itemCategory || candidate.itemClass != main.itemClass ||
           candidate.prestige < main.prestige;
}

// A stat that could not be computed is shown as "+0".
std::string Plus(std::optional<std::int32_t> value) {
    return "+" + std::to_string(value.value_or(0));
}

} // namespace

void MergeController::Start() {
    mergeData.Reset();
    // The view asks for the count through this function each time, so it sees the current
    // availableSlots and not the value at the start.
    mergeView.getAvailableSlots = [this] { return availableSlots; };
    if (engine::InputField* input = mergeView.stackInput.Get())
        input->onValueChanged.AddListener(
            [this](const std::string& text) { mergeView.OnStackValueChanged(text); });
    // The scene opens from the town's forge button.
    SetupMergePanel();
}

void MergeController::SetupMergePanel() {
    SoundManager::PlayEffect("Popup");
    mergeView.OpenPanel(true);
    CampaignManager::RaiseTaskEnded("Forge", "Open");
    OpenMergePanel();
}

void MergeController::OpenMergePanel() {
    SoundManager::PlayEffect("Popup");
    FillData();
}

void MergeController::OpenMergeBlockPanel() {
    FillData();
}

// All conditions must hold. The "000" is searched for anywhere in the item id, not just at one
// end, and an item without an id passes that test.
bool MergeController::IsCandidate(const InventoryItem& item) {
    return !ExcludedCategory(item.itemCategory) && !item.isCrypto && item.type.value_or("") != "NFT" &&
           item.itemId.value_or("").find("000") == std::string::npos &&
           !CharactersInventory::IsItemEquipped(item);
}

// Both the data and the view are reset first, so earlier choices are dropped. When the inventory
// is not available the forge is drawn empty.
void MergeController::FillData() {
    mergeData.Reset();
    mergeView.Reset();
    if (const auto items = PlayerInventory::GetOwnedItems())
        for (const InventoryItem& item : *items)
            if (IsCandidate(item))
                mergeData.AddData(item, true);
    RecountSlots();
    mergeView.UpdateItemsView([this](int id) { OnTileClicked(id); }, mergeData.GetItems(),
                              mergeData.GetStacks(), [this] { return availableSlots; });
}

void MergeController::OnTileClicked(int id) {
    if (!mergeData.GetItemAt(id))
        return;
    const std::int32_t stack = mergeData.GetStacksAt(id);
    mergeView.stacksLimit = stack;
    // The player is asked for a number only when there is a choice: with a single copy left, or
    // fewer than two available slots, one copy is placed at once.
    if (stack < 2 || availableSlots < 2) {
        SelectItems(id, 1);
    } else {
        mergeView.OpenStackPanel([this, id](std::int32_t count) { SelectItems(id, count); });
    }
    mergeView.ShowPicked(id);
}

// Places copies one at a time, so one call can fill the main slot and go on to the fodder. With
// empty slots and stacks at 3, the first copy becomes the main item and the other two go to fodder
// slots, as far as copies and free slots allow.
void MergeController::SelectItems(int id, std::int32_t stacks) {
    if (!mergeData.GetItemAt(id))
        return;
    engine::Show(mergeView.stackPanel, false);
    for (std::int32_t copy = 0; copy < stacks; ++copy) {
        // A copy that is not there is not placed: the slots would hold more than the player owns.
        if (mergeData.GetStacksAt(id) <= 0)
            break;
        if (!mergeData.SlotAt(MergeData::kMainSlot)) {
            PlaceMain(id);
            continue;
        }
        // Checked before PlaceFodder, which takes the first free slot without testing for a
        // negative result itself.
        if (mergeData.FirstFreeFodderSlot() < 0)
            break;
        PlaceFodder(id);
        if (mergeData.FodderSlotsFull())
            ShowPreview();
    }
    RecountSlots();
}

void MergeController::PlaceMain(int id) {
    if (!mergeData.FillSlot(MergeData::kMainSlot, id))
        return;
    // The stack is reduced before RedrawTile, which reads the count back from mergeData; in the
    // other order the tile would show a copy too many.
    mergeData.RemoveStack(id);
    mergeData.SetMergable(id, false);
    const InventoryItem& main = *mergeData.MainItem();
    const auto record = PlayerInventory::GetItemDataBase(main.itemId.value_or(""));
    mergeView.UpdateItemMergeSlot(MergeData::kMainSlot,
                                  record ? record->itemSprite : main.iconName.value_or(""), &main);
    RedrawTile(id);
    // Called without the rarity test at this point: category, class and prestige alone switch
    // candidates off when the main item is placed.
    DisableMismatches(false);
}

void MergeController::PlaceFodder(int id) {
    const int slot = mergeData.FirstFreeFodderSlot();
    if (!mergeData.FillSlot(slot, id))
        return;
    mergeData.RemoveStack(id);
    mergeData.SetMergable(id, false);
    const InventoryItem& fodder = mergeData.SlotAt(slot)->item;
    const auto record = PlayerInventory::GetItemDataBase(fodder.itemId.value_or(""));
    mergeView.UpdateItemMergeSlot(slot, record ? record->itemSprite : fodder.iconName.value_or(""), &fodder);
    RedrawTile(id);
    // This is a notice only. The fodder stays in its slot and can still be merged, although its
    // higher prestige is used up.
    if (mergeData.MainItem()->prestige < fodder.prestige)
        Popup(kHigherPrestige);
}

void MergeController::ShowPreview() {
    const InventoryItem& main = *mergeData.MainItem();
    // At the highest prestige there is no next level to price, so the method ends before the merge
    // button is switched on.
    if (main.prestige >= MergeData::kMaxPrestige) {
        Popup(kMaxed);
        return;
    }
    const auto record = PlayerInventory::GetItemDataBase(main.itemId.value_or(""));
    const auto gold = MergeData::MergeCost(main.prestige);
    if (!record || !gold) {
        engine::Log::Failure("The forge cannot price {}: {}", main.itemId.value_or(""),
                             record ? "no merge from its prestige" : "the catalogue has no record of it");
        return;
    }
    // The cost is looked up by the present prestige but the stats by the next one: a main item of
    // prestige 2 is priced for 2 and previewed at 3.
    const std::int32_t next = main.prestige + 1;
    mergeView.MergeButtonActivation(true);
    mergeView.DisplayResults(true, std::to_string(*gold),
                             Plus(MergeData::StatAt(next, record->attack, record->AtkIncreaseValue)),
                             Plus(MergeData::StatAt(next, record->defence, record->DefIncreaseValue)),
                             Plus(MergeData::StatAt(next, record->health, record->HpIncreaseValue)));
}

void MergeController::RedrawTile(int id) {
    mergeView.UpdateItem(id, mergeData.GetStacksAt(id), mergeData.GetIsMergableAt(id));
}

// Only switches candidates off, never on, so a caller that wants some back must enable them first,
// as DeSelectItem does. Each tile is redrawn whether or not it changed. Without a main item there
// is nothing to compare with, and no tile is redrawn.
void MergeController::DisableMismatches(bool withRarity) {
    const InventoryItem* main = mergeData.MainItem();
    if (!main)
        return;
    for (int id = 0; id < mergeData.GetItemsCount(); ++id) {
        const InventoryItem& candidate = *mergeData.GetItemAt(id);
        const bool off =
            Mismatch(*main, candidate) ||
            (withRarity && (candidate.itemRarity < main->itemRarity || mergeData.GetStacksAt(id) <= 0));
        if (off)
            mergeData.SetMergable(id, false);
        RedrawTile(id);
    }
}

void MergeController::DeSelectItem(int id) {
    SoundManager::PlayEffect("Click");
    // The fodder was chosen to fit the main item, so taking the main item out empties all slots
    // and starts over.
    if (id == MergeData::kMainSlot) {
        mergeData.FreeSlots();
        for (int slot = 0; slot < MergeData::kSlots; ++slot)
            mergeView.UpdateItemMergeSlot(slot, "", nullptr);
        FillData();
        RecountSlots();
        return;
    }
    const auto& slot = mergeData.SlotAt(id);
    if (!slot) {
        RecountSlots();
        return; // an empty or unknown slot gives nothing back
    }
    // The candidate is found from the item in the slot, so this has to come before FreeSlot
    // empties it. The copy then goes back on that candidate's stack.
    const int candidate = mergeData.ResetItem(slot->item);
    mergeData.AddStack(candidate);
    mergeData.FreeSlot(id);
    mergeView.UpdateItemMergeSlot(id, "", nullptr);
    // One fodder slot is now open, so the previewed result no longer applies and the merge button
    // goes off until the slots are full again.
    mergeView.DisplayResults(false, "0", "0", "0", "0");
    mergeView.MergeButtonActivation(false);
    const auto& main = mergeData.SlotAt(MergeData::kMainSlot);
    // Everything but the main item's own candidate is enabled first, and DisableMismatches then
    // removes what does not fit, this time also lower rarities and used-up stacks.
    for (int other = 0; other < mergeData.GetItemsCount(); ++other)
        if (!main || other != main->candidate)
            mergeData.SetMergable(other, true);
    DisableMismatches(true);
    RecountSlots();
}

// Gives nothing unless the main slot and all fodder slots are filled; the loop below relies on
// that when it reads each slot unchecked.
std::optional<MergeContractPlayfab> MergeController::BuildContract() const {
    const InventoryItem* main = mergeData.MainItem();
    if (!main || !mergeData.FodderSlotsFull())
        return std::nullopt;
    MergeContractPlayfab contract;
    const auto record = PlayerInventory::GetItemDataBase(main->itemId.value_or(""));
    contract.mainMergeItemID = record ? record->MergeItemID : std::string();
    contract.mainItemInstanceID = main->uniqueId.value_or("");
    for (int slot = 1; slot < MergeData::kSlots; ++slot)
        contract.itemsUsedIds.push_back(mergeData.SlotAt(slot)->item.uniqueId.value_or(""));
    // A main item of prestige 0 is listed among the used items too. With B and C as fodder for A,
    // the list is B, C, A at prestige 0 and B, C from prestige 1 on, where A is named only as the
    // main instance.
    if (main->prestige == 0)
        contract.itemsUsedIds.push_back(main->uniqueId.value_or(""));
    contract.mainItemCategory = std::string(ItemEnumNames::Name(main->itemCategory));
    return contract;
}

void MergeController::MergeItems() {
    SoundManager::PlayEffect("Buy");
    const auto contract = BuildContract();
    const InventoryItem* mainItem = mergeData.MainItem();
    // The button is only on with every slot filled below the highest prestige; anything else is ours.
    if (!contract || mainItem->prestige >= MergeData::kMaxPrestige) {
        engine::Log::Failure("The forge's merge was asked for without a full set of items below prestige {}",
                             MergeData::kMaxPrestige);
        return;
    }
    PlayfabManager* playfab = PlayfabManager::Instance();
    auto* backend = PlayfabManager::Backend();
    if (!playfab || !backend)
        return;
    platform::backend::ExecuteCloudScriptRequest request;
    request.FunctionName = kMergeItem;
    request.FunctionParameter = PlayfabManager::Argument(*contract);
    request.Revision = platform::backend::RevisionSelection::Live;
    request.GeneratePlayStreamEvent = true;
    playfab->DisplayLoading(true);
    engine::Handle<MergeController> self(this);
    // The reply can arrive after the slots were refilled or the scene closed. The main item is
    // therefore copied into the handler, and the forge is reached through a handle.
    backend->ExecuteCloudScript(
        request,
        [self, main = *mainItem](const platform::backend::ExecuteCloudScriptResult& reply) {
            // The loading screen is taken down before the forge is looked up, so it goes away even
            // if the forge has been closed meanwhile.
            if (PlayfabManager* manager = PlayfabManager::Instance())
                manager->DisplayLoading(false);
            MergeController* forge = self.Get();
            if (!forge)
                return;
            // A missing result and a null one are treated alike for the player; only the missing
            // one is also logged, with the error of the reply.
            if (!reply.FunctionResult || reply.FunctionResult->is_null()) {
                if (!reply.FunctionResult)
                    PlayfabManager::LogNoResult(kMergeItem, reply.Error);
                Popup(kErrorHappened);
                forge->RefreshThenRebuild();
                return;
            }
            const std::string text = PlayfabManager::ValueText(*reply.FunctionResult);
            // The script reports its own refusals as text inside a successful reply, so they are
            // recognised by this mark and shown as they are.
            if (text.find("Error:") != std::string::npos) {
                Popup(text);
                forge->RefreshThenRebuild();
                return;
            }
            forge->OnMerged(main);
        },
        [self](const platform::backend::BackendError& error) {
            if (PlayfabManager* manager = PlayfabManager::Instance())
                manager->DisplayLoading(false);
            engine::Log::Error("The merge did not reach the backend: {}", error.message);
            Popup(error.message);
            if (MergeController* forge = self.Get())
                forge->RefreshThenRebuild();
        });
}

// Rebuilds whether or not the inventory could be fetched, so the slots never keep the state from
// before the request. Without a manager to fetch it, the known inventory is used directly.
void MergeController::RefreshThenRebuild() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        FillData();
        return;
    }
    engine::Handle<MergeController> self(this);
    auto rebuild = [self] {
        if (MergeController* forge = self.Get())
            forge->FillData();
    };
    playfab->UpdatePlayerInventory([rebuild](const auto&) { rebuild(); }, rebuild, true);
}

void MergeController::OnMerged(const InventoryItem& main) {
    SoundManager::PlayEffect("Buy");
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab)
        return;
    engine::Handle<MergeController> self(this);
    playfab->UpdatePlayerInventory(
        [self, main](const auto&) {
            MergeController* forge = self.Get();
            if (!forge)
                return;
            // main is the item as it was before the merge, so the new prestige is p + 1. For p = 2
            // the panel shows the step from 2 to 3.
            const std::int32_t p = main.prestige;
            const auto record = PlayerInventory::GetItemDataBase(main.itemId.value_or(""));
            if (!record) {
                engine::Log::Failure("The merged item {} has no catalogue record", main.itemId.value_or(""));
                forge->RefreshThenRebuild();
                return;
            }
            forge->mergeView.ShowResultsPanel(
                main.iconName.value_or(""), p, p + 1,
                MergeData::StatAt(p + 1, record->attack, record->AtkIncreaseValue).value_or(0),
                MergeData::StatAt(p + 1, record->defence, record->DefIncreaseValue).value_or(0),
                MergeData::StatAt(p + 1, record->health, record->HpIncreaseValue).value_or(0), &main);
            // The gold is reported as one cost step per new prestige level: p = 2 gives 2 steps
            // plus 1, so 3 times kCostStep.
            if (auto* analytics = platform::analytics::CurrentAnalytics())
                analytics->TrackResource(
                    {platform::analytics::ResourceFlow::Sink, "GD",
                     static_cast<double>(p * MergeData::kCostStep + MergeData::kCostStep), "Item Merge",
                     record->MergeItemID});
            CampaignManager::RaiseTaskEnded("Forge", "Apply");
            const std::string next = std::to_string(p + 1);
            // Some missions carry the level in the value and others in the key. For item X merged
            // from 2 to 3, "EnhanceXTo" and "EnhanceItem" get "3", while "Enhance", "EnhanceX" and
            // "EnhanceItemTo3" get "1".
            forge->missionTracker.UpdateMission("Enhance", "1");
            forge->missionTracker.UpdateMission("Enhance" + record->itemID, "1");
            forge->missionTracker.UpdateMission("Enhance" + record->itemID + "To", next);
            forge->missionTracker.UpdateMission("EnhanceItemTo" + next, "1");
            forge->missionTracker.UpdateMission("EnhanceItem", next);
            forge->RefreshThenRebuild();
        },
        [self] {
            // The merge went through, but the inventory could not be read: rebuild from what is known.
            if (MergeController* forge = self.Get())
                forge->FillData();
        },
        true);
}

void MergeController::ChangeStack(bool add) {
    SoundManager::PlayEffect("Click");
    mergeView.ChangeStack(add);
}

// Answers with a message only; no slot or candidate changes.
void MergeController::SelectBlockChain(int /*id*/) {
    Popup(kComingSoon);
}

void MergeController::Close() {
    SoundManager::PlayEffect("Click");
    // The loading manager closes the scene when there is one; otherwise the scene is unloaded
    // directly, so the forge can be left either way.
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
    else
        engine::Engine::Current().scenes().UnloadSceneAsync(kSceneName);
}

} // namespace game
