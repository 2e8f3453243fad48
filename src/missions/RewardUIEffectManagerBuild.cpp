// The reward effects' scene object: the fly-in icons, the item description, the notification panel,
// the banners and the level-up panel, all hidden.
#include "missions/RewardUIEffectManager.h"

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "missions/NotificationPanel.h"

namespace game {

namespace {

// Over the town, its panels and the tutorial lines; under the name entry, loading and pop-ups.
constexpr int kSortingOrder = 55;
// Where the fly-in starts (the middle of the screen) and lands (the player's bar, top left).
constexpr engine::Vector3 kStartingPosition{0, 0, 0};
constexpr engine::Vector3 kPlayerHudPosition{-420, 300, 0};

// Looks the term up once, at build time: the builders below put the resulting string in the label,
// not the term itself.
std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

// Makes the fly-in icons, the checkmark and the hero picture, so that each of them gets the
// described flag. The item pop-up's skill image is made with plain MakeImage and does not get it
// here.
engine::Image& Picture(engine::Object& parent, const char* name, std::string sprite) {
    engine::Image& image = engine::MakeImage(parent, name, std::move(sprite));
    image.described = true;
    return image;
}

// Makes one icon per entry of kRewardCodes and stores it in rewardObject at the same index, so a
// slot found from a code also finds its icon. Slot 0, for example, holds the code GD, which gives
// an object named RewardGD with the picture GDIcon.
void BuildFlyIn(engine::Object& root, RewardUIEffectManager& manager) {
    engine::Object& effects = root.AddChild("RewardEffects");
    engine::Object& start = effects.AddChild("StartingPosition");
    start.transform().localPosition = kStartingPosition;
    manager.startingPosition = &start;
    engine::Object& hud = effects.AddChild("PlayerHudPlaceHolder");
    hud.transform().localPosition = kPlayerHudPosition;
    manager.playerHudPlaceHolder = &hud;
    for (std::size_t slot = 0; slot < RewardUIEffectManager::kRewardCodes.size(); ++slot) {
        const std::string code(RewardUIEffectManager::kRewardCodes[slot]);
        engine::Image& icon = Picture(effects, ("Reward" + code).c_str(), code + "Icon");
        // The icons and the StartingPosition object are children of the same parent, so equal
        // local positions put them at the same place.
        icon.gameObject().transform().localPosition = kStartingPosition;
        icon.gameObject().SetActive(false);
        manager.rewardObject[slot] = &icon.gameObject();
    }
}

// Fills the handles through which the pop-up is later written. The fixed labels get no handle,
// because the manager keeps no field for them; only the values, the name, the picture and the
// description do.
void BuildItemDescription(engine::Object& root, RewardUIEffectManager& manager) {
    engine::Object& popUp = engine::MakePanel(root, "ItemDescription", false);
    manager.itemDescriptionObject = &popUp;
    manager.itemName = &engine::MakeText(popUp, "ItemName", "");
    manager.skillImage = &engine::MakeImage(popUp, "SkillImage", "");
    engine::MakeText(popUp, "AttackLabel", "Attack");
    manager.attackFactor = &engine::MakeText(popUp, "AttackFactor", "0");
    engine::MakeText(popUp, "DefenceLabel", "Defence");
    manager.defenceFactor = &engine::MakeText(popUp, "DefenceFactor", "0");
    engine::MakeText(popUp, "HealthLabel", "Health");
    manager.healthFactor = &engine::MakeText(popUp, "HealthFactor", "0");
    engine::MakeText(popUp, "EffectValueLabel", "Effect");
    manager.effectValueFactor = &engine::MakeText(popUp, "EffectValueFactor", "0");
    manager.descriptionText = &engine::MakeText(popUp, "DescriptionText", "");
    engine::MakeButton(popUp, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&manager, &RewardUIEffectManager::HideItemDescription));
    popUp.SetActive(false);
}

// The two banners are filled differently. The progress panel starts with empty texts, which
// ShowMissionBanner writes each time, while the mission-complete banner gets its whole text here
// and is afterwards only shown and hidden.
void BuildBanners(engine::Object& root, RewardUIEffectManager& manager) {
    engine::Object& banner = engine::MakePanel(root, "MissionProgressPanel", false);
    manager.missionNameText = &engine::MakeText(banner, "MissionNameText", "");
    manager.progressText = &engine::MakeText(banner, "ProgressText", "");
    // Keeps the object rather than the image, since the banner only switches the checkmark on and
    // does not change its picture.
    manager.checkmark = &Picture(banner, "Checkmark", "Checkmark").gameObject();
    manager.missionProgressPanel = &banner;
    banner.SetActive(false);

    engine::Object& complete = engine::MakePanel(root, "MissionCompleteNotification", false);
    engine::MakeText(complete, "Text", Term("Mission_Complete"));
    manager.missionCompleteNotification = &complete;
    complete.SetActive(false);
}

// The child order inside the entries matters here: the level-up code reaches the hero picture and
// the item holder as the first child of their entry, not by name.
void BuildLevelUpPanel(engine::Object& root, RewardUIEffectManager& manager) {
    engine::Object& panel = engine::MakePanel(root, "LevelUpPanel");
    engine::MakeText(panel, "Title", Term("Level_Up"));
    manager.levelText = &engine::MakeText(panel, "LevelText", "");
    engine::Object& hero = panel.AddChild("HeroReward");
    // Must be added before the caption, or the hero's picture would be looked for on the caption's
    // object.
    Picture(hero, "HeroIcon", "");
    engine::MakeText(hero, "Caption", Term("Level_Up_Hero"));
    engine::Object& item = panel.AddChild("ItemReward");
    // An empty holder: ShowItemEntry puts the item's cell under it and clears it before the next
    // one.
    item.AddChild("ItemCell");
    engine::Object& building = panel.AddChild("BuildingReward");
    engine::MakeText(building, "BuildingText", "");
    // The order must match the LevelUpEntry indices of the level-up code: 0 hero, 1 item, 2
    // building.
    manager.levelUpItemRewards = {&hero, &item, &building};
    // Each entry starts hidden; ShowLevelUpanel then decides for each of them whether the level
    // has something to show.
    for (engine::Object* entry : {&hero, &item, &building})
        entry->SetActive(false);
    engine::MakeButton(panel, "CloseButton", Term("Close"))
        .onClick.AddPersistentListener(engine::Wire(&manager, &RewardUIEffectManager::CloseLevelUpPanel));
    manager.levelUpPanel = &panel;
    panel.SetActive(false);
}

} // namespace

// The manager component is added before any part is built, because the builders store their
// handles in it and wire the close buttons to it. The canvas sits on the root, above the parts
// that are built under it.
RewardUIEffectManager& RewardUIEffectManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("RewardUIEffectManager");
    root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    auto& manager = root.AddComponent<RewardUIEffectManager>();
    BuildFlyIn(root, manager);
    BuildItemDescription(root, manager);
    manager.notificationPanel = &NotificationPanel::Build(root).gameObject();
    BuildBanners(root, manager);
    BuildLevelUpPanel(root, manager);
    return manager;
}

} // namespace game
