/*
 * Builds the exchange panel and keeps its two card lists current. A refresh empties both lists and
 * starts two independent chains of reads: server time, deal catalogue and inventory for the deals,
 * inventory and package catalogue for the packages. Each chain carries the refresh number it began
 * with, and its cards are built only if that number is still current. The server time also starts
 * a countdown that triggers the next refresh at the end of the day. The scene builder has to set
 * the parents, texts and tabs before the controller starts, since the refresh works on them.
 */
#include "shops/ExchangeManager.h"

#include "backend/PlayfabManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"
#include "shops/DealView.h"
#include "shops/PackageView.h"
#include "world/CampaignManager.h"
#include "world/TownBuildingLockManager.h"

#include <fmt/format.h>

namespace game {

using engine::Log;
using platform::backend::BackendError;
using platform::backend::CatalogItem;
using platform::backend::ItemInstance;

// Each id is at once the button's label, its object's name, the key for ChooseItemPrice and the
// catalogue item bought, so changing one here affects all four. The order is that of the buttons.
const std::vector<std::string>& ExchangeManager::ExchangeOffers() {
    static const std::vector<std::string> offers{"BossKey_Boss", "PickAxe_Common", "Toolbox",
                                                 "RuneChest_Epic"};
    return offers;
}

// These ids go to the store as product ids and to GemPackOf for price and gems, so a new pack
// needs an entry in both places.
const std::vector<std::string>& ExchangeManager::GemPacks() {
    static const std::vector<std::string> packs{"gem.chest.pile",  "gem.chest.wooden",   "gem.chest.iron",
                                                "gem.chest.royal", "gem.chest.imperial", "gem.chest.magical"};
    return packs;
}

// Registers this controller as the one Instance() returns, which OpenAtTab relies on; OnDestroy
// gives the place up again.
void ExchangeManager::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepLast, false);
}

void ExchangeManager::OnEnable() {
    SoundManager::PlayEffect("Popup");
    CampaignManager::RaiseTaskEnded("Exchange", "Open");
}

void ExchangeManager::Start() {
    CheckIfAdIsReady();
    UpdateShop();
}

void ExchangeManager::OnDestroy() {
    ReleaseInstance();
}

void ExchangeManager::UpdateShop() {
    engine::DestroyChildren(packageParent);
    engine::DestroyChildren(dealsParent);
    deals.clear();
    packages.clear();
    // Raised before the backend check, so answers still on their way are outdated even if this
    // refresh can't ask for new ones.
    const std::uint64_t refresh = ++refresh_;
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<ExchangeManager> self(this);
    // Gives the shop only while it exists and no newer refresh has begun. If refresh 1 is still
    // waiting when a purchase starts refresh 2, the answers to 1 find 2 in refresh_ and get null.
    const auto live = [self, refresh]() -> ExchangeManager* {
        ExchangeManager* shop = self.Get();
        return shop && shop->refresh_ == refresh ? shop : nullptr;
    };
    // The deals start with the time because their list depends on the server's weekday, not the
    // device's.
    backend->GetTime(
        [live, refresh](const engine::UtcTime& now) {
            ExchangeManager* shop = live();
            if (!shop)
                return;
            shop->serverTime = now;
            // The old countdown has to stop first: two running at once would each add a second to
            // serverTime, and the clock would go twice as fast.
            shop->StopRoutine(shop->countdown_);
            // The deadline is the next UTC midnight: at 22:30 the floor gives 00:00 of the same
            // day and the added day makes it 00:00 of the next, 1 h 30 min away. At exactly
            // midnight a full 24 hours remain. An inactive panel gets no countdown, but its deals
            // are still read.
            if (shop->gameObject().activeInHierarchy())
                shop->countdown_ = shop->StartRoutine(
                    shop->Countdown(std::chrono::floor<std::chrono::days>(now) + std::chrono::days(1)));
            shop->dealItems.clear();
            shop->ReadDeals(refresh);
        },
        [](const BackendError& error) {
            Log::Error("The server time could not be read: {}", error.message);
        });
    // Runs beside the time request, so packages can appear when the time can't be read, and deals
    // when this inventory read fails.
    backend->GetUserInventory(
        [live, refresh](const platform::backend::GetUserInventoryResult& inventory) {
            if (ExchangeManager* shop = live()) {
                shop->packageItems.clear();
                shop->ReadPackages(refresh, inventory.Inventory);
            }
        },
        [](const BackendError& error) { Log::Error("The inventory could not be read: {}", error.message); });
}

// Reads the catalogue, then the inventory, and hands both to ShowDeals. The steps between check
// only that the shop exists; the refresh number is passed along and compared at the end.
void ExchangeManager::ReadDeals(std::uint64_t refresh) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<ExchangeManager> self(this);
    backend->GetCatalogItems(
        kDealsCatalog,
        [self, refresh](const std::vector<CatalogItem>& catalog) {
            auto* backend = PlayfabManager::Backend();
            if (!self.Get() || !backend)
                return;
            // The catalogue is copied into the callback because it was handed over by reference
            // and is needed again when the inventory arrives.
            backend->GetUserInventory(
                [self, refresh, catalog](const platform::backend::GetUserInventoryResult& inventory) {
                    if (ExchangeManager* shop = self.Get())
                        shop->ShowDeals(refresh, catalog, inventory.Inventory);
                },
                [](const BackendError& error) {
                    Log::Error("The inventory could not be read: {}", error.message);
                });
        },
        [](const BackendError& error) {
            Log::Error("The catalogue {} could not be read: {}", kDealsCatalog, error.message);
        });
}

// The inventory is already known here, so one catalogue read is enough. The copy in the callback
// keeps it until that answer comes.
void ExchangeManager::ReadPackages(std::uint64_t refresh, const std::vector<ItemInstance>& inventory) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<ExchangeManager> self(this);
    backend->GetCatalogItems(
        kPackagesCatalog,
        [self, refresh, inventory](const std::vector<CatalogItem>& catalog) {
            if (ExchangeManager* shop = self.Get())
                shop->ShowPackages(refresh, catalog, inventory);
        },
        [](const BackendError& error) {
            Log::Error("The catalogue {} could not be read: {}", kPackagesCatalog, error.message);
        });
}

void ExchangeManager::ShowDeals(std::uint64_t refresh, const std::vector<CatalogItem>& catalog,
                                const std::vector<ItemInstance>& inventory) {
    // A newer refresh may have begun during the two reads. Going on would put outdated cards
    // beside the new ones, as both would land under the same parent.
    if (refresh != refresh_)
        return;
    // Keeps the whole catalogue by id, including items that BuildDealList leaves out; with a
    // repeated id the later entry wins.
    for (const CatalogItem& item : catalog)
        dealItems[item.ItemId] = item;
    deals = BuildDealList(catalog, inventory, serverTime);
    auto& resources = engine::Engine::Current().resources();
    const engine::Handle<ExchangeManager> self(this);
    for (const ExchangeOffer& deal : deals) {
        engine::Object* card = resources.Instantiate(kDealTemplate, dealsParent.Get());
        auto* view = card ? card->GetComponent<DealView>() : nullptr;
        // A template without the view would fail for each further card as well, so the loop ends
        // at the first. The deals vector stays complete even though cards are lacking.
        if (!view) {
            Log::Failure("The deal card template {} has no card", kDealTemplate);
            return;
        }
        // The button holds copies of id, price and rewards. A reference into deals would dangle,
        // since UpdateShop clears that vector.
        view->Setup(deal.name, PriceText(deal.price), LimitText(deal), deal.contents,
                    [self, id = deal.itemId, price = deal.price, rewards = deal.rewards] {
                        if (ExchangeManager* shop = self.Get())
                            shop->BuyPackage(id, kDealsCatalog, price, rewards);
                    });
    }
}

// Counterpart of ShowDeals for the packages. It needs no server time, and its cards show a picture
// where the deal cards show a limit.
void ExchangeManager::ShowPackages(std::uint64_t refresh, const std::vector<CatalogItem>& catalog,
                                   const std::vector<ItemInstance>& inventory) {
    if (refresh != refresh_)
        return;
    for (const CatalogItem& item : catalog)
        packageItems[item.ItemId] = item;
    packages = BuildPackageList(catalog, inventory);
    auto& resources = engine::Engine::Current().resources();
    const engine::Handle<ExchangeManager> self(this);
    for (const ExchangeOffer& package : packages) {
        engine::Object* card = resources.Instantiate(kPackageTemplate, packageParent.Get());
        auto* view = card ? card->GetComponent<PackageView>() : nullptr;
        if (!view) {
            Log::Failure("The package card template {} has no card", kPackageTemplate);
            return;
        }
        view->Setup(package.name, package.sprite, PriceText(package.price), package.contents,
                    [self, id = package.itemId, price = package.price, rewards = package.rewards] {
                        if (ExchangeManager* shop = self.Get())
                            shop->BuyPackage(id, kPackagesCatalog, price, rewards);
                    });
    }
}

// Counts to the end of the deal day the refresh read. One tick is a real second and a frame; the day's
// end refreshes the shop once, which brings the next day's deals and a new countdown.
engine::Routine ExchangeManager::Countdown(engine::UtcTime deadline) {
    // Keeps this routine to one refresh. It goes on ticking until the new server time stops it,
    // and without the flag each tick after midnight would call UpdateShop again. If the time can't
    // be read, it runs on without asking a second time.
    bool refreshed = false;
    while (true) {
        co_await engine::WaitForSecondsRealtime{1.0};
        co_await engine::EndOfFrame{};
        // The clock is advanced locally between refreshes, so the server is asked for the time
        // once per refresh and not every second.
        serverTime += std::chrono::seconds(1);
        remainTime = deadline - serverTime;
        engine::Write(remainTimeForDeals,
                      DealCountdownText(std::chrono::duration_cast<std::chrono::seconds>(remainTime)));
        // With serverTime at 23:59:58 the first tick leaves 1 second and the second leaves 0,
        // which starts the refresh. The comparison also takes negative values, so a deadline that
        // was stepped over still counts.
        if (remainTime <= engine::UtcTime::duration::zero() && !refreshed) {
            refreshed = true;
            UpdateShop();
        }
    }
}

void ExchangeManager::OpenBossTab() {
    if (engine::Toggle* tab = exchangeTab.Get())
        tab->SetIsOn(true);
}

// Boss keys and pick-axes are both sold on the gem exchange tab, so this switches the same toggle
// as OpenBossTab.
void ExchangeManager::OpenMineTab() {
    if (engine::Toggle* tab = exchangeTab.Get())
        tab->SetIsOn(true);
}

void ExchangeManager::OpenPackageTab() {
    if (engine::Toggle* tab = packageTab.Get())
        tab->SetIsOn(true);
}

void ExchangeManager::ClosePanel() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void ExchangeManager::OpenExchangeShop() {
    TownBuildingLockManager::OpenPanel(kSceneName);
}

// Works for a panel that is already there and for one that must be loaded first; in both cases the
// same function picks the tab.
void ExchangeManager::OpenAtTab(Tab tab) {
    // Looks the instance up when it runs instead of capturing it, because before loading there is
    // no controller to capture.
    const auto open = [tab] {
        ExchangeManager* shop = Instance();
        if (!shop)
            return;
        switch (tab) {
        case Tab::Boss:
            shop->OpenBossTab();
            break;
        case Tab::Mine:
            shop->OpenMineTab();
            break;
        case Tab::Package:
            shop->OpenPackageTab();
            break;
        }
    };
    if (Instance()) {
        open();
        return;
    }
    // Reached only when the panel has to be opened; switching the tab of an existing one plays no
    // click here. The tab choice is passed on as the loading service's callback.
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Open(kSceneName, open);
    else
        Log::Error("No loading service to open {}", kSceneName);
}

namespace {

// A tab: its toggle in the tab bar and the content it shows while on.
engine::Object& AddTab(engine::Object& bar, engine::ToggleGroup& group, engine::Object& panel,
                       const char* name, const char* label, bool on,
                       engine::Handle<engine::Toggle>* keep = nullptr) {
    engine::Toggle& toggle = engine::MakeToggle(bar, name + std::string("Tab"), label, on);
    toggle.SetGroup(&group);
    engine::Object& content = panel.AddChild(name);
    // The starting state is set by hand, because the listener that follows reacts only to later
    // changes.
    content.SetActive(on);
    engine::Handle<engine::Object> shown(&content);
    toggle.onValueChanged.AddPersistentListener([shown](bool isOn) {
        // Both the tab going on and the one going off can run this listener; only the one going on
        // plays the sound, so a switch is heard once.
        if (isOn)
            SoundManager::PlayEffect("Select");
        engine::Show(shown, isOn);
    });
    // Only tabs that are opened from code need their toggle kept: the gem exchange and the
    // packages.
    if (keep)
        *keep = &toggle;
    return content;
}

} // namespace

void ExchangeManager::BuildScene(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "Exchange");
    // The root stays inactive while the controller is added and its handles are filled, and is
    // activated at the very end. Start already uses the card parents and the advert tiles, so
    // activating earlier would have it work on empty handles.
    root.SetActive(false);
    auto& shop = root.AddComponent<ExchangeManager>();
    const auto bind = [&shop](auto action) { return engine::Wire(&shop, action); };

    engine::Object& bar = root.AddChild("Tabs");
    auto& group = bar.AddComponent<engine::ToggleGroup>();
    engine::Object& exchange =
        AddTab(bar, group, root, "GemExchange", "Gem exchange", true, &shop.exchangeTab);
    // The id is captured by value, so each button keeps its own offer and doesn't depend on the
    // loop variable.
    for (const std::string& id : ExchangeOffers()) {
        engine::Object& offer = exchange.AddChild(id);
        engine::MakeText(offer, "Price", fmt::format("{} GM", ChooseItemPrice(id)));
        engine::MakeButton(offer, "Button", id).onClick.AddPersistentListener([&shop, id] {
            shop.ExchangeGemsToOtherCurrency(id);
        });
    }
    engine::Object& food = exchange.AddChild("AdToFood");
    engine::MakeText(food, "Text", fmt::format("Watch an advert for {} food", kAdFood));
    engine::MakeButton(food, "Button", "Watch for food")
        .onClick.AddPersistentListener(bind(&ExchangeManager::WatchAdForFood));
    shop.adToFoodItem = &food;
    engine::Object& mine = exchange.AddChild("AdToMineTicket");
    engine::MakeText(mine, "Text", fmt::format("Watch an advert for {} pick-axe", kAdPickAxes));
    engine::MakeButton(mine, "Button", "Watch for a pick-axe")
        .onClick.AddPersistentListener(bind(&ExchangeManager::WatchAdForMine));
    shop.adToMineTicketItem = &mine;

    engine::Object& gems = AddTab(bar, group, root, "GemPacks", "Gem packs", false);
    // Label and purchase both go through GemPackOf with the same id, so the gems and price on the
    // button match those reported after buying.
    for (const std::string& id : GemPacks()) {
        const GemPack pack = GemPackOf(id);
        engine::MakeButton(gems, id, fmt::format("{} gems for {}$", pack.gems, pack.price))
            .onClick.AddPersistentListener([&shop, id] { shop.PurchaseGemRequest(id); });
    }

    engine::Object& dealTab = AddTab(bar, group, root, "Deals", "Daily deals", false);
    // Empty until the countdown's first tick, about a second after the server time has arrived.
    shop.remainTimeForDeals = &engine::MakeText(dealTab, "RemainTime", "");
    // The cards get a parent of their own because UpdateShop destroys all its children; placed
    // directly under the tab, they would take the countdown text with them.
    shop.dealsParent = &dealTab.AddChild("Cards");

    engine::Object& packageTab = AddTab(bar, group, root, "Packages", "Packages", false, &shop.packageTab);
    shop.packageParent = &packageTab.AddChild("Cards");

    engine::MakeButton(root, "CloseButton", "Close")
        .onClick.AddPersistentListener(bind(&ExchangeManager::ClosePanel));
    root.SetActive(true);
}

} // namespace game
