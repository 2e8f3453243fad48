#include "core/Screens.h"

#include "backend/LoginScene.h"
#include "battle/BattleScene.h"
#include "battle/Cell.h"
#include "battle/EffectView.h"
#include "battle/StatNumber.h"
#include "battle/UnitSkinSkeletal.h"
#include "battle/UnitSkinSprite.h"
#include "battle/UnitSkinSpriteMesh.h"
#include "battle/UnitSkinTransform.h"
#include "battle/UnitView.h"
#include "community/ArenaView.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "core/popUpWindow.h"
#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/SkeletonAnimation.h"
#include "engine/SpriteMeshRenderer.h"
#include "heroes/InventoryHUB.h"
#include "missions/RewardController.h"
#include "net/MainNetworkManager.h"
#include "net/NetworkAgent.h"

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
                                          "Units/Tamberlow",
                                          "Units/Barbarian",
                                          "Units/Thief",
                                          "Units/Mage"};

// The hero models, one per kind of model art. Their looks are named by the item ids of the catalogue;
// the skins and chromas are the heroes' own.

engine::SpriteMeshRenderer& MeshPart(engine::Object& parent, std::string name, std::string mesh) {
    auto& renderer = parent.AddChild(std::move(name)).AddComponent<engine::SpriteMeshRenderer>();
    renderer.spriteMesh = std::move(mesh);
    return renderer;
}

void BuildTamberlow(engine::Object& root) {
    // The unit view plays the model's animations through its animator.
    root.AddComponent<engine::Animator>();
    auto& skin = root.AddComponent<UnitSkinSpriteMesh>();
    skin.weaponMeshes = {"Sword_Common", "Sword_Common_M"};
    skin.weaponSpriteInstances = {&MeshPart(root, "Weapon", "Sword_Common")};
    engine::Object& body = root.AddChild("Body");
    auto& head = MeshPart(body, "Head", "Tamberlow_Head");
    auto& torso = MeshPart(body, "Torso", "Tamberlow_Torso");
    auto& legs = MeshPart(body, "Legs", "Tamberlow_Legs");
    skin.bodyMeshInstance = {&head, &torso, &legs};
    skin.skinStructsSpriteMesh = {
        {"Tamberlow", {"Tamberlow_Head", "Tamberlow_Torso", "Tamberlow_Legs"}, {}},
        {"Tamberlow_Skin_Rare",
         {"Tamberlow_Skin_Rare_Head", "Tamberlow_Skin_Rare_Torso", "Tamberlow_Skin_Rare_Legs"},
         {{"Tamberlow_Chroma_Crimson",
           {"Tamberlow_Chroma_Crimson_Torso", "Tamberlow_Chroma_Crimson_Legs"},
           {&torso, &legs}}}},
    };
}

void BuildBarbarian(engine::Object& root) {
    auto& animation = root.AddComponent<engine::SkeletonAnimation>();
    animation.skeletonData = "Barbarian_Skeleton";
    animation.animations = {"Idle", "Walk", "Attack", "Hit", "Skill", "Die"};
    animation.startingAnimation = "Idle";
    // The unit view plays the model's animations through its animator.
    root.AddComponent<engine::Animator>();
    auto& skin = root.AddComponent<UnitSkinSkeletal>();
    skin.defaultMaterial = "Barbarian_Default";
    skin.weaponMaterials = {"Axe_Rare", "Axe_Rare_M"};
    skin.skinMaterials = {"Barbarian_Skin_Rare", "Barbarian_Skin_Epic"};
    auto& axe = root.AddChild("Axe").AddComponent<engine::MeshRenderer>();
    axe.material = "Barbarian_Default";
    skin.weaponParts = {&axe};
    auto& cape = root.AddChild("Cape").AddComponent<engine::MeshRenderer>();
    cape.material = "Barbarian_Default";
    skin.meshRenderers = {&cape};
    auto& body = root.AddChild("Body").AddComponent<engine::SkinnedMeshRenderer>();
    body.mesh = "Barbarian_Body";
    body.material = "Barbarian_Default";
    skin.skinnedMeshRenderers = {&body};
}

void BuildThief(engine::Object& root) {
    // The unit view plays the model's animations through its animator.
    root.AddComponent<engine::Animator>();
    auto& skin = root.AddComponent<UnitSkinSprite>();
    skin.spriteSkins = {{"Thief", "Thief_Idle"}, {"Thief_Skin_Rare", "Thief_Skin_Rare_Idle"}};
    auto& picture = root.AddChild("Sprite").AddComponent<engine::SpriteRenderer>();
    picture.sprite = "Thief_Idle";
    picture.sortingLayerName = "Units";
    skin.spriteRenderers = {&picture};
}

engine::Object& Look(engine::Object& parent, std::string name, bool shown) {
    engine::Object& look = parent.AddChild(std::move(name));
    look.AddComponent<engine::SpriteRenderer>().sprite = look.name();
    look.SetActive(shown);
    return look;
}

void BuildMage(engine::Object& root) {
    // The unit view plays the model's animations through its animator.
    root.AddComponent<engine::Animator>();
    auto& skin = root.AddComponent<UnitSkinTransform>();
    engine::Object& parts = root.AddChild("Parts");
    Look(parts, "Mage", true);
    Look(parts, "Mage_Skin_Rare", false);
    engine::Object& aura = Look(parts, "Mage_Aura", true);
    aura.AddComponent<engine::ParticleSystem>();
    engine::Object& weapons = root.AddChild("Weapons");
    Look(weapons, "Staff_Epic", true);
    Look(weapons, "Staff_Epic_M", false);
    skin.partsParent = {&parts};
    skin.weaponParents = &weapons;
}
} // namespace

void RegisterScreens(engine::SceneManager& scenes, engine::Resources& resources) {
    scenes.Register(kLoginScene, BuildLoginScene);
    for (std::string_view battle : kBattleScenes)
        scenes.Register(std::string(battle), BuildBattleScene);
    scenes.Register(RewardController::kPanelName, RewardController::BuildPanel);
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
    resources.RegisterTemplate("Units/Tamberlow", BuildTamberlow);
    resources.RegisterTemplate("Units/Barbarian", BuildBarbarian);
    resources.RegisterTemplate("Units/Thief", BuildThief);
    resources.RegisterTemplate("Units/Mage", BuildMage);
}

const std::vector<std::string>& RegisteredTemplates() {
    return kTemplates;
}

} // namespace game
