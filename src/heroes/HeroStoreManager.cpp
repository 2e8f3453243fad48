/*
 * Runs the hero panel: it shows the selected hero's stats and gear, and offers either to buy the
 * hero or to upgrade it. The state is the selected hero, the item category and the two store items
 * that Redraw looks up for that hero. Selections change this state and redraw. Purchases and
 * upgrades put up the loading overlay, send a request, and redraw from its callback. Currency and
 * inventory updates refresh the panel as well, through listeners held from Awake to OnDestroy.
 */
#include "heroes/HeroStoreManager.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "battle/GameController.h"
#include "core/LoadingManager.h"
#include "core/SceneReferenceHandler.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/CharactersInventory.h"
#include "heroes/HeroViewHandler.h"
#include "heroes/InventoryViewHandler.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"
#include "platform/analytics/AnalyticsClient.h"
#include "shops/PackagesController.h"
#include "world/CampaignManager.h"

#include <cstdint>
#include <utility>

namespace game {

namespace {

using engine::Log;
using protocol::HeroClass;

std::string HeroName(HeroClass hero) {
    return std::string(ItemEnumNames::Name(hero));
}

void DisplayLoading(bool active) {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->DisplayLoading(active);
}

// The item's price in currency; 0 when it lists none.
std::int64_t Price(const platform::backend::CatalogItem& item, const char* currency) {
    // Takes the first entry with this code. The result is 64-bit, which leaves room to multiply it
    // by a level.
    for (const auto& [code, amount] : item.VirtualCurrencyPrices)
        if (code == currency)
            return amount;
    return 0;
}

// Empty text means there is no such store item, while "0" means the item exists but lists no price
// in this currency.
std::string PriceText(const std::optional<platform::backend::CatalogItem>& item, const char* currency) {
    return item ? std::to_string(Price(*item, currency)) : std::string();
}

void SetInteractable(const engine::Handle<engine::Button>& button, bool interactable) {
    if (engine::Button* widget = button.Get())
        widget->interactable = interactable;
}

void Track(const std::string& token, std::map<std::string, std::string> parameters) {
    if (auto* analytics = platform::analytics::CurrentAnalytics()) {
        // The emplace keeps a "playerid" the caller has already put in; otherwise the profile's id
        // is added, or an empty one when the profile has none.
        parameters.emplace("playerid", Profile::GetProfileData().playerId.value_or(""));
        analytics->TrackEvent(token, parameters);
    }
}

} // namespace

// Maps a hero to the package that AfterPurchase updates once the hero is bought. Heroes not listed
// here are bought without touching a package.
const std::map<HeroClass, std::string>& HeroStoreManager::heroPackages() {
    static const std::map<HeroClass, std::string> packages{
        {HeroClass::ElfArcher, "hero.deal1"}, {HeroClass::Wukong, "hero.deal2"},
        {HeroClass::Arcanist, "hero.deal3"},  {HeroClass::Assassin, "hero.deal4"},
        {HeroClass::Livia, "hero.deal6"},     {HeroClass::Priest, "hero.deal8"},
        {HeroClass::Samurai, "hero.deal9"},   {HeroClass::Damaratus, "hero.deal10"},
        {HeroClass::Witch, "hero.deal11"},    {HeroClass::Mage, "hero.deal12"},
        {HeroClass::Raider, "hero.deal13"},   {HeroClass::Thief, "hero.deal14"},
        {HeroClass::Ninja, "hero.deal16"}};
    return packages;
}

void HeroStoreManager::Awake() {
    // A duplicate panel leaves before subscribing. Its listening flag then stays unset, which is
    // how OnDestroy knows there are no tokens to give back.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, false))
        return;
    // Balances and items arrive after a buy or an upgrade (and after a late inventory read): the panel
    // follows them without waiting for a redraw of its own.
    currencyToken = Profile::SubscribeToCurrenyUpdate([self = engine::Handle<HeroStoreManager>(this)] {
        if (HeroStoreManager* panel = self.Get())
            panel->UpdatePurchaseOptions();
    });
    itemsToken = PlayerInventory::AddOnItemsUpdate([self = engine::Handle<HeroStoreManager>(this)] {
        // Calls Redraw and not UpdateStorePanel, because the latter also takes down the loading
        // overlay, which may belong to a request still running. Updates before Start are skipped,
        // as Start draws the panel itself.
        if (HeroStoreManager* panel = self.Get(); panel && panel->started())
            panel->Redraw();
    });
    listening = true;
}

void HeroStoreManager::Start() {
    // A duplicate that failed to claim the instance in Awake must not draw or report the panel as
    // opened.
    if (Instance() != this)
        return;
    CharactersDataManager::CheckHeroesLevelState(heroesItems);
    SoundManager::PlayEffect("Popup");
    CampaignManager::RaiseTaskEnded("Heroes", "Open");
    engine::Show(view.equipmentInfoPanel, false);
    UpdateStorePanel();
}

void HeroStoreManager::OnDestroy() {
    if (listening) {
        Profile::UnsubscribeFromCurrenyUpdate(currencyToken);
        PlayerInventory::RemoveOnItemsUpdate(itemsToken);
        listening = false;
    }
    ReleaseInstance();
}

// Accepts indexes from Tamberlow up to kHeroClassCount - 1; anything else is logged and the
// selection stays. The category filter is reset, so a new hero starts with none.
void HeroStoreManager::SelectHero(int heroIndex) {
    if (heroIndex < static_cast<int>(HeroClass::Tamberlow) || heroIndex >= kHeroClassCount) {
        Log::Warning("The hero panel has no hero {}", heroIndex);
        return;
    }
    SoundManager::PlayEffect("Select");
    selectedHero = static_cast<HeroClass>(heroIndex);
    inventoryItemCategory = protocol::InventoryItemCategory::None;
    UpdateStorePanel();
}

void HeroStoreManager::SelectCategory(protocol::InventoryItemCategory category) {
    SoundManager::PlayEffect("Select");
    inventoryItemCategory = category;
    UpdateStorePanel();
}

// Goes up by one and wraps to Tamberlow, both past the last class and on reaching Alderis, so
// stepping forward never selects Alderis.
void HeroStoreManager::NextHero() {
    int next = static_cast<int>(selectedHero) + 1;
    if (next >= kHeroClassCount)
        next = static_cast<int>(HeroClass::Tamberlow);
    if (next == static_cast<int>(HeroClass::Alderis))
        next = static_cast<int>(HeroClass::Tamberlow);
    SelectHero(next);
}

void HeroStoreManager::PreivousHero() {
    int previous = static_cast<int>(selectedHero) - 1;
    // Falling to 1 or below is turned into Alderis, which the next test turns into Wukong. From
    // the class with value 2, for example, previous is 1 and the selection ends on Wukong.
    if (previous <= 1)
        previous = static_cast<int>(HeroClass::Alderis);
    if (previous == static_cast<int>(HeroClass::Alderis))
        previous = static_cast<int>(HeroClass::Wukong);
    SelectHero(previous);
}

void HeroStoreManager::BuyWithGems() {
    SoundManager::PlayEffect("Buy");
    // The store item is the one found by the last Redraw; without it the press plays its sound and
    // sends nothing.
    if (gemItem)
        PurchaseToken(gemItem->ItemId);
}

void HeroStoreManager::BuyWithGoldAndRunes() {
    SoundManager::PlayEffect("Buy");
    if (goldAndRuneItem)
        PurchaseToken(goldAndRuneItem->ItemId);
}

void HeroStoreManager::PurchaseToken(const std::string& tokenName) {
    DisplayLoading(true);
    // The player may select another hero while the request runs, so the hero being bought is fixed
    // here for the callback.
    const HeroClass hero = selectedHero;
    // A refusal or a failed call takes the overlay down and shows why (CharactersDataManager); the panel
    // stays as it was.
    CharactersDataManager::CallCharacterRequest(hero, kBuyHero, tokenName,
                                                [self = engine::Handle<HeroStoreManager>(this), hero] {
                                                    if (HeroStoreManager* panel = self.Get())
                                                        panel->AfterPurchase(hero);
                                                });
}

// Reports the hero that was bought, then redraws whichever hero is selected by now. A hero with an
// event token of its own is tracked twice: under that token, and under the general one with its
// name as a parameter.
void HeroStoreManager::AfterPurchase(HeroClass hero) {
    const Settings& settings = Settings::Current();
    const std::string heroName = HeroName(hero);
    if (const auto token = settings.heroPurchaseEventTokens.find(heroName);
        token != settings.heroPurchaseEventTokens.end())
        Track(token->second, {});
    if (const auto package = heroPackages().find(hero); package != heroPackages().end())
        PackagesController::UpdatePackage(package->second);
    Track(settings.heroPurchaseEventToken, {{"name", heroName}});
    // Besides redrawing, this takes down the overlay that PurchaseToken put up.
    UpdateStorePanel();
}

void HeroStoreManager::Upgrade() {
    SoundManager::PlayEffect("Buy");
    UpgradeHero();
}

void HeroStoreManager::UpgradeHero() {
    // Hidden now and shown again in AfterUpgrade, so a second upgrade in a row switches the effect
    // on anew.
    engine::Show(view.upgradeVFX, false);
    DisplayLoading(true);
    const HeroClass hero = selectedHero;
    CharactersDataManager::CallCharacterRequestFunction(
        hero, kUpgradeHero, HeroName(hero), [self = engine::Handle<HeroStoreManager>(this), hero] {
            if (HeroStoreManager* panel = self.Get())
                panel->AfterUpgrade(hero);
        });
}

void HeroStoreManager::AfterUpgrade(HeroClass hero) {
    engine::Show(view.upgradeVFX, true);
    UpdateStorePanel();
    // Repeats the check made in Start, since the upgrade has changed a level.
    CharactersDataManager::CheckHeroesLevelState(heroesItems);
    const std::string heroName = HeroName(hero);
    Track(Settings::Current().heroUpgradeEventToken,
          {{"character", heroName},
           {"level", std::to_string(CharactersDataManager::GetCharacterLevel(heroName))}});
}

// The counterpart to DisplayLoading(true) in the request methods: use it when a request has
// finished, and Redraw when the overlay must stay as it is.
void HeroStoreManager::UpdateStorePanel() {
    Redraw();
    DisplayLoading(false);
}

void HeroStoreManager::Redraw() {
    const std::string heroName = HeroName(selectedHero);
    // Both lookups have to come before UpdatePurchaseOptions below, which decides from these two
    // members whether the hero can be bought and at what price.
    gemItem = CharactersDataManager::GetStoreItem(heroName + "_Gem");
    goldAndRuneItem = CharactersDataManager::GetStoreItem(heroName + "_GoldandRunes");
    const auto equipment = CharactersInventory::GetCharacterEquipments(heroName);

    ShowSplash(selectedHero);
    engine::Write(view.heroNameText, heroName);
    engine::Write(view.heroLevel, std::to_string(CharactersDataManager::GetCharacterLevel(heroName)));
    const CharacterStats stats = CharactersDataManager::GetShownStats(heroName);
    engine::Write(view.attackText, std::to_string(stats.attack));
    engine::Write(view.defenseText, std::to_string(stats.defence));
    engine::Write(view.healthText, std::to_string(stats.health));

    if (HeroViewHandler* heroView = heroViewHandler.Get())
        heroView->UpdateView(selectedHero, equipment);
    if (InventoryViewHandler* inventory = inventoryViewHandler.Get())
        inventory->UpdateView(selectedHero, inventoryItemCategory);
    UpdatePurchaseOptions();

    for (const HeroItem& entry : heroesItems) {
        const std::string name = HeroName(entry.hero);
        if (engine::Button* button = entry.heroListItem.Get())
            if (auto* picture = button->gameObject().GetComponent<engine::Image>())
                picture->color.a = CharactersDataManager::GetCharacter(name) ? 1.0f : 0.5f;
        engine::Write(entry.heroLevel, std::to_string(CharactersDataManager::GetCharacterLevel(name)));
    }
}

// Loads a hero's details once and keeps them by hero. A lookup that found nothing is kept too, so
// it isn't repeated, and the splash picture is then cleared.
void HeroStoreManager::ShowSplash(HeroClass hero) {
    auto found = unitDetailsDic.find(hero);
    if (found == unitDetailsDic.end())
        found =
            unitDetailsDic.emplace(hero, GameController::LoadDetails(HeroViewHandler::PresentationName(hero)))
                .first;
    engine::Picture(view.previewHeroIcon, found->second ? found->second->splashImage : std::string());
}

// A hero not owned gets the buy options, an owned one the upgrade. It relies on the store items
// from the last Redraw, so a currency update can call it alone.
void HeroStoreManager::UpdatePurchaseOptions() {
    if (!CharactersDataManager::GetCharacter(HeroName(selectedHero))) {
        EnablePurchase();
        return;
    }
    SetOptionsState(false, false);
    UpdateUpgradeCost();
}

// Shows one of three groups: (true, false) gives the buy buttons, (false, true) the level-unlock
// notice, and (false, false) the upgrade button.
void HeroStoreManager::SetOptionsState(bool state, bool levelUnlockState) {
    engine::Show(view.levelUnlock, levelUnlockState);
    for (const auto& button : view.buyButtons)
        engine::Show(button, state);
    engine::Show(view.upgradeButton, !state && !levelUnlockState);
}

void HeroStoreManager::EnablePurchase() {
    // Both store items must exist for the hero to be on sale; with one missing, the level-unlock
    // notice replaces the buttons.
    const bool sellable = gemItem && goldAndRuneItem;
    SetOptionsState(sellable, !sellable);
    // The item is tested first, so an empty one is never dereferenced and simply turns the button
    // off.
    SetInteractable(view.buyButtons[0], gemItem && Profile::GetGem() >= Price(*gemItem, "GM"));
    SetInteractable(view.buyButtons[1], goldAndRuneItem &&
                                            Profile::GetGold() >= Price(*goldAndRuneItem, "GD") &&
                                            Profile::GetMagicRune() >= Price(*goldAndRuneItem, "RN"));
    engine::Write(view.gemCost, PriceText(gemItem, "GM"));
    engine::Write(view.goldCost, PriceText(goldAndRuneItem, "GD"));
    engine::Write(view.runeCost, PriceText(goldAndRuneItem, "RN"));
}

void HeroStoreManager::UpdateUpgradeCost() {
    const std::string heroName = HeroName(selectedHero);
    const std::int64_t level = CharactersDataManager::GetCharacterLevel(heroName);
    const auto token = CharactersDataManager::GetStoreItem(kUpgradeToken);
    // Without the price of a step the cost is unknown: the button stays off.
    if (!token) {
        engine::Write(view.upgradeGoldCost, "");
        engine::Write(view.upgradeRuneCost, "");
        SetInteractable(view.upgradeButton, false);
        return;
    }
    // The cost grows with the current level: at level 3, a token priced at 100 gold and 5 runes
    // makes the step cost 300 and 15.
    const std::int64_t goldCost = level * Price(*token, "GD");
    const std::int64_t runeCost = level * Price(*token, "RN");
    engine::Write(view.upgradeGoldCost, std::to_string(goldCost));
    engine::Write(view.upgradeRuneCost, std::to_string(runeCost));
    // Besides the gold and the runes, the hero must be below the player's own level, so a level 10
    // player can raise a hero to 10 but no further.
    SetInteractable(view.upgradeButton, Profile::GetGold() >= goldCost &&
                                            Profile::GetMagicRune() >= runeCost &&
                                            level < Profile::GetProfileData().level);
}

void HeroStoreManager::OpenFormation() {
    if (SceneReferenceHandler* handler = SceneReferenceHandler::Instance())
        handler->ActiveObject(kFormationAction);
}

void HeroStoreManager::CloseStorePanel() {
    for (const std::string& entry : CharactersDataManager::GetFormation())
        CharactersDataManager::UpdateCharacterStats(entry);
    SoundManager::PlayEffect("Click");
    // Without a LoadingManager the panel's scene is unloaded directly, so the panel still closes.
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kPanelName);
    else
        engine::Engine::Current().scenes().UnloadSceneAsync(kPanelName);
}

} // namespace game
