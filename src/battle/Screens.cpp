/*
 * Registers the battle scenes and templates under one area, pairing each path with the function
 * that fills its root object. Most view classes supply both their path and their Build, so the
 * helpers need only the type. The path constants tie the two sides together: GridController, for
 * one, instantiates its cells by the same Cell::kTemplate that is registered here.
 */
#include "battle/Screens.h"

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
#include "core/Screens.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"

namespace game {

namespace {
constexpr std::string_view kArea = "battle";

// A template whose whole build is the class's own Build.
template <typename View> void RegisterBuilt(ScreenRegistry& registry, std::string path) {
    // The lambda drops whatever Build returns, so a Build that returns its view fits as well as
    // one that returns nothing.
    registry.RegisterTemplate(kArea, std::move(path), [](engine::Object& root) { View::Build(root); });
}

// For classes with no layout to build: the component on the root is the whole template.
template <typename Component> void RegisterComponent(ScreenRegistry& registry, std::string path) {
    registry.RegisterTemplate(kArea, std::move(path),
                              [](engine::Object& root) { root.AddComponent<Component>(); });
}
} // namespace

void RegisterBattleScreens(ScreenRegistry& registry) {
    // The first battle is the world's: it adds the tutorial's guided layer over the same scene.
    for (std::string_view battle : kBattleScenes)
        if (battle != kTutorialBattleScene)
            registry.RegisterScene(kArea, std::string(battle), BuildBattleScene);

    // GenerateGrid looks for the Cell on the instantiated object itself, so Build has to leave the
    // component on the root.
    RegisterBuilt<Cell>(registry, Cell::kTemplate);
    // A second template of the same class, which RegisterBuilt cannot serve because it takes the
    // function named Build.
    registry.RegisterTemplate(kArea, Cell::kFogEffect, Cell::BuildFogEffect);
    RegisterBuilt<UnitView>(registry, UnitView::kTemplate);
    RegisterBuilt<StatNumber>(registry, StatNumber::kTemplate);
    RegisterBuilt<EffectView>(registry, EffectView::kTemplate);
    // The three card templates differ only in their tier's title.
    for (const char* tier : {"Bronze", "Silver", "Gold"})
        registry.RegisterTemplate(kArea, std::string(CardView::kTemplatePrefix) + tier,
                                  [tier](engine::Object& root) {
                                      // The captured tier is a pointer to a string literal, which
                                      // lives as long as the program, so the lambda can run long
                                      // after this loop has ended.
                                      CardView::Build(root);
                                      engine::MakeText(root, "Tier", tier);
                                  });
    registry.RegisterTemplate(kArea, CardView::kHeroTemplate, CardView::BuildHeroPicture);
    RegisterBuilt<DropInfo>(registry, DropInfo::kTemplate);
    RegisterBuilt<EquipmentInfo>(registry, EquipmentInfo::kTemplate);
    RegisterBuilt<UnitInfo>(registry, UnitInfo::kTemplate);
    RegisterBuilt<DamageDoneIcon>(registry, DamageDoneIcon::kTemplate);
    RegisterBuilt<SlashScript>(registry, SlashScript::kTemplate);
    RegisterBuilt<AnimationManager>(registry, AnimationManager::kTemplate);
    RegisterBuilt<StatsPanel>(registry, StatsPanel::kTemplate);
    RegisterBuilt<ArtifactCounter>(registry, ArtifactCounter::kTemplate);
    RegisterBuilt<TrasnferPotionCounter>(registry, TrasnferPotionCounter::kTemplate);
    RegisterComponent<LoadingPanel>(registry, LoadingPanel::kTemplate);
    RegisterComponent<WeaponEffect>(registry, WeaponEffect::kTemplate);
    RegisterUnitModels(registry);
}

} // namespace game
