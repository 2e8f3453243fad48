/*
 * Runs the shard chest screen. Start requests one catalogue per tab, passes the drop lists from
 * the title data to the view and draws the panel; the model keeps the chests that arrive. The
 * current tab and chest index select what is shown, and the tabs and arrows change them and then
 * redraw through OpenCraftingPanel. Opening a chest sends its price and ids to a hosted function,
 * shows the granted item, reloads the inventory and redraws. Answers can arrive after the screen
 * has closed, so the callbacks that touch it hold a handle and do nothing once it is gone.
 */
#include "heroes/CraftingController.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/CurrencyManager.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "platform/backend/BackendClient.h"
#include "protocol/CurrencyKeys.h"
#include "protocol/PurchaseItemRequest.h"
#include "world/CampaignManager.h"

namespace game {

namespace {

using engine::Log;
using platform::backend::BackendError;
using platform::backend::CatalogItem;

std::string Term(std::string_view term) {
    return engine::Engine::Current().localization().Translate(term);
}

// Falls back to an empty name without a manager or a known icon, so the view always receives a
// text.
std::string IconSprite(const std::string& name) {
    const GameManager* manager = GameManager::Instance();
    const auto sprite = manager ? manager->assetsManager.GetIcon(name) : std::nullopt;
    return sprite.value_or("");
}

std::string GameSprite(const std::string& name) {
    const GameManager* manager = GameManager::Instance();
    const auto sprite = manager ? manager->GetSprite(name) : std::nullopt;
    return sprite.value_or("");
}

// The shard currencies the screen counts: the weapon chests' and the accessory chests'.
const std::vector<std::string> kShardKeys{"RS", "US"};

} // namespace

// The catalogues may answer after the first draw, which then shows no chest; the answer for the
// current tab draws the panel again.
void CraftingController::Start() {
    LoadChests(kWeaponsCatalog, CraftingModel::kWeaponsTab);
    LoadChests(kAccessoriesCatalog, CraftingModel::kAccessoriesTab);
    SetupDrops();
    OpenCraftingPanel(true);
}

void CraftingController::LoadChests(const char* catalog, int tab) {
    auto* backend = PlayfabManager::Backend();
    // Without a backend the tab simply stays without chests, which the panel shows through
    // ShowNoChest.
    if (!backend)
        return;
    const engine::Handle<CraftingController> self(this);
    backend->GetCatalogItems(
        catalog,
        [self, tab](const std::vector<CatalogItem>& items) {
            CraftingController* screen = self.Get();
            if (!screen)
                return;
            for (const CatalogItem& item : items) {
                // Only bundles count as chests; other items of the catalogue are skipped.
                if (!item.Bundle)
                    continue;
                if (tab == CraftingModel::kWeaponsTab) {
                    // The random item is left out of the weapons tab only; the accessories tab
                    // takes every bundle of its catalogue.
                    if (item.ItemId != kRandomItem)
                        screen->craftingModel.AddWeaponChestData(item, CraftingModel::PriceOf(item));
                } else {
                    screen->craftingModel.AddAccessoriesChestData(item, CraftingModel::PriceOf(item));
                }
            }
            // The tab on screen shows its first chest as soon as its catalogue is there.
            if (screen->currentTabIndex == tab)
                screen->OpenCraftingPanel(true);
        },
        [catalog](const BackendError& error) {
            Log::Error("Could not load the shard chests of \"{}\": {}", catalog, error.message);
        });
}

void CraftingController::SetupDrops() {
    const auto& titleData = LoginManager::titleData();
    const auto found = titleData.find(kShardDropKey);
    // The view is set up on every path, with an empty list when the title data is missing, empty
    // or unreadable.
    if (found == titleData.end() || found->second.empty()) {
        craftingView.Setup({});
        return;
    }
    const auto chests = engine::JsonHelper::FromJson<ChestDrops>(found->second);
    if (!chests) {
        Log::Error("The title data \"{}\" does not read: {}", kShardDropKey, chests.error());
        craftingView.Setup({});
        return;
    }
    CraftingView::ItemsDrops drops;
    for (const ChestDrops& chest : *chests) {
        // An id the catalogue lacks is logged and skipped, but the chest keeps its entry: drops
        // "a" and "b" with "b" unknown give one record, and a chest with no known drop gets an
        // empty list.
        std::vector<ItemDB> records;
        for (const std::string& id : chest.drops) {
            if (auto record = PlayerInventory::GetItemDataBase(id))
                records.push_back(std::move(*record));
            else
                Log::Warning("The shard chest \"{}\" drops \"{}\", which the catalogue lacks",
                             chest.chestName, id);
        }
        drops.emplace_back(chest.chestName, std::move(records));
    }
    craftingView.Setup(drops);
}

// Every redraw passes through here, so a tab change, an arrow or an arriving catalogue also plays
// the popup sound and raises the "Sharding" task. A call with false does nothing.
void CraftingController::OpenCraftingPanel(bool active) {
    if (!active)
        return;
    SoundManager::PlayEffect("Popup");
    const auto balances = Profile::GetVirtualCurreny();
    // Balances that are not there yet are passed as an empty map, so the counters are updated
    // either way.
    craftingView.UpdateShardNumbers(balances ? *balances : Profile::CurrencyMap{});
    if (const CraftingModel::Chest* chest = craftingModel.GetChest(currentTabIndex, currentChestIndex)) {
        // A chest is a catalogue item paired with its price, and the price is a currency code
        // (first) with an amount (second). The code also names the icon.
        const auto& [item, price] = *chest;
        const auto key = protocol::CurrencyFromCode(price.first);
        // A code that maps to no known currency counts as 0 shards.
        const std::int32_t shards = key ? Profile::GetVirtualCurrenyAmount(*key) : 0;
        const engine::Handle<CraftingController> self(this);
        craftingView.ChangeCurrentChest(shards, price.second, Term(item.DisplayName), IconSprite(price.first),
                                        GameSprite(item.ItemImageUrl), [self] {
                                            if (CraftingController* screen = self.Get())
                                                screen->OpenCurrentChest();
                                        });
    } else {
        craftingView.ShowNoChest();
    }
    CampaignManager::RaiseTaskEnded("Sharding", "Open");
}

void CraftingController::OpenWeaponsPanel(bool togglePanel) {
    SoundManager::PlayEffect("Click");
    // Bound to the toggle's value change, so it also runs with false when the tab is switched off;
    // only the tab being switched on may redraw.
    if (!togglePanel)
        return;
    currentTabIndex = CraftingModel::kWeaponsTab;
    // The index restarts because the tabs can hold different numbers of chests: index 3 of one may
    // not exist in the other.
    currentChestIndex = 0;
    OpenCraftingPanel(true);
}

void CraftingController::OpenAccessoriesPanel(bool togglePanel) {
    SoundManager::PlayEffect("Click");
    if (!togglePanel)
        return;
    currentTabIndex = CraftingModel::kAccessoriesTab;
    currentChestIndex = 0;
    OpenCraftingPanel(true);
}

void CraftingController::ForwardChest() {
    SoundManager::PlayEffect("Click");
    const auto count = static_cast<int>(craftingModel.GetChestsDataCount(currentTabIndex));
    // Wraps to the first chest after the last. With 3 chests the index goes 0, 1, 2, 0; with none
    // it stays 0.
    currentChestIndex = count == 0 || currentChestIndex + 1 >= count ? 0 : currentChestIndex + 1;
    OpenCraftingPanel(true);
}

void CraftingController::BackwardChest() {
    SoundManager::PlayEffect("Click");
    // Converted to a signed int because count - 1 is taken below: for an empty tab that must be
    // -1, where an unsigned count would wrap to a huge number.
    const auto count = static_cast<int>(craftingModel.GetChestsDataCount(currentTabIndex));
    // Wraps to the last chest before the first. With 3 chests, index 0 goes to 2; with none,
    // max(-1, 0) gives 0.
    currentChestIndex = currentChestIndex - 1 < 0 ? std::max(count - 1, 0) : currentChestIndex - 1;
    OpenCraftingPanel(true);
}

void CraftingController::OpenCurrentChest() {
    // Looked up at the moment of the click, so the chest opened is the one the indexes select now.
    // Without one, not even the sound plays.
    const CraftingModel::Chest* chest = craftingModel.GetChest(currentTabIndex, currentChestIndex);
    if (!chest)
        return;
    SoundManager::PlayEffect("Buy");
    // The price pair is passed in reverse: the amount (second) first, then the currency code.
    CraftChest(chest->second.second, chest->second.first, chest->first.ItemId, chest->first.CatalogVersion);
}

void CraftingController::CraftChest(std::uint32_t price, const std::string& currencyType,
                                    const std::string& itemId, const std::string& catalogVersion) {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    protocol::PurchaseItemRequest request;
    request.CatalogVersion = catalogVersion;
    request.ItemId = itemId;
    // The request's price is signed, so larger amounts are held at 2147483647. A plain cast would
    // turn 3000000000 into -1294967296.
    request.Price = static_cast<std::int32_t>(std::min<std::uint32_t>(price, INT32_MAX));
    request.VirtualCurrency = currencyType;
    // Taken before the call, because the player can move to another chest while the answer is on
    // its way; the view must open the one that was paid for.
    std::string trigger;
    if (const CraftingModel::Chest* chest = craftingModel.GetChest(currentTabIndex, currentChestIndex))
        trigger = chest->first.ItemImageUrl;
    const engine::Handle<CraftingController> self(this);
    manager->ExecuteCloudFunction(
        kOpenShardChest, engine::WriteRecord(request),
        [self, trigger](const engine::Json& value) {
            const auto reply = PlayfabManager::ReadResponse(value);
            if (!reply)
                return; // a refusal is in the pop-up; the screen stays as it was
            if (CraftingController* screen = self.Get())
                screen->OnChestOpened(reply->result, trigger);
        },
        [] { Log::Error(kTimeOut); }, true);
}

// The granted item goes into the view first, so it is already in place when the chest opens after
// the reload.
void CraftingController::OnChestOpened(const std::string& grantedItem, const std::string& chestTrigger) {
    const auto record = PlayerInventory::GetItemDataBase(grantedItem);
    if (record)
        craftingView.UpdateItemView(record->itemSprite, record->weaponName);
    else
        craftingView.UpdateItemView("", grantedItem);
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<CraftingController> self(this);
    // Opening the chest and redrawing wait for this answer, so the redraw reads the shard balances
    // from Profile after the reload, not before it.
    manager->UpdatePlayerInventory(
        [self, chestTrigger](const platform::backend::GetUserInventoryResult&) {
            if (CraftingController* screen = self.Get()) {
                screen->craftingView.OpenChest(chestTrigger);
                screen->OpenCraftingPanel(true);
            }
        },
        {}, true);
}

void CraftingController::ClosePanel() {
    SoundManager::PlayEffect("Click");
    // Closes by the same name that Build gives the root object.
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

// Creates the screen component before the tabs and buttons, since their listeners are wired to its
// address. Start draws through craftingView, so Build must have assigned it before Start runs.
void CraftingController::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", Term("Crafting/Title"));
    auto& screen = root.AddComponent<CraftingController>();
    CurrencyManager::Build(root);
    auto& group = root.AddChild("Tabs").AddComponent<engine::ToggleGroup>();
    engine::Toggle& weapons =
        engine::MakeToggle(group.gameObject(), "WeaponsTab", Term("Crafting/Weapons"), true);
    engine::Toggle& accessories =
        engine::MakeToggle(group.gameObject(), "AccessoriesTab", Term("Crafting/Accessories"), false);
    // Both toggles join one group, as the two tabs are alternatives; the weapons tab is created
    // switched on.
    weapons.SetGroup(&group);
    accessories.SetGroup(&group);
    weapons.onValueChanged.AddPersistentListener(
        engine::Wire(&screen, &CraftingController::OpenWeaponsPanel));
    accessories.onValueChanged.AddPersistentListener(
        engine::Wire(&screen, &CraftingController::OpenAccessoriesPanel));
    // The view gets the shard currency codes here, which fixes the currencies it has counters for.
    screen.craftingView = CraftingView::Build(root, kShardKeys);
    engine::MakeButton(root, "BackwardButton", "<")
        .onClick.AddPersistentListener(engine::Wire(&screen, &CraftingController::BackwardChest));
    engine::MakeButton(root, "ForwardButton", ">")
        .onClick.AddPersistentListener(engine::Wire(&screen, &CraftingController::ForwardChest));
    engine::MakeButton(root, "CloseButton", Term("Close"))
        .onClick.AddPersistentListener(engine::Wire(&screen, &CraftingController::ClosePanel));
}

} // namespace game
