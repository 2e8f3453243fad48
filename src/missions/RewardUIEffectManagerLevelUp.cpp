// The level-up: what a new player level shows, unlocks and reports.
#include "missions/RewardUIEffectManager.h"

#include "backend/Profile.h"
#include "battle/GameController.h"
#include "core/InMemoryDataBase.h"
#include "core/Settings.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"
#include "platform/analytics/AnalyticsClient.h"
#include "shops/PackagesController.h"

#include <map>

namespace game {

namespace {

// Indices into levelUpItemRewards. The enum is unscoped so that its values can be used as array
// indices without a cast.
enum LevelUpEntry : std::size_t { kHeroEntry = 0, kItemEntry = 1, kBuildingEntry = 2 };

// Sends nothing when there is no analytics client. The parameters are taken by value so that the
// player's id can be added; emplace keeps a playerid the caller has already set. A profile without
// an id sends an empty one.
void Track(const std::string& token, std::map<std::string, std::string> parameters) {
    if (auto* analytics = platform::analytics::CurrentAnalytics()) {
        parameters.emplace("playerid", Profile::GetProfileData().playerId.value_or(""));
        analytics->TrackEvent(token, parameters);
    }
}

// Null both for an empty handle and for an entry without children, so callers need only one check.
engine::Object* FirstChild(const engine::Handle<engine::Object>& entry) {
    engine::Object* object = entry.Get();
    return object && object->childCount() > 0 ? &object->child(0) : nullptr;
}

} // namespace

// Compares the profile's level with the last one seen. With 4 known and 7 in the profile, the
// panel, the package and the events are those of level 7; what levels 5 and 6 have in the tables
// is passed over. With 0 known, the profile's level is only recorded, so a login does not count as
// a level-up.
void RewardUIEffectManager::LevelUp() {
    const std::int32_t level = Profile::GetProfileData().level;
    if (currentLevel > 0 && currentLevel < level) {
        // A jump of several levels shows and unlocks only what the new level brings.
        CharactersDataManager::UpdatePlayerCharacters("", {});
        // No item is passed, so the item entry stays hidden on this path.
        ShowLevelUpanel(level, std::nullopt);
        // A level may have an event of its own, sent without further parameters; the general event
        // below goes out for each level-up and carries the level number.
        if (auto key = levelsKeys.find(level); key != levelsKeys.end())
            Track(key->second, {});
        if (auto package = levelupPackages.find(level); package != levelupPackages.end())
            PackagesController::UpdatePackage(package->second);
        Track(Settings::Current().levelUpEventToken, {{"level", std::to_string(level)}});
    }
    // Set outside the condition, so that the first level seen becomes the base for later ones and
    // a repeated profile change with the same level does nothing more. A lower level is recorded
    // too.
    currentLevel = level;
}

// A level missing from levelUpRewards still opens the panel, with its number but no hero or
// building. All three entries are set on each call, so nothing of an earlier level stays visible.
void RewardUIEffectManager::ShowLevelUpanel(std::int32_t level, const std::optional<std::string>& itemId) {
    const auto found = levelUpRewards.find(level);
    const LevelUpReward* reward = found == levelUpRewards.end() ? nullptr : &found->second;
    engine::Write(levelText, std::to_string(level));
    ShowItemEntry(itemId);
    ShowHeroEntry(reward);
    ShowBuildingEntry(reward);
    engine::Show(levelUpPanel, true);
}

void RewardUIEffectManager::ShowItemEntry(const std::optional<std::string>& itemId) {
    const engine::Handle<engine::Object>& entry = levelUpItemRewards[kItemEntry];
    engine::Object* holder = FirstChild(entry);
    if (!itemId || !holder) {
        engine::Show(entry, false);
        return;
    }
    engine::Show(entry, true);
    // The holder is kept between showings, so what an earlier one left is destroyed before the new
    // cell is made; afterwards, the new cell would be hit as well.
    for (std::size_t i = 0; i < holder->childCount(); ++i)
        engine::Destroy(holder->child(i));
    if (!InMemoryDataBase::CreateItemUIObject(PlayerInventory::GetItemDataBase(*itemId), holder))
        engine::Log::Error("The level-up item {} has no cell to show", *itemId);
}

// The entry is shown only when the class name parses as a hero class. If the details are then
// missing, the entry stays visible and its sprite is emptied, so that an earlier hero's picture
// does not remain.
void RewardUIEffectManager::ShowHeroEntry(const LevelUpReward* reward) {
    const engine::Handle<engine::Object>& entry = levelUpItemRewards[kHeroEntry];
    const bool hero = reward && ItemEnumNames::ParseHeroClass(reward->heroClass).has_value();
    engine::Show(entry, hero);
    if (!hero)
        return;
    const std::optional<protocol::UnitDetails> details = GameController::LoadDetails(reward->heroClass);
    if (!details)
        engine::Log::Error("The level-up hero {} has no details to show", reward->heroClass);
    engine::Object* picture = FirstChild(entry);
    if (engine::Image* image = picture ? picture->GetComponent<engine::Image>() : nullptr)
        image->sprite = details ? details->squareIcon : std::string();
}

// Shows the building's text exactly as the table holds it; no translation takes place here.
void RewardUIEffectManager::ShowBuildingEntry(const LevelUpReward* reward) {
    const engine::Handle<engine::Object>& entry = levelUpItemRewards[kBuildingEntry];
    const bool building = reward && !reward->building.empty();
    engine::Show(entry, building);
    if (!building)
        return;
    if (engine::Text* text = entry.Get() ? entry.Get()->GetComponentInChildren<engine::Text>(true) : nullptr)
        text->text = reward->building;
}

bool RewardUIEffectManager::levelUpPanelOpened() const {
    const engine::Object* panel = levelUpPanel.Get();
    return panel && panel->activeInHierarchy();
}

// Only hides the panel: its texts and entries keep their state until the next ShowLevelUpanel
// rewrites them.
void RewardUIEffectManager::CloseLevelUpPanel() {
    engine::Show(levelUpPanel, false);
}

} // namespace game
