// The four kinds of hero-model look: which mesh, material, picture or child each wear operation puts on,
// and the fall-backs for ids that name nothing. The models are the game's own "Units/" templates.
#include "battle/UnitSkinSkeletal.h"
#include "battle/UnitSkinSprite.h"
#include "battle/UnitSkinSpriteMesh.h"
#include "battle/UnitSkinTransform.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/SpriteMeshRenderer.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Object;
using engine::SpriteMeshRenderer;
using Names = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so each one starts with its own world.
// That is why tests can append entries to a skin's lists or count log lines exactly without
// clearing anything first.
class UnitSkinTest : public ::testing::Test {
protected:
    testing_support::TestWorld world{{.gameScreens = true}};

    // The hero must name a template whose instantiated object carries the Skin component. The
    // checks are EXPECT because ASSERT macros need a function that returns void, and this one
    // returns a reference that callers read and edit in place.
    template <class Skin> Skin& Model(const std::string& hero) {
        Object* model = world.engine().resources().Instantiate("Units/" + hero);
        EXPECT_NE(model, nullptr);
        Skin* skin = model ? model->GetComponent<Skin>() : nullptr;
        EXPECT_NE(skin, nullptr);
        return *skin;
    }
};

// Names come out in list order, so a comparison checks which slot holds which mesh and not just
// the set of meshes. A slot without a mesh gives an empty string. Each reference is dereferenced,
// so it must point to a live renderer.
Names Meshes(const std::vector<game::SpriteMeshRendererRef>& renderers) {
    Names names;
    for (const auto& renderer : renderers)
        names.push_back(renderer->spriteMesh);
    return names;
}

// ---- sprite meshes

TEST_F(UnitSkinTest, SpriteMeshWeaponsAreFoundByIdAndAnUnknownIdShowsTheDefaultWeapon) {
    auto& skin = Model<game::UnitSkinSpriteMesh>("Tamberlow");
    skin.WearWeapon("Sword_Common_M");
    EXPECT_EQ(Meshes(skin.weaponSpriteInstances), Names{"Sword_Common_M"});
    EXPECT_EQ(skin.WornWeapon(), "Sword_Common_M");
    // No weapon has this id, so the default appears, and the worn weapon is reported as the one on
    // show, "Sword_Common", not as the id that was asked for.
    skin.WearWeapon("X");
    EXPECT_EQ(Meshes(skin.weaponSpriteInstances), Names{"Sword_Common"});
    EXPECT_EQ(skin.WornWeapon(), "Sword_Common");
}

TEST_F(UnitSkinTest, SpriteMeshSkinsDressTheBodyAndFallBackToTheDefaultSkin) {
    auto& skin = Model<game::UnitSkinSpriteMesh>("Tamberlow");
    // The order is head, torso, legs, matching the slots of the body renderers.
    const Names rare{"Tamberlow_Skin_Rare_Head", "Tamberlow_Skin_Rare_Torso", "Tamberlow_Skin_Rare_Legs"};
    const Names base{"Tamberlow_Head", "Tamberlow_Torso", "Tamberlow_Legs"};
    skin.WearSkin("Tamberlow_Skin_Rare");
    EXPECT_EQ(Meshes(skin.bodyMeshInstance), rare);
    skin.WearSkin("Nobody_Skin");
    EXPECT_EQ(Meshes(skin.bodyMeshInstance), base);
    EXPECT_EQ(skin.WornSkin(), "Tamberlow");

    // A skin entry without parts also shows the default; one with fewer parts leaves the rest bare.
    skin.skinStructsSpriteMesh.push_back({"Empty", {}, {}});
    // One part for three body slots: slot 0 gets "Short_Head" and slots 1 and 2 are emptied, so
    // they do not keep the previous skin's torso and legs.
    skin.skinStructsSpriteMesh.push_back({"Short", {"Short_Head"}, {}});
    // The rare skin goes on first so that finding the base meshes after "Empty" proves a change.
    // The body already wore them after the unknown id above.
    skin.WearSkin("Tamberlow_Skin_Rare");
    skin.WearSkin("Empty");
    EXPECT_EQ(Meshes(skin.bodyMeshInstance), base);
    skin.WearSkin("Short");
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(Meshes(skin.bodyMeshInstance), (Names{"Short_Head", "", ""}));
}

TEST_F(UnitSkinTest, AChromaBringsItsOwnSkinThenRecoloursItsTargets) {
    auto& skin = Model<game::UnitSkinSpriteMesh>("Tamberlow");
    // Starting from a skin other than the chroma's own makes the switch visible: the head ends up
    // with the rare mesh, which only a change of skin can explain.
    skin.WearSkin("Tamberlow"); // wearing skin A
    skin.WearChroma("Tamberlow_Chroma_Crimson");
    // The crimson chroma recolours torso and legs only, so the head keeps the mesh of the skin
    // that was put on first. If the skin went on after the recolour, it would overwrite slots 1
    // and 2.
    EXPECT_EQ(Meshes(skin.bodyMeshInstance),
              (Names{"Tamberlow_Skin_Rare_Head", "Tamberlow_Chroma_Crimson_Torso",
                     "Tamberlow_Chroma_Crimson_Legs"}));
    EXPECT_EQ(skin.WornSkin(), "Tamberlow_Skin_Rare");
    EXPECT_EQ(skin.WornChroma(), "Tamberlow_Chroma_Crimson");
    EXPECT_TRUE(world.log().Faults().empty());

    // An unknown chroma changes nothing and is logged as an exception; it does not reach the caller.
    const Names before = Meshes(skin.bodyMeshInstance);
    skin.WearChroma("Nobody_Chroma");
    EXPECT_EQ(Meshes(skin.bodyMeshInstance), before);
    EXPECT_EQ(skin.WornChroma(), "Tamberlow_Chroma_Crimson");
    EXPECT_EQ(world.log().Of(engine::LogType::Exception, "Nobody_Chroma").size(), 1u);

    // A new skin drops the recolour.
    skin.WearSkin("Tamberlow_Skin_Rare");
    // Slot 1 is the torso, one of the two slots the chroma had changed, so the rare mesh here
    // shows that the recolour is gone.
    EXPECT_EQ(Meshes(skin.bodyMeshInstance)[1], "Tamberlow_Skin_Rare_Torso");
    EXPECT_EQ(skin.WornChroma(), "");
}

TEST_F(UnitSkinTest, ASpriteMeshModelWithoutLooksOrWithShortChromaTargetsKeepsWhatItCanAndLogs) {
    Object& root = Object::Create("Bare");
    auto& skin = root.AddComponent<game::UnitSkinSpriteMesh>();
    auto& body = root.AddChild("Body").AddComponent<SpriteMeshRenderer>();
    body.spriteMesh = "Bare_Body";
    // The same renderer stands in both lists, so one unchanged mesh name answers for the weapon
    // call and the skin call together. With no looks to choose from, each call logs one error,
    // which makes the two counted below.
    skin.bodyMeshInstance = {&body};
    skin.weaponSpriteInstances = {&body};
    skin.WearWeapon("Sword_Common");
    skin.WearSkin("Any");
    EXPECT_EQ(body.spriteMesh, "Bare_Body");
    EXPECT_EQ(world.log().Of(engine::LogType::Error).size(), 2u);

    // Two chroma parts for one target: the target takes the first, the second is reported.
    skin.skinStructsSpriteMesh = {{"Base", {"Base_Body"}, {{"Tint", {"Tint_Body", "Tint_Extra"}, {&body}}}}};
    // The chroma belongs to "Base", whose body mesh is "Base_Body". Part 0, "Tint_Body", goes on
    // target 0 and is what remains, while part 1 has no target and leads to the single warning.
    skin.WearChroma("Tint");
    EXPECT_EQ(body.spriteMesh, "Tint_Body");
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Tint").size(), 1u);
}

// ---- skeletal materials

TEST_F(UnitSkinTest, SkeletalMaterialsGoOnTheirRenderersOrTheDefaultMaterialDoes) {
    auto& skin = Model<game::UnitSkinSkeletal>("Barbarian");
    struct Case {
        const char* weapon;
        const char* skin;
        const char* weaponMaterial;
        const char* bodyMaterial;
    };
    // The cases run on one model in order, so the second has to replace the materials the first
    // put on. An id without a match and an empty id both end at "Barbarian_Default".
    for (const Case& c : {Case{"Axe_Rare_M", "Barbarian_Skin_Epic", "Axe_Rare_M", "Barbarian_Skin_Epic"},
                          Case{"axe_rare", "Missing", "Barbarian_Default", "Barbarian_Default"},
                          Case{"", "", "Barbarian_Default", "Barbarian_Default"}}) {
        SCOPED_TRACE(c.weapon);
        skin.WearWeapon(c.weapon);
        skin.WearSkin(c.skin);
        EXPECT_EQ(skin.weaponParts[0]->material, c.weaponMaterial);
        EXPECT_EQ(skin.meshRenderers[0]->material, c.bodyMaterial);
        EXPECT_EQ(skin.skinnedMeshRenderers[0]->material, c.bodyMaterial);
        // Only the material changes with the skin. The skinned renderer keeps its mesh in all
        // three cases.
        EXPECT_EQ(skin.skinnedMeshRenderers[0]->mesh, "Barbarian_Body");
        EXPECT_EQ(skin.WornWeapon(), c.weaponMaterial);
    }
}

// ---- pictures

TEST_F(UnitSkinTest, SpriteSkinsSwapThePictureAndAnUnknownSkinLeavesNone) {
    auto& skin = Model<game::UnitSkinSprite>("Thief");
    engine::SpriteRenderer& picture = *skin.spriteRenderers[0];
    skin.WearSkin("Thief_Skin_Rare");
    EXPECT_EQ(picture.sprite, "Thief_Skin_Rare_Idle");
    skin.WearWeapon("Sword_Common"); // a picture model has no weapon
    EXPECT_EQ(picture.sprite, "Thief_Skin_Rare_Idle");
    EXPECT_EQ(skin.WornWeapon(), "");
    skin.WearSkin("Nobody_Skin");
    // Picture models have no default to fall back on, unlike the sprite-mesh and skeletal ones: an
    // unknown id clears the picture and the worn skin.
    EXPECT_EQ(picture.sprite, "");
    EXPECT_EQ(skin.WornSkin(), "");
}

// ---- child objects

struct Shown {
    bool active;
    // Held apart from the active flag because an effect child can be active while its picture is
    // off.
    bool pictureOn;
    // EXPECT_EQ needs this to compare both flags at once.
    bool operator==(const Shown&) const = default;
};

// The parent must have a child of this name with a SpriteRenderer on it, as neither lookup is
// checked. The active flag is the child's own.
Shown State(const Object& parent, const std::string& name) {
    const Object* child = parent.Find(name);
    return {child->activeSelf(), child->GetComponent<engine::SpriteRenderer>()->enabled()};
}

TEST_F(UnitSkinTest, TransformSkinsShowTheNamedChildAndKeepEffectChildrenActive) {
    auto& skin = Model<game::UnitSkinTransform>("Mage");
    const Object& parts = *skin.partsParent[0];
    skin.WearSkin("Mage_Skin_Rare");
    EXPECT_EQ(State(parts, "Mage_Skin_Rare"), (Shown{true, true}));
    EXPECT_EQ(State(parts, "Mage"), (Shown{false, false}));
    EXPECT_EQ(State(parts, "Mage_Aura"), (Shown{true, false})); // an effect stays active, its picture off
    EXPECT_EQ(skin.WornSkin(), "Mage_Skin_Rare");

    skin.WearSkin("Nobody_Skin"); // the first child of every parent
    EXPECT_EQ(State(parts, "Mage"), (Shown{true, true}));
    EXPECT_EQ(State(parts, "Mage_Skin_Rare"), (Shown{false, false}));
    EXPECT_EQ(skin.WornSkin(), "Mage");
}

TEST_F(UnitSkinTest, AMatchUnderOneTransformParentKeepsEveryParentFromFallingBack) {
    auto& skin = Model<game::UnitSkinTransform>("Mage");
    Object& hat = skin.gameObject().AddChild("Hat");
    Object& plain = hat.AddChild("Hat_Plain");
    plain.AddComponent<engine::SpriteRenderer>();
    skin.partsParent.push_back(&hat);
    // The rare skin exists under the first parent but not under the hat. A fall-back decided for
    // each parent alone would show "Hat_Plain", the hat's first child. One match anywhere rules
    // that out, so it is hidden with its picture off.
    skin.WearSkin("Mage_Skin_Rare");
    EXPECT_FALSE(plain.activeSelf());
    EXPECT_FALSE(plain.GetComponent<engine::SpriteRenderer>()->enabled());
}

TEST_F(UnitSkinTest, TransformWeaponsShowTheNamedChildOrTheFirstAndChromasChangeNothing) {
    auto& skin = Model<game::UnitSkinTransform>("Mage");
    const Object& weapons = *skin.weaponParents;
    skin.WearWeapon("Staff_Epic_M");
    EXPECT_EQ(State(weapons, "Staff_Epic_M"), (Shown{true, true}));
    EXPECT_EQ(State(weapons, "Staff_Epic"), (Shown{false, false}));
    // The epic M staff is not the first child, so the return to "Staff_Epic" is a visible change
    // and not a leftover.
    skin.WearWeapon("staff_epic_m"); // names are compared exactly
    EXPECT_EQ(State(weapons, "Staff_Epic"), (Shown{true, true}));
    EXPECT_EQ(State(weapons, "Staff_Epic_M"), (Shown{false, false}));
    EXPECT_EQ(skin.WornWeapon(), "Staff_Epic");

    // This id is a skin that WearSkin would find, so the unchanged parts show that the chroma call
    // itself does nothing, not that the name was unknown.
    skin.WearChroma("Mage_Skin_Rare");
    EXPECT_EQ(State(*skin.partsParent[0], "Mage"), (Shown{true, true}));
    EXPECT_EQ(skin.WornChroma(), "");
}

TEST_F(UnitSkinTest, ChromasChangeNothingOnSkeletalAndPictureModels) {
    auto& skeletal = Model<game::UnitSkinSkeletal>("Barbarian");
    skeletal.WearChroma("Barbarian_Skin_Rare");
    EXPECT_EQ(skeletal.skinnedMeshRenderers[0]->material, "Barbarian_Default");
    auto& sprite = Model<game::UnitSkinSprite>("Thief");
    sprite.WearChroma("Thief_Skin_Rare");
    EXPECT_EQ(sprite.spriteRenderers[0]->sprite, "Thief_Idle");
    // A chroma on these models is ignored silently, whereas an unknown one on a sprite-mesh model
    // is logged as an exception.
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
