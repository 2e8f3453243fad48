#include "core/Screens.h"

#include "backend/LoginScene.h"
#include "battle/AnimationManager.h"
#include "battle/ArtifactCounter.h"
#include "battle/BattleScene.h"
#include "battle/CardView.h"
#include "battle/Cell.h"
#include "battle/DamageDoneIcon.h"
#include "battle/DropInfo.h"
#include "battle/EffectView.h"
#include "battle/EquipmentInfo.h"
#include "battle/LoadingPanel.h"
#include "battle/SlashScript.h"
#include "battle/StatNumber.h"
#include "battle/StatsPanel.h"
#include "battle/TrasnferPotionCounter.h"
#include "battle/UnitInfo.h"
#include "battle/UnitModels.h"
#include "battle/UnitView.h"
#include "battle/WeaponEffect.h"
#include "community/ArenaView.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "core/EquipmentManager.h"
#include "core/HPParticleScript.h"
#include "core/HudTransition.h"
#include "core/Rotate.h"
#include "core/TouchCamera.h"
#include "core/TouchTest.h"
#include "core/UICustomAnimations.h"
#include "core/UIOverrideForAllInShader.h"
#include "core/VFXProjectileShoot.h"
#include "core/AccountInformation.h"
#include "core/popUpWindow.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/UiBuild.h"
#include "heroes/ArmoryManager.h"
#include "heroes/CraftingController.h"
#include "heroes/HeroItemHandler.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/InventoryHUB.h"
#include "heroes/InventoryItemHandler.h"
#include "heroes/MergeController.h"
#include "heroes/MergeView.h"
#include "heroes/SkinsManager.h"
#include "heroes/TeamSelection.h"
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
                                          HeroItemHandler::kTemplate,
                                          "Cards/Bronze",
                                          "Cards/Silver",
                                          "Cards/Gold",
                                          CardView::kHeroTemplate,
                                          DropInfo::kTemplate,
                                          EquipmentInfo::kTemplate,
                                          UnitInfo::kTemplate,
                                          DamageDoneIcon::kTemplate,
                                          MergeView::kTileTemplate};

// The small widgets and prototype scripts that scenes attach to their objects.
const std::vector<std::pair<std::string, engine::Template>> kWidgetTemplates{
    {UICustomAnimations::kTemplate, [](engine::Object& root) { UICustomAnimations::Build(root); }},
    {UIOverrideForAllInShader::kTemplate,
     [](engine::Object& root) { UIOverrideForAllInShader::Build(root); }},
    {TouchCamera::kTemplate, [](engine::Object& root) { TouchCamera::Build(root); }},
    {TouchTest::kTemplate, [](engine::Object& root) { TouchTest::Build(root); }},
    {VFXProjectileShoot::kTemplate, [](engine::Object& root) { VFXProjectileShoot::Build(root); }},
    {Rotate::kTemplate, [](engine::Object& root) { Rotate::Build(root); }},
    {HPParticleScript::kTemplate, [](engine::Object& root) { HPParticleScript::Build(root); }},
    {HudTransition::kTemplate, [](engine::Object& root) { HudTransition::Build(root); }},
    {CraftingView::kDropTileTemplate, CraftingView::BuildDropTile},
    {EquipmentManager::kTemplate, [](engine::Object& root) { EquipmentManager::Build(root); }},
    {SlashScript::kTemplate, [](engine::Object& root) { SlashScript::Build(root); }},
    {AnimationManager::kTemplate, [](engine::Object& root) { AnimationManager::Build(root); }},
    {StatsPanel::kTemplate, [](engine::Object& root) { StatsPanel::Build(root); }},
    {ArtifactCounter::kTemplate, [](engine::Object& root) { ArtifactCounter::Build(root); }},
    {TrasnferPotionCounter::kTemplate, [](engine::Object& root) { TrasnferPotionCounter::Build(root); }},
    {LoadingPanel::kTemplate, [](engine::Object& root) { root.AddComponent<LoadingPanel>(); }},
    {WeaponEffect::kTemplate, [](engine::Object& root) { root.AddComponent<WeaponEffect>(); }},
};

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
    scenes.Register(TeamSelection::kSceneName, TeamSelection::Build);
    scenes.Register(SkinsManager::kSceneName, SkinsManager::Build);
    scenes.Register(ArmoryManager::kSceneName, ArmoryManager::Build);
    scenes.Register(HeroStoreManager::kPanelName, HeroStoreManager::BuildPanel);
    scenes.Register(AccountInformation::kPanelName, AccountInformation::BuildPanel);
    scenes.Register(CraftingController::kSceneName, CraftingController::Build);
    scenes.Register(MergeController::kSceneName, MergeController::Build);
    resources.RegisterTemplate(MergeView::kTileTemplate, MergeView::BuildTile);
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
    resources.RegisterTemplate(HeroItemHandler::kTemplate,
                               [](engine::Object& root) { HeroItemHandler::Build(root); });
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
    for (const auto& [path, build] : kWidgetTemplates)
        resources.RegisterTemplate(path, build);
}

const std::vector<std::string>& RegisteredTemplates() {
    static const std::vector<std::string> templates = [] {
        std::vector<std::string> all = kTemplates;
        for (const std::string& model : UnitModelTemplates())
            all.push_back(model);
        for (const auto& widget : kWidgetTemplates)
            all.push_back(widget.first);
        return all;
    }();
    return templates;
}

} // namespace game
