/*
 * Builds the unit models in code and registers each builder under the path the unit view asks for.
 * Four heroes have a builder of their own, one for each kind of UnitSkin; the remaining heroes,
 * the mythic skins, enemies and obstacles share two plain builders driven by name lists. A builder
 * creates the child objects first and then hands the skin component handles to them, together with
 * the names of the looks it may put on. Those names and the order of the lists matter, since the
 * skins search by name and some fall back to the first entry.
 */
#include "battle/UnitModels.h"

#include "battle/UnitSkinSkeletal.h"
#include "battle/UnitSkinSprite.h"
#include "battle/UnitSkinSpriteMesh.h"
#include "battle/UnitSkinTransform.h"
#include "core/Screens.h"
#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/SkeletonAnimation.h"
#include "engine/SpriteMeshRenderer.h"

namespace game {

namespace {

// Adds a named child that draws one sprite mesh. The reference returned lets the builder list the
// same renderer in its skin component.
engine::SpriteMeshRenderer& MeshPart(engine::Object& parent, std::string name, std::string mesh) {
    auto& renderer = parent.AddChild(std::move(name)).AddComponent<engine::SpriteMeshRenderer>();
    renderer.spriteMesh = std::move(mesh);
    return renderer;
}

void BuildTamberlow(engine::Object& root) {
    // The unit view plays the model's animations through its animator.
    root.AddComponent<engine::Animator>();
    auto& skin = root.AddComponent<UnitSkinSpriteMesh>();
    // The first entry is what WearWeapon falls back to, and the weapon child below starts with the
    // same mesh.
    skin.weaponMeshes = {"Sword_Common", "Sword_Common_M"};
    skin.weaponSpriteInstances = {&MeshPart(root, "Weapon", "Sword_Common")};
    engine::Object& body = root.AddChild("Body");
    auto& head = MeshPart(body, "Head", "Tamberlow_Head");
    auto& torso = MeshPart(body, "Torso", "Tamberlow_Torso");
    auto& legs = MeshPart(body, "Legs", "Tamberlow_Legs");
    // This order of head, torso, legs is the one the skinParts lists below have to follow, because
    // parts and renderers are matched by index.
    skin.bodyMeshInstance = {&head, &torso, &legs};
    // The crimson chroma has two meshes for two targets, torso and legs. Wearing it first draws
    // Tamberlow_Skin_Rare and then replaces those two, so the head keeps Tamberlow_Skin_Rare_Head.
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
    // The axe is listed in weaponParts and not in meshRenderers, so a change of skin leaves its
    // material alone. The cape and body below belong to the skin instead.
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
    // This kind of skin has no default entry to fall back on: an id other than these two leaves
    // the renderer with an empty sprite name.
    skin.spriteSkins = {{"Thief", "Thief_Idle"}, {"Thief_Skin_Rare", "Thief_Skin_Rare_Idle"}};
    auto& picture = root.AddChild("Sprite").AddComponent<engine::SpriteRenderer>();
    picture.sprite = "Thief_Idle";
    picture.sortingLayerName = "Units";
    skin.spriteRenderers = {&picture};
}

// Adds one alternative look as a child whose name is also its sprite. The sprite is read back from
// the child because name has been moved from by then.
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
    // The first child is the default look, so Mage has to stay first under Parts, as Staff_Epic
    // does under Weapons. The flags show one body look and one weapon before the model is dressed.
    Look(parts, "Mage", true);
    Look(parts, "Mage_Skin_Rare", false);
    // The aura is a sibling of the looks, so wearing Mage switches its picture off. Its particle
    // system makes UnitSkinTransform keep the object active, and the effect goes on.
    engine::Object& aura = Look(parts, "Mage_Aura", true);
    aura.AddComponent<engine::ParticleSystem>();
    engine::Object& weapons = root.AddChild("Weapons");
    Look(weapons, "Staff_Epic", true);
    Look(weapons, "Staff_Epic_M", false);
    skin.partsParent = {&parts};
    skin.weaponParents = &weapons;
}

// A hero without looks of its own yet: one picture, worn as its only skin.
void BuildPlainHero(engine::Object& root, const std::string& name) {
    root.AddComponent<engine::Animator>();
    auto& skin = root.AddComponent<UnitSkinSprite>();
    // For Paladin this gives the skin id Paladin with the picture Paladin_Idle. The same builder
    // serves the mythic skins, whose whole id is used as the name.
    skin.spriteSkins = {{name, name + "_Idle"}};
    auto& picture = root.AddChild("Sprite").AddComponent<engine::SpriteRenderer>();
    picture.sprite = name + "_Idle";
    picture.sortingLayerName = "Units";
    skin.spriteRenderers = {&picture};
}

// A stage's enemy or obstacle: a picture, and an animator for the units that act.
void BuildPlainUnit(engine::Object& root, const std::string& name, bool animated) {
    // Without an animator the unit view's handle stays empty, and its triggers then do nothing.
    if (animated)
        root.AddComponent<engine::Animator>();
    auto& picture = root.AddChild("Sprite").AddComponent<engine::SpriteRenderer>();
    picture.sprite = name;
    picture.sortingLayerName = "Units";
}

const std::vector<std::string> kPlainHeroes{"Paladin", "Priest", "Witch", "Assassin", "ElfArcher"};
// The mythic skins the skin shop sells are models of their own.
const std::vector<std::string> kMythicSkins{"skin.tamberlow.mythic", "skin.paladin.mythic"};
const std::vector<std::string> kEnemies{"Goblin", "Orc", "Wolf"};
const std::vector<std::string> kObstacles{"Rock"};

} // namespace

// The paths have to match what UnitView puts together from the unit type and the model name, such
// as Units/Goblin or Obstacles/Rock. A path that is not registered leaves the unit without a
// model.
void RegisterUnitModels(ScreenRegistry& registry) {
    constexpr std::string_view kArea = "battle";
    registry.RegisterTemplate(kArea, "Units/Tamberlow", BuildTamberlow);
    registry.RegisterTemplate(kArea, "Units/Barbarian", BuildBarbarian);
    registry.RegisterTemplate(kArea, "Units/Thief", BuildThief);
    registry.RegisterTemplate(kArea, "Units/Mage", BuildMage);
    // Each lambda keeps its own copy of the name, so the builder does not depend on the loop
    // variable when it runs later.
    for (const std::string& hero : kPlainHeroes)
        registry.RegisterTemplate(kArea, "Units/" + hero,
                                  [hero](engine::Object& root) { BuildPlainHero(root, hero); });
    for (const std::string& skin : kMythicSkins)
        registry.RegisterTemplate(kArea, "Units/" + skin,
                                  [skin](engine::Object& root) { BuildPlainHero(root, skin); });
    for (const std::string& enemy : kEnemies)
        registry.RegisterTemplate(kArea, "Units/" + enemy,
                                  [enemy](engine::Object& root) { BuildPlainUnit(root, enemy, true); });
    for (const std::string& obstacle : kObstacles)
        registry.RegisterTemplate(kArea, "Obstacles/" + obstacle, [obstacle](engine::Object& root) {
            BuildPlainUnit(root, obstacle, false);
        });
}

} // namespace game
