/*
 * Runs the packages offered to the player, from reading them to paying for them. Start reads the
 * catalogue first, which ReadCatalog turns into a table of entries by item id, and then the
 * player's own list of packages; SetupView passes that list to packagesView together with
 * callbacks that look up, buy, remove and count. BuyPackage sends the payment through IAPManager.
 * A completed purchase and UpdatePackage both end in ReadCurrentPackages, so the backend's list
 * replaces the local one after each.
 */
#include "shops/PackagesController.h"

#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/PopupHandler.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "platform/backend/BackendClient.h"
#include "shops/IAPManager.h"

#include <algorithm>

namespace game {

using engine::Log;

// Built on the first call and shared from then on, so the returned reference may be kept.
const std::vector<std::string>& PackagesController::PackageNames() {
    static const std::vector<std::string> names{
        "knight.deal", "resource.1",  "noble.deal",  "resource.2",  "hero.deal1", "hero.deal2",
        "hero.deal3",  "hero.deal4",  "hero.deal6",  "hero.deal8",  "hero.deal9", "hero.deal10",
        "hero.deal11", "hero.deal12", "hero.deal13", "hero.deal14", "hero.deal16"};
    return names;
}

// The pointer leads into catalogItems, so it must not be kept beyond the next replacement of the
// table. Null means that the catalogue has no such deal.
const HotDealEntry* PackagesData::GetCatalogItemById(const std::string& itemId) const {
    const auto found = catalogItems.find(itemId);
    return found == catalogItems.end() ? nullptr : &found->second;
}

// Takes out the first equal entry and does nothing if there is none. Only the local list changes;
// the next successful ReadCurrentPackages puts the backend's list in its place.
void PackagesData::RemovePackage(const PackageInfo& info) {
    const auto found = std::find(packageInfos.begin(), packageInfos.end(), info);
    if (found != packageInfos.end())
        packageInfos.erase(found);
}

void PackagesController::UpdatePackage(const std::string& packageName) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to unlock the package {}", packageName);
        return;
    }
    playfab->ExecuteCloudFunction(kUnlockPackage, packageName, [](const engine::Json& result) {
        // A refusal is shown by the reader; the list is read again either way.
        (void)PlayfabManager::ReadResponse(result);
        // The controller is looked up when the reply arrives, since the one that was there at the
        // request may be gone by then.
        if (PackagesController* controller = Instance())
            controller->ReadCurrentPackages();
    });
}

void PackagesController::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, false);
}

// The packages are read from the catalogue's success callback because the view looks up each
// package's entry in that table. If the catalogue cannot be read, the packages are not requested
// here either.
void PackagesController::Start() {
    engine::Handle<PackagesController> self(this);
    ReadCatalogUpdate([self] {
        if (PackagesController* controller = self.Get())
            controller->ReadCurrentPackages();
    });
}

void PackagesController::OnDestroy() {
    ReleaseInstance();
}

// Builds the table of deals without touching the controller. Items with no bundle or no custom
// data are passed over silently, and custom data that does not read costs only its own item, not
// the whole table.
std::map<std::string, HotDealEntry>
PackagesController::ReadCatalog(const std::vector<platform::backend::CatalogItem>& items) {
    const auto& localization = engine::Engine::Current().localization();
    // May be null: the rewards then get empty picture names, and currencies go by their code
    // instead of their display name.
    const GameManager* game = GameManager::Instance();
    std::map<std::string, HotDealEntry> table;
    for (const auto& item : items) {
        if (!item.Bundle || item.CustomData.empty())
            continue;
        auto data = engine::ReadRecord<HotDealData>(std::string_view(item.CustomData));
        if (!data) {
            Log::Error("The hot deal {} has custom data that does not read: {}", item.ItemId, data.error());
            continue;
        }
        HotDealEntry entry;
        entry.name = localization.Translate(item.DisplayName);
        entry.description = localization.Translate(item.Description);
        // An entry holds one price whatever its currency, so with several currencies the last one
        // visited stays.
        for (const auto& [code, price] : item.VirtualCurrencyPrices)
            entry.price = static_cast<std::int32_t>(price);
        entry.value = data->value;
        for (const HotDealItem& granted : data->items) {
            // Items of the internal catalogue are left out of the rewards, so the player is not
            // shown them.
            if (granted.CatalogVersion == kInternalCatalog)
                continue;
            // Looks for a picture in three steps, each tried only if the one before found nothing:
            // the icon of the item's id, the game sprite of that id, then the sprite named by the
            // item's database record. If all fail, the reward is kept with an empty picture name.
            std::optional<AssetsManager::Sprite> picture;
            if (game) {
                picture = game->assetsManager.GetIcon(granted.ItemId);
                if (!picture)
                    picture = game->assetsManager.GetGameSprite(granted.ItemId);
                if (!picture)
                    if (const auto record = PlayerInventory::GetItemDataBase(granted.ItemId))
                        picture = game->assetsManager.GetGameSprite(record->itemSprite);
            }
            // Each granted item counts as one, so an id listed twice gives two rewards. The last
            // argument is true for items and false for the currencies below.
            entry.rewards.push_back(
                RewardModel{picture.value_or(""), localization.Translate(granted.ItemId), 1, true});
        }
        // The bundled currencies follow the items as rewards with their own amounts. A code that
        // the game's currency list does not know is shown as it stands.
        for (const auto& [code, amount] : item.Bundle->BundledVirtualCurrencies) {
            std::string name = code;
            if (game)
                for (const auto& currency : game->VirtualCurrencies())
                    if (currency.code == code)
                        name = currency.displayName;
            const auto icon = game ? game->assetsManager.GetIcon(code) : std::nullopt;
            entry.rewards.push_back(RewardModel{icon.value_or(""), name, amount, false});
        }
        // Of two items with one id the first stays, as the card table keeps one card per name.
        table.emplace(item.ItemId, std::move(entry));
    }
    return table;
}

// onSucces runs only once the new table is in place. With no backend, a failed read or a
// controller that has gone, it does not run, so nothing that must happen in any case belongs in
// it.
void PackagesController::ReadCatalogUpdate(std::function<void()> onSucces) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    engine::Handle<PackagesController> self(this);
    backend->GetCatalogItems(
        kCatalog,
        [self, onSucces = std::move(onSucces)](const std::vector<platform::backend::CatalogItem>& items) {
            PackagesController* controller = self.Get();
            if (!controller)
                return;
            controller->packagesData.SetCatalogItems(ReadCatalog(items));
            if (onSucces)
                onSucces();
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("The catalogue {} could not be read: {}", kCatalog, error.message);
        });
}

// Replaces the local list with the player's stored one and sets up the view again. A failed
// request or unreadable text leaves both the list and the view as they were.
void PackagesController::ReadCurrentPackages() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    engine::Handle<PackagesController> self(this);
    backend->GetUserReadOnlyData(
        {kCurrentPackagesKey},
        [self](const platform::backend::UserData& data) {
            PackagesController* controller = self.Get();
            if (!controller)
                return;
            // Stays empty when the player's data has no such key. That counts as having no
            // packages, and the view is set up with an empty list.
            std::vector<PackageInfo> infos;
            if (const std::string* text = platform::backend::FindValue(data, kCurrentPackagesKey)) {
                auto read = engine::JsonHelper::FromJson<PackageInfo>(*text);
                if (!read) {
                    Log::Failure("{} is not a list of packages ({}); the packages stay as they were",
                                 kCurrentPackagesKey, read.error());
                    return;
                }
                infos = std::move(read).value();
            }
            // The list has to be stored first, because SetupView takes it from packagesData.
            controller->packagesData.SetPackageInfos(std::move(infos));
            controller->SetupView();
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("{}{}", CharactersDataManager::kCouldNotLoad, error.message);
        });
}

// The view gets callbacks for everything but the list itself, so a lookup or a count sees
// packagesData as it is at that moment. Each goes through the handle: once the controller is gone,
// the lookup gives null, the count 0, and buying or removing does nothing.
void PackagesController::SetupView() {
    engine::Handle<PackagesController> self(this);
    packagesView.Setup(
        packagesData.GetPackageInfos(),
        [self](const std::string& id) -> const HotDealEntry* {
            const PackagesController* controller = self.Get();
            return controller ? controller->packagesData.GetCatalogItemById(id) : nullptr;
        },
        [self](const PackageInfo& info) {
            if (PackagesController* controller = self.Get())
                controller->BuyPackage(info);
        },
        [self](const PackageInfo& info) {
            if (PackagesController* controller = self.Get())
                controller->RemovePackage(info);
        },
        [self]() -> std::size_t {
            const PackagesController* controller = self.Get();
            return controller ? controller->packagesData.GetPackageInfos().size() : 0;
        });
}

namespace {

// The heroes a package may hold arrive with the backend's own delay; they are read again a little later.
engine::Routine ReloadHeroesLater() {
    co_await engine::WaitForSecondsRealtime{PackagesController::kHeroesReloadDelay};
    CharactersDataManager::UpdatePlayerCharacters("", [] {
        auto& loaded = CharactersDataManager::OnCharactersDataLoaded();
        if (!loaded.Empty())
            loaded.Raise();
    });
}

} // namespace

// The loading overlay raised here comes down in onSuccess or in ShowPurchaseFailure, so every way
// out of a purchase has to reach one of the two.
void PackagesController::BuyPackage(const PackageInfo& packageInfo) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Buy", false);
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (playfab)
        playfab->DisplayLoading(true);
    IAPManager* store = IAPManager::Instance();
    // A copy, because the store may answer long after packageInfo and the list it came from have
    // been replaced.
    const std::string name = packageInfo.packageName;
    // Captures only the name and looks up the rest when it runs, since the player may have left
    // the town while the store was busy. Reporting the sale and opening the rewards therefore do
    // not depend on the controller.
    auto onSuccess = [name] {
        PlayfabManager* playfab = PlayfabManager::Instance();
        PackagesController* controller = Instance();
        const HotDealEntry* entry = controller ? controller->packagesData.GetCatalogItemById(name) : nullptr;
        // If the entry can no longer be found, the sale is still reported, with a price of 1 and
        // so a revenue of 0.85.
        const std::int32_t price = entry ? entry->price : 1;
        IAPManager::ReportRealMoneyPurchase(price, name, kCatalog, "Packages");
        // The queue gets its own copies of the rewards and does not depend on the table
        // afterwards. Without an entry it is empty and is opened all the same.
        auto rewards = std::make_shared<RewardQueue>();
        if (entry)
            rewards->assign(entry->rewards.begin(), entry->rewards.end());
        if (playfab) {
            playfab->UpdatePlayerInventory({}, {}, true);
            // The request layer lives for the whole run, so the reload outlives the town.
            playfab->StartRoutine(ReloadHeroesLater());
            playfab->DisplayLoading(false);
        }
        // The bought package is not struck from the list here; the backend's answer decides which
        // packages remain.
        if (controller)
            controller->ReadCurrentPackages();
        RewardController::OpenWith(std::move(rewards));
    };
    // The flags true and false choose the kGrantExtraJsonItems grant. This branch covers only a
    // missing manager or a store not yet initialised, with the text "Purchase Failed: IAP Service
    // is not initialized!"; a pending or failed purchase reaches ShowPurchaseFailure through the
    // fail action, so each failure is shown once.
    if (!store || !store->BuyGooglePlayProduct(name, kCatalog, true, false, std::move(onSuccess),
                                               &IAPManager::ShowPurchaseFailure))
        IAPManager::ShowPurchaseFailure(IAPManager::kNotInitialized);
}

// Creates the parts of one card with empty texts and no click listeners; the values and actions of
// a package are not known here.
void PackagesController::BuildCard(engine::Object& root) {
    auto& card = root.AddComponent<HotDealPackageView>();
    card.bundleName = &engine::MakeText(root, "BundleName", "");
    card.bundleDesc = &engine::MakeText(root, "BundleDesc", "");
    card.packagePrice = &engine::MakeText(root, "PackagePrice", "");
    card.packageValue = &engine::MakeText(root, "PackageValue", "");
    card.expiryDate = &engine::MakeText(root, "ExpiryDate", "");
    card.bundleButton = &engine::MakeButton(root, "BundleButton", "Buy");
    card.closeButton = &engine::MakeButton(root, "CloseButton", "Close");
}

// Sets up the controller with its opening button and its panel, both inactive at first. The cards
// are not made here: they need the data that Start requests.
PackagesController& PackagesController::Build(engine::Object& parent) {
    engine::Object& root = parent.AddChild("PackagesController");
    auto& controller = root.AddComponent<PackagesController>();
    PackagesView& view = controller.packagesView;

    engine::Button& open = engine::MakeButton(root, "HotDealsButton", "Hot Deals");
    view.openPackageButton = &open.gameObject();
    // A child of the button, so the count is hidden and shown along with it.
    view.currentActivePackages = &engine::MakeText(open.gameObject(), "Count", "0");
    open.gameObject().SetActive(false);

    engine::Object& panel = engine::MakePanel(root, "PackagesPanel");
    view.packagesPanel = &panel;
    view.packagesParent = &panel.AddChild("Cards");
    engine::Handle<PackagesController> self(&controller);
    // Turns a method of the controller into a click listener that goes through the handle, so a
    // click that comes after the controller's end does nothing.
    const auto bind = [self](void (PackagesController::*action)()) {
        return [self, action] {
            if (PackagesController* live = self.Get())
                (live->*action)();
        };
    };
    open.onClick.AddPersistentListener(bind(&PackagesController::OpenPanel));
    engine::MakeButton(panel, "ArrowLeft", "<")
        .onClick.AddPersistentListener(bind(&PackagesController::ArrowLeft));
    engine::MakeButton(panel, "ArrowRight", ">")
        .onClick.AddPersistentListener(bind(&PackagesController::ArrowRight));
    panel.SetActive(false);
    return controller;
}

} // namespace game
