/*
 * Collects the town shop's stocks from the backend and creates a new shop object on each entry to
 * the town. Requests are asynchronous: their answers append to the member stocks first and then
 * run onDone, so a caller can read the stock from its callback. The callbacks hold a handle
 * instead of a bare pointer, and an answer that arrives after the manager is gone is dropped. The
 * price helpers at the end do not touch the stocks.
 */
#include "shops/TownShopManager.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/FirebaseHandler.h"
#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "platform/backend/BackendClient.h"
#include "protocol/TownShopPrices.h"
#include "shops/TownShop.h"

namespace game {

using engine::Log;
using platform::backend::BackendError;

namespace {

// Comma-separated parts, empty parts left out.
std::vector<std::string_view> SplitList(std::string_view text) {
    // The parts are views into text, so the string behind it must outlive them. For example,
    // "a,,b," gives "a" and "b".
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        if (!part.empty())
            parts.push_back(part);
        // Without a comma, substr has already taken the whole remainder as the last part.
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return parts;
}

// A linear search, because the table is a vector that keeps the listed order and has no index by
// key.
template <class V> bool Contains(const TownShopManager::Table<V>& table, const std::string& key) {
    for (const auto& [id, value] : table)
        if (id == key)
            return true;
    return false;
}

// The detailed text is preferred, and the plain message is used only when there are no details.
void LogReadFailure(const char* what, const BackendError& error) {
    const std::string details = error.DetailsText();
    Log::Error("{} could not be read: {}", what, details.empty() ? error.message : details);
}

} // namespace

void TownShopManager::Awake() {
    // A copy that loses the claim returns before subscribing, so it never reacts to scene changes.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirstIgnoreOthers, true))
        return;
    sceneToken = engine::Engine::Current().scenes().activeSceneChanged.Add(
        [this](const std::string& previous, const std::string& next) { OnEnteredTown(previous, next); });
    subscribed = true;
}

void TownShopManager::OnDestroy() {
    theShop = nullptr;
    // The flag is false for a copy that never subscribed, whose token must not be removed.
    if (subscribed)
        engine::Engine::Current().scenes().activeSceneChanged.Remove(sceneToken);
    subscribed = false;
    ReleaseInstance();
}

void TownShopManager::OnEnteredTown(const std::string&, const std::string& newScene) {
    // Every visit to the town gets a fresh shop built from the kept stocks.
    theShop = nullptr;
    // The previous shop has been let go before a new one is created, and entering any other scene
    // leaves theShop null.
    if (newScene == kTownScene)
        theShop = TownShop::Create(engine::Engine::Current().scenes().activeScene());
}

void TownShopManager::GetTownShopDatafromTitle(Action onDone) {
    auto* backend = PlayfabManager::Backend();
    // Without a backend nothing is requested and onDone does not run.
    if (!backend)
        return;
    engine::Handle<TownShopManager> self(this);
    backend->GetTitleData(
        {kEnjinTownShopKey, kSkinTownShopKey, kBossTownShopKey},
        [self, onDone](const platform::backend::TitleData& data) {
            TownShopManager* manager = self.Get();
            if (!manager)
                return;
            manager->ReadTitleData(data);
            if (onDone)
                onDone();
        },
        [](const BackendError& error) { LogReadFailure("The town shop's title data", error); });
}

// Each key is handled on its own: a missing one leaves its stock as it was, and an unreadable
// limited list does not stop the boss list from being read. Duplicates are checked against the
// member stocks, so items kept from an earlier read are also skipped, and the first listing wins.
void TownShopManager::ReadTitleData(const platform::backend::TitleData& data) {
    if (const std::string* enjin = platform::backend::FindValue(data, kEnjinTownShopKey)) {
        auto items = engine::JsonHelper::FromJson<ShopItem>(*enjin);
        if (!items) {
            Log::Failure("{} is not a list of shop items ({}); the limited items stay empty",
                         kEnjinTownShopKey, items.error());
        } else {
            for (ShopItem& item : *items) {
                if (item.itemId.empty() || Contains(EnjinShopStock, item.itemId)) {
                    Log::Warning("{}: the item \"{}\" is left out (no id, or listed twice)",
                                 kEnjinTownShopKey, item.itemId);
                    continue;
                }
                // The pair builds its key before its value, so itemId is copied before item is
                // moved from.
                EnjinShopStock.emplace_back(item.itemId, std::move(item));
            }
        }
    }
    // The skin shop keeps a stock of its own; this list is only split.
    if (const std::string* skins = platform::backend::FindValue(data, kSkinTownShopKey))
        (void)SplitList(*skins);
    if (const std::string* boss = platform::backend::FindValue(data, kBossTownShopKey)) {
        for (std::string_view entry : SplitList(*boss)) {
            // "Item:BT150" splits at index 4 into the id "Item" and the price "BT150". Without a
            // colon the whole entry becomes the id and the price stays empty.
            const auto colon = entry.find(':');
            const std::string id(entry.substr(0, colon));
            const std::string_view price =
                colon == std::string_view::npos ? std::string_view() : entry.substr(colon + 1);
            // The split result serves only as a format check here; the stock keeps the price as
            // text.
            if (id.empty() || !SplitBossPrice(price) || Contains(BossShopStock, id)) {
                Log::Warning("{}: the entry \"{}\" is left out (expected a new id:price such as Item:BT150)",
                             kBossTownShopKey, entry);
                continue;
            }
            // Both parts are stored as strings of their own, since the views point into the title
            // data passed to this call.
            BossShopStock.emplace_back(id, std::string(price));
        }
    }
}

void TownShopManager::GetShopItemsFromStore(Action onDone) {
    ReadStore(kWeaponsCatalog, &TownShopManager::ShopStock, std::move(onDone), false);
}

void TownShopManager::GetRingShopItemsFromStore(Action onDone) {
    ReadStore(kRingsCatalog, &TownShopManager::ringShopStock, std::move(onDone), true);
}

void TownShopManager::GetNecklaceShopItemsFromStore(Action onDone) {
    ReadStore(kNecklacesCatalog, &TownShopManager::necklaceShopStock, std::move(onDone), false);
}

// The member pointer selects which stock to fill, so one function serves all three catalogues. The
// catalog pointer is kept for the error callback and must outlive the request, as the class
// constants do.
void TownShopManager::ReadStore(const char* catalog, StoreItems TownShopManager::*stock, Action onDone,
                                bool logRings) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    engine::Handle<TownShopManager> self(this);
    backend->GetStoreItems(
        catalog, kStoreId,
        [self, stock, onDone, logRings](const platform::backend::GetStoreItemsResult& result) {
            TownShopManager* manager = self.Get();
            if (!manager)
                return;
            StoreItems& items = manager->*stock;
            // Items are appended without a duplicate check, so reading the same catalogue twice
            // would list its items twice.
            items.insert(items.end(), result.Store.begin(), result.Store.end());
            if (logRings)
                Log::Message("{}", kGotRingsLog);
            if (onDone)
                onDone();
        },
        [catalog](const BackendError& error) {
            const std::string what = std::string("The town shop's ") + catalog;
            LogReadFailure(what.c_str(), error);
        });
}

std::optional<std::pair<std::string, std::int32_t>>
TownShopManager::SplitBossPrice(std::string_view priceText) {
    // ReadTitleData applies this same check before storing an entry, so a price text it put in
    // BossShopStock can be split again later.
    return protocol::shopprices::SplitBossPrice(priceText);
}

std::int32_t TownShopManager::LimitedItemPrice(std::int32_t basePrice,
                                               std::optional<std::int32_t> currentHalving,
                                               float nftDiscount) {
    // GetLimitedItemPrice always passes a halving step here, because it handles an item without a
    // drop document itself.
    return protocol::shopprices::LimitedItemPrice(basePrice, currentHalving, nftDiscount);
}

std::int32_t TownShopManager::GetLimitedItemPrice(std::int32_t basePrice, const std::string& itemId) {
    const FirebaseHandler* documents = FirebaseHandler::Instance();
    const auto drop = documents ? documents->GetDropItemData(itemId) : std::nullopt;
    // With no document handler or no drop document the base price is returned as it is, without
    // the VIP discount.
    if (!drop)
        return basePrice;
    // A drop document without the "currentHalving" field counts as step 0, and the discount is
    // still passed on.
    return LimitedItemPrice(basePrice, drop->GetInt("currentHalving").value_or(0),
                            Profile::GetCurrentVip().nftDiscount);
}

TownShopManager& TownShopManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("TownShopManager");
    return root.AddComponent<TownShopManager>();
}

} // namespace game
