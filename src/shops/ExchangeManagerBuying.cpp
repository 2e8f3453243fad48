/*
 * Carries out the exchange shop's purchases and advert rewards, each as a chain of asynchronous
 * calls started by a button. A gem exchange goes from confirmation through the catalogue to the
 * purchase, gem packs and packages go to the store service, and a watched advert ends in a cloud
 * script that makes the grant. The panel may close before an answer comes, so callbacks that need
 * it hold a handle and look it up again before touching it. Where the loading display is raised
 * here, success and failure branches both have to lower it.
 */
#include "shops/ExchangeManager.h"

#include "backend/PlayfabManager.h"
#include "core/PopupHandler.h"
#include "core/RewardedAdsHandler.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "missions/DailyMissionMaster.h"
#include "missions/RewardController.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "shops/IAPManager.h"
#include "world/CampaignManager.h"

#include <algorithm>
#include <memory>

namespace game {

using engine::Log;
using platform::backend::BackendError;
using platform::backend::CatalogItem;

namespace {

// Looks the manager up at each call, so a late callback needs no stored pointer; without a manager
// nothing happens.
void ShowLoading(bool active) {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->DisplayLoading(active);
}

void RefreshInventory() {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdatePlayerInventory({}, {}, true);
}

// Wraps one reward in a queue of one, because RewardController takes a shared queue even for a
// single entry.
void ShowOneReward(const std::string& icon, const std::string& name, std::int32_t amount) {
    RewardController::Open(
        std::make_shared<RewardQueue>(RewardQueue{{ExchangeManager::IconOf(icon), name, amount, false}}));
}

// Reads an advert grant's answer: the reply, or none after a refusal (its message is shown) or a reply
// that does not read (logged).
std::optional<protocol::ResponseBody> ReadGrant(const std::string& script, const engine::Json& result) {
    auto body = PlayfabManager::ReadResponse(result);
    if (!body)
        Log::Error("{} granted nothing", script);
    return body;
}

} // namespace

// ---- The gem exchange ----

void ExchangeManager::ExchangeGemsToOtherCurrency(const std::string& itemId) {
    // Without a pop-up there is no confirmation, and an unconfirmed exchange must not spend gems,
    // so the request ends here.
    PopupHandler* popup = PopupHandler::Instance();
    if (!popup) {
        Log::Failure("No pop-up to confirm the exchange of {}", itemId);
        return;
    }
    // The pop-up and the catalogue read can both outlast the panel. If it is gone when the
    // catalogue arrives, BuyExchangeItem is not called and no gems are spent.
    const engine::Handle<ExchangeManager> self(this);
    popup->DisplayPopup(
        ConfirmExchangeText(itemId),
        [self, itemId] {
            SoundManager::PlayEffect("Buy");
            auto* backend = PlayfabManager::Backend();
            if (!backend)
                return;
            backend->GetCatalogItems(
                kExchangeCatalog,
                [self, itemId](const std::vector<CatalogItem>& catalog) {
                    if (ExchangeManager* shop = self.Get())
                        shop->BuyExchangeItem(itemId, catalog);
                },
                [](const BackendError& error) {
                    Log::Error("The catalogue {} could not be read: {}", kExchangeCatalog, error.message);
                });
        },
        true);
}

// Second half of the gem exchange, run once the catalogue has arrived. It settles what the reward
// pop-up will show before buying, so an item whose contents can't be shown is refused before any
// gems are spent.
void ExchangeManager::BuyExchangeItem(const std::string& itemId, const std::vector<CatalogItem>& catalog) {
    const auto item = std::find_if(catalog.begin(), catalog.end(),
                                   [&](const CatalogItem& entry) { return entry.ItemId == itemId; });
    if (item == catalog.end() || !item->Bundle) {
        // Nothing to show the player as the price of: nothing is bought.
        Log::Error("The exchange {} is not in the catalogue {} as a bundle; nothing is bought", itemId,
                   kExchangeCatalog);
        PlayfabManager::ShowPopup(kNotSold);
        return;
    }
    // Built from the catalogue's bundle and not from the purchase's answer, whose instances are
    // only counted for the log. A bundle holding FD 10 gives one entry with amount 10. The queue
    // is shared because the callback needs it after the catalogue reference is gone.
    auto rewards = std::make_shared<RewardQueue>();
    for (const auto& [code, amount] : item->Bundle->BundledVirtualCurrencies)
        rewards->push_back({IconOf(code), CurrencyName(code), amount, false});
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // Uses the same function as the price on the tab's button, so the amount sent is the one the
    // player saw there. The catalogue item's own prices are not consulted.
    const std::int32_t price = ChooseItemPrice(itemId);
    ShowLoading(true);
    // Neither callback captures the shop, so the result, the inventory refresh and the reward
    // pop-up still come when the panel closes during the purchase.
    backend->PurchaseItem(
        kExchangeCatalog, itemId, "GM", price, kExchangeStore,
        [rewards, price, itemId](const std::vector<platform::backend::ItemInstance>& granted) {
            ShowLoading(false);
            Log::Message("Purchased {}: {} item instances granted", itemId, granted.size());
            RefreshInventory();
            if (auto* analytics = platform::analytics::CurrentAnalytics())
                analytics->TrackResource({platform::analytics::ResourceFlow::Source, "GM", 20,
                                          "Exchange Shop", std::to_string(price)});
            RewardController::Open(rewards);
        },
        [](const BackendError& error) {
            ShowLoading(false);
            PlayfabManager::ShowPopup(IAPManager::kPurchaseFailed + error.message);
            Log::Message("Purchase Failed{}", error.message);
        });
}

// ---- Real money ----

void ExchangeManager::PurchaseGemRequest(const std::string& id) {
    SoundManager::PlayEffect("Buy");
    // Resolved before the store is asked and copied into the callback, so the reported price and
    // the gems in the pop-up come from the same pack entry.
    const GemPack pack = GemPackOf(id);
    IAPManager* store = IAPManager::Instance();
    if (!store) {
        Log::Error("{}", IAPManager::kNotInitialized);
        return;
    }
    // A declined pack shows nothing: the store has said so itself.
    store->BuyGooglePlayProduct(id, kGemPackCatalog, false, false, [id, pack] {
        IAPManager::ReportRealMoneyPurchase(pack.price, id, kGemPackItemType, kCartType, kGemPackBusinessId,
                                            true);
        ShowOneReward("GM", "GM", pack.gems);
    });
}

// Serves the cards of both lists; the catalogue name tells them apart, both for the store and in
// the purchase report.
void ExchangeManager::BuyPackage(const std::string& itemId, const std::string& catalogVersion,
                                 std::int32_t price, std::vector<RewardModel> rewards) {
    SoundManager::PlayEffect("Buy");
    IAPManager* store = IAPManager::Instance();
    if (!store) {
        Log::Error("{}", IAPManager::kNotInitialized);
        return;
    }
    // Only the list refresh depends on the panel. The report, the inventory refresh and the
    // rewards go ahead when the handle comes back empty.
    const engine::Handle<ExchangeManager> self(this);
    store->BuyGooglePlayProduct(
        itemId, catalogVersion, false, false,
        [self, itemId, catalogVersion, price, rewards] {
            IAPManager::ReportRealMoneyPurchase(price, itemId, catalogVersion, kCartType);
            // UpdateShop destroys the cards, including the one whose button began this purchase.
            // Everything used after it is therefore a copy held by this callback, not something
            // read from the card.
            if (ExchangeManager* shop = self.Get())
                shop->UpdateShop();
            ShowLoading(false);
            RefreshInventory();
            RewardController::Open(std::make_shared<RewardQueue>(rewards.begin(), rewards.end()));
        },
        [self](const std::string& reason) {
            if (ExchangeManager* shop = self.Get())
                shop->UpdateShop();
            IAPManager::ShowPurchaseFailure(reason);
        });
}

// ---- The advert offers ----

void ExchangeManager::CheckIfAdIsReady() {
    // Without a daily mission master both tiles show. The two offers are tracked separately: a
    // flag for the food, a state value for the pick-axe, so using one leaves the other available.
    const DailyMissionMaster* daily = DailyMissionMaster::Instance();
    engine::Show(adToFoodItem, !daily || !daily->AdWatchedAlready);
    engine::Show(adToMineTicketItem, !daily || daily->mineAdAvailability != DailyMissionMaster::kCompleted);
}

void ExchangeManager::WatchAdForFood() {
    SoundManager::PlayEffect("Click");
    const engine::Handle<ExchangeManager> self(this);
    RewardedAdsHandler::ShowAd(
        [self](const platform::ads::AdPlacement& placement, const platform::ads::AdInfo& info) {
            // A closed panel doesn't cost the player the reward: the grant runs with an empty
            // handle and merely has no tile to hide.
            if (ExchangeManager* shop = self.Get())
                shop->HandleShowResultForFood(placement, info);
            else
                GrantFood({});
        },
        &ExchangeManager::AdFailedLoad);
    // Raised once ShowAd has returned, independently of the advert's result, so the campaign task
    // doesn't wait for the food to be granted.
    CampaignManager::RaiseTaskEnded("Exchange", "UseDragon");
}

void ExchangeManager::WatchAdForMine() {
    SoundManager::PlayEffect("Click");
    const engine::Handle<ExchangeManager> self(this);
    RewardedAdsHandler::ShowAd(
        [self](const platform::ads::AdPlacement& placement, const platform::ads::AdInfo& info) {
            if (ExchangeManager* shop = self.Get())
                shop->HandleShowResultForMine(placement, info);
            else
                GrantPickAxe({});
        },
        &ExchangeManager::AdFailedLoad);
}

void ExchangeManager::HandleShowResultForFood(const platform::ads::AdPlacement&,
                                              const platform::ads::AdInfo&) {
    GrantFood(engine::Handle<ExchangeManager>(this));
}

// Asks the cloud script for the food and changes local state only after a readable, accepted
// answer. It is static so that it can run without a panel; the handle serves only to hide the
// tile.
void ExchangeManager::GrantFood(engine::Handle<ExchangeManager> self) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to grant the food of the advert");
        return;
    }
    playfab->DisplayLoading(true);
    Log::Message("Getting Food for Ad Reward...");
    playfab->ExecuteCloudScript(
        kFoodScript, std::nullopt,
        [self](const engine::Json& result) {
            ShowLoading(false);
            if (!ReadGrant(kFoodScript, result))
                return; // the tile stays, the day's flag and the mission as they were
            Log::Message("Food gained, ad complete.");
            RefreshInventory();
            if (DailyMissionMaster* daily = DailyMissionMaster::Instance()) {
                // CheckIfAdIsReady reads this flag, so the tile stays hidden when the shop is next
                // started while the flag holds.
                daily->AdWatchedAlready = true;
                // Only a mission in progress moves on to claimable; in any other state it is left
                // alone and no notification appears.
                if (daily->Slot(kFoodMission) == DailyMissionMaster::kInProgress) {
                    daily->MissionReadyToClaim(kFoodMission);
                    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
                        effects->ShowMissionCompleteNotification();
                }
            }
            // The pop-up shows the constant amount, not one read from the script's answer, so
            // kAdFood has to agree with what the script grants.
            ShowOneReward("FD", "Food", kAdFood);
            if (ExchangeManager* shop = self.Get())
                engine::Show(shop->adToFoodItem, false);
        },
        [] { ShowLoading(false); },
        [] {
            ShowLoading(false);
            Log::Error("{} answered without a result; no food was granted", kFoodScript);
        });
}

void ExchangeManager::HandleShowResultForMine(const platform::ads::AdPlacement&,
                                              const platform::ads::AdInfo&) {
    GrantPickAxe(engine::Handle<ExchangeManager>(this));
}

// Follows the same path as GrantFood but hides its tile at the start, which also keeps the button
// from being pressed again while the request runs.
void ExchangeManager::GrantPickAxe(engine::Handle<ExchangeManager> self) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to grant the pick-axe of the advert");
        return;
    }
    playfab->DisplayLoading(true);
    // Hidden before the grant: a failed grant is not offered again until the shop starts again.
    if (ExchangeManager* shop = self.Get())
        engine::Show(shop->adToMineTicketItem, false);
    playfab->ExecuteCloudScript(
        kMineScript, std::nullopt,
        [self](const engine::Json& result) {
            ShowLoading(false);
            if (!ReadGrant(kMineScript, result))
                return;
            RefreshInventory();
            if (DailyMissionMaster* daily = DailyMissionMaster::Instance()) {
                daily->MineADWatched();
                // This is the value CheckIfAdIsReady compares against, so it is set only after the
                // grant has succeeded.
                daily->mineAdAvailability = DailyMissionMaster::kCompleted;
            }
            if (ExchangeManager* shop = self.Get())
                engine::Show(shop->adToMineTicketItem, false);
            ShowOneReward("PickAxe", "PickAxe", kAdPickAxes);
        },
        [] { ShowLoading(false); },
        [] {
            ShowLoading(false);
            Log::Error("{} answered without a result; no pick-axe was granted", kMineScript);
        });
}

// Static and without a handle, so a failed advert is reported even when the panel has closed.
// Nothing is granted and both tiles stay as they were.
void ExchangeManager::AdFailedLoad(const platform::ads::AdError&, const platform::ads::AdInfo&) {
    PlayfabManager::ShowPopup(kAdFailed);
    Log::Error("{}", kAdFailedLog);
}

} // namespace game
