#include "world/HubScenes.h"

#include "backend/Profile.h"
#include "community/ChatController.h"
#include "community/GuildPanel.h"
#include "community/NewsManager.h"
#include "community/PlayerProfileUI.h"
#include "community/WorldChatController.h"
#include "core/CurrencyManager.h"
#include "core/LoadingManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/TeamSelection.h"
#include "missions/BattlePassController.h"
#include "missions/DailyLoginController.h"
#include "missions/DailyRewardsPanel.h"
#include "missions/SpinWheelController.h"
#include "missions/VIPController.h"
#include "shops/ChestManager.h"
#include "shops/PackagesController.h"
#include "shops/SkinPanel.h"
#include "shops/TownShopController.h"
#include "wallet/WalletBridge.h"
#include "world/Buff_Shop_EventsManager.h"
#include "world/CampaignMenuHandler.h"
#include "world/DiscountEventManager.h"
#include "world/EventsManager.h"
#include "world/HighlightHandler.h"
#include "world/Info_EventsManager.h"
#include "world/LevelPanel.h"
#include "world/LevelSelectionLogic.h"
#include "world/MapEventsManager.h"
#include "world/MapProgressManager.h"
#include "world/Shop_EventsManager.h"
#include "world/TownBuildingController.h"
#include "world/TownBuildingLockManager.h"
#include "world/TownBuildings.h"

#include <string>

namespace game {

namespace {

// The town is a picture wider than the screen: the buildings stand side by side along it, every
// other one a little higher up the hill.
constexpr float kBuildingSpacing = 320;
constexpr float kHillRise = 140;
constexpr engine::Vector2 kBossHighlightOffset{0, 60};
// The stage buttons the map's chapters hold.
constexpr std::int32_t kMapStageButtons = 22;

// A button that adds a reward panel over the town.
void RewardButton(engine::Object& parent, const char* name, const char* label, const char* panel) {
    engine::MakeButton(parent, name, label).onClick.AddPersistentListener([target = std::string(panel)] {
        TownBuildingLockManager::OpenPanel(target);
    });
}

engine::Object& Canvas(engine::Scene& scene, const char* name, const char* title) {
    engine::Object& root = scene.CreateObject(name);
    root.AddComponent<engine::Canvas>();
    engine::MakeText(root, "Title", title);
    return root;
}

// One building: its button, and the tag and lock its row names, as the editor leaves them (hidden, but
// for the tags and locks that an open building hides).
engine::Object& BuildBuilding(engine::Object& content, const TownBuildingRow& row, std::size_t index) {
    engine::Object& building = content.AddChild(row.name);
    building.transform().localPosition = {kBuildingSpacing * static_cast<float>(index),
                                          index % 2 == 1 ? kHillRise : 0, 0};
    const std::string label = engine::Engine::Current().localization().Translate(row.label);
    engine::MakeButton(building, "Button", label).onClick.AddPersistentListener([&row] {
        TownBuildingController::Tap(row);
    });
    const BuildingLock& lock = row.lock;
    if (*lock.tag) {
        // The boss's tag is itself a button, which its lock switches off.
        engine::Object& tag = lock.switchOff == LockSwitch::TagButton
                                  ? engine::MakeButton(building, lock.tag, "").gameObject()
                                  : engine::MakeText(building, lock.tag, "").gameObject();
        tag.SetActive(lock.hideTagWhenOpen);
    }
    if (*lock.lock) {
        engine::Image& image = engine::MakeImage(building, lock.lock, "Lock");
        image.described = true;
        image.gameObject().SetActive(lock.hideLockWhenOpen);
    }
    return building;
}

// The scrolled town with its buildings from the table, the dark panel of the highlights, and the town's
// services: the building controller, the locks and the highlight.
void BuildBuildings(engine::Scene& scene, engine::Object& root) {
    engine::Object& view = root.AddChild("TownScrollView");
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.horizontal = true;
    scroll.vertical = false;
    engine::Object& content = view.AddChild("Content");
    scroll.content = &content;

    auto& controller = scene.CreateObject("TownBuildingController").AddComponent<TownBuildingController>();
    const auto& rows = TownBuildings();
    for (std::size_t i = 0; i < rows.size(); ++i)
        controller.buildings.emplace_back(&BuildBuilding(content, rows[i], i));
    // The day's and the season's rewards, beside the buildings and under the highlights' dark panel.
    engine::Object& rewards = content.AddChild("Rewards");
    RewardButton(rewards, "DailyLoginButton", "Daily login", DailyLoginController::kSceneName);
    RewardButton(rewards, "SpinWheelButton", "Spin wheel", SpinWheelController::kSceneName);
    RewardButton(rewards, "BattlePassButton", "Battle pass", BattlePassController::kSceneName);
    // The campaign's entry stands in the town with the buildings, so the highlights cover it too.
    CampaignMenuHandler::Build(root, &content);

    engine::Object& blackPanel = engine::MakePanel(content, "BlackPanel");
    blackPanel.SetActive(false);
    auto& highlight = scene.CreateObject("HighlightHandler").AddComponent<HighlightHandler>();
    highlight.blackPanel = &blackPanel;
    highlight.formationPanel = TeamSelection::kSceneName;
    highlight.townScrollRect = &scroll;
    highlight.townContentPanel = &content;
    if (engine::Object* boss = controller.Building("Boss"))
        highlight.buildingsHighlightOffsets.push_back({boss, kBossHighlightOffset});

    scene.CreateObject("TownBuildingLockManager").AddComponent<TownBuildingLockManager>();
}

} // namespace

void BuildTownScene(engine::Scene& scene) {
    engine::Object& root = Canvas(scene, "TownCanvas", "Orrindale, the town");
    // The wallet pairing first, so that the profile's displays find it when they start.
    WalletBridge::Build(scene);
    PlayerProfileUI::BuildDisplay(root.AddChild("ProfileDisplay"));
    CurrencyManager::Build(root);
    // The chat service first, so that the chat button finds it when the town starts.
    ChatController::Build(scene);
    BuildBuildings(scene, root);
    if (engine::Object* chat = root.Find("TownScrollView/Content/Chat"))
        WorldChatController::Build(*chat);
    if (engine::Object* guild = root.Find("TownScrollView/Content/Guild"))
        GuildPanel::Build(*guild);
    VIPController::Build(root);
    TownShopController::BuildPanel(scene);
    PackagesController::Build(root);
    ChestManager::Build(root);
    SkinPanel::Build(root);
    DailyRewardsPanel::Build(root, root.Find("TownScrollView/Content/DailyRewards"));
    // The live event's entries and banners, each shown or hidden by the event's status.
    engine::Object& events = root.AddChild("Events");
    DiscountEventManager::Build(events);
    // Their panels above the whole town.
    engine::Object& panels = root.AddChild("EventPanels");
    Buff_Shop_EventsManager::Build(events, panels);
    EventsManager::Build(events, panels);
    Shop_EventsManager::Build(events, panels);
    Info_EventsManager::Build(events, panels);
    // The news with the event's banner, its panels over the rest of the town.
    NewsManager::Build(root);
}

void BuildMapScene(engine::Scene& scene) {
    engine::Object& root = Canvas(scene, "MapCanvas", "The campaign map");
    CurrencyManager::Build(root);
    MapProgressManager::Build(root);
    MapEventsManager::Build(root);
    LevelPanel& panel = LevelPanel::Build(root);
    LevelSelectionLogic& map = LevelSelectionLogic::Build(root, panel, kMapStageButtons);
    engine::MakeButton(root, "TownButton", "Back to the town")
        .onClick.AddPersistentListener(engine::Wire(&map, &LevelSelectionLogic::GoToTownScene));
    // The panel above the map, as the scene orders it.
    panel.gameObject().SetAsLastSibling();
}

} // namespace game
