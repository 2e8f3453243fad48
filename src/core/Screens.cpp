#include "core/Screens.h"

#include "backend/LoginScene.h"
#include "battle/BattleScene.h"
#include "battle/CardView.h"
#include "battle/Cell.h"
#include "battle/DamageDoneIcon.h"
#include "battle/DropInfo.h"
#include "battle/EffectView.h"
#include "battle/EquipmentInfo.h"
#include "battle/StatNumber.h"
#include "battle/UnitInfo.h"
#include "battle/UnitModels.h"
#include "battle/UnitView.h"
#include "community/ArenaView.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "core/AccountInformation.h"
#include "core/popUpWindow.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/UiBuild.h"
#include "heroes/InventoryHUB.h"
#include "heroes/InventoryItemHandler.h"
#include "missions/RewardController.h"
#include "net/MainNetworkManager.h"
#include "net/NetworkAgent.h"
#include "world/GameplayTutorialManager.h"
#include "world/HubScenes.h"

namespace game {

namespace {
const std::vector<std::string> kTemplates{"UI/popUpWindow",
                                          MainNetworkManager::kAgentTemplate,
                                          Cell::kTemplate,
                                          Cell::kFogEffect,
                                          UnitView::kTemplate,
                                          StatNumber::kTemplate,
                                          EffectView::kTemplate,
                                          ArenaView::kRoomTemplate,
                                          ArenaView::kActiveRoomTemplate,
                                          InventoryHUB::kItemSlotTemplate,
                                          InventoryItemHandler::kTemplate,
                                          "Cards/Bronze",
                                          "Cards/Silver",
                                          "Cards/Gold",
                                          CardView::kHeroTemplate,
                                          DropInfo::kTemplate,
                                          EquipmentInfo::kTemplate,
                                          UnitInfo::kTemplate,
                                          DamageDoneIcon::kTemplate};

} // namespace

void RegisterScreens(engine::SceneManager& scenes, engine::Resources& resources) {
    scenes.Register(kLoginScene, BuildLoginScene);
    scenes.Register(std::string(kTownScene), BuildTownScene);
    scenes.Register(std::string(kMapScene), BuildMapScene);
    for (std::string_view battle : kBattleScenes)
        if (battle != kTutorialBattleScene)
            scenes.Register(std::string(battle), BuildBattleScene);
    // The first battle is a battle scene with the tutorial's guided layer over it.
    scenes.Register(std::string(kTutorialBattleScene), [](engine::Scene& scene) {
        BuildBattleScene(scene);
        GameplayTutorialManager::Build(scene);
    });
    scenes.Register(RewardController::kPanelName, RewardController::BuildPanel);
    scenes.Register(AccountInformation::kPanelName, AccountInformation::BuildPanel);
    resources.RegisterTemplate("UI/popUpWindow",
                               [](engine::Object& root) { popUpWindow::Build(root, "Notice"); });
    resources.RegisterTemplate(MainNetworkManager::kAgentTemplate,
                               [](engine::Object& root) { NetworkAgent::Build(root); });
    resources.RegisterTemplate(Cell::kTemplate, [](engine::Object& root) { Cell::Build(root); });
    resources.RegisterTemplate(Cell::kFogEffect, Cell::BuildFogEffect);
    resources.RegisterTemplate(UnitView::kTemplate, [](engine::Object& root) { UnitView::Build(root); });
    resources.RegisterTemplate(StatNumber::kTemplate, [](engine::Object& root) { StatNumber::Build(root); });
    resources.RegisterTemplate(EffectView::kTemplate, [](engine::Object& root) { EffectView::Build(root); });
    resources.RegisterTemplate(ArenaView::kRoomTemplate, [](engine::Object& root) { RoomView::Build(root); });
    resources.RegisterTemplate(ArenaView::kActiveRoomTemplate,
                               [](engine::Object& root) { RoomActiveView::Build(root); });
    resources.RegisterTemplate(InventoryHUB::kItemSlotTemplate,
                               [](engine::Object& root) { InventoryHUB::BuildItemSlot(root); });
    resources.RegisterTemplate(InventoryItemHandler::kTemplate,
                               [](engine::Object& root) { InventoryItemHandler::Build(root); });
    // The three card templates differ only in their tier's title.
    for (const char* tier : {"Bronze", "Silver", "Gold"})
        resources.RegisterTemplate(std::string(CardView::kTemplatePrefix) + tier,
                                   [tier](engine::Object& root) {
                                       CardView::Build(root);
                                       engine::MakeText(root, "Tier", tier);
                                   });
    resources.RegisterTemplate(CardView::kHeroTemplate, CardView::BuildHeroPicture);
    resources.RegisterTemplate(DropInfo::kTemplate, [](engine::Object& root) { DropInfo::Build(root); });
    resources.RegisterTemplate(EquipmentInfo::kTemplate,
                               [](engine::Object& root) { EquipmentInfo::Build(root); });
    resources.RegisterTemplate(UnitInfo::kTemplate, [](engine::Object& root) { UnitInfo::Build(root); });
    resources.RegisterTemplate(DamageDoneIcon::kTemplate,
                               [](engine::Object& root) { DamageDoneIcon::Build(root); });
    RegisterUnitModels(resources);
}

const std::vector<std::string>& RegisteredTemplates() {
    static const std::vector<std::string> templates = [] {
        std::vector<std::string> all = kTemplates;
        for (const std::string& model : UnitModelTemplates())
            all.push_back(model);
        return all;
    }();
    return templates;
}

} // namespace game
