/*
 * Exercises small, separate battle scripts: the power formula, slash effects, the sliding stats
 * panel, the figure animations, the potion counter and two data assets. Where a script needs a
 * running engine, the test makes a TestWorld first, attaches the script with its Build function
 * and runs a frame so that it starts. Later frames move game time on, and the test then reads the
 * objects the script has changed.
 */
#include "backend/Profile.h"
#include "battle/AnimationManager.h"
#include "battle/PowerCalculator.h"
#include "battle/QuestInfos.h"
#include "battle/SkinDatabase.h"
#include "battle/SlashScript.h"
#include "battle/StatsPanel.h"
#include "battle/TrasnferPotionCounter.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

using testing_support::TestWorld;

TEST(PowerCalculatorTest, LevelWeighsTwentyAndTheRestOneEach) {
    struct Case {
        int level, attack, hp, skill, power;
    };
    // Power is 20 * level + attack + hp + skill: 3 * 20 + 50 + 400 + 20 = 530. A negative attack
    // is subtracted, 20 - 5 = 15, and a sum too large for an int is held at INT_MAX instead of
    // wrapping.
    const Case cases[] = {
        {3, 50, 400, 20, 530}, {0, 0, 0, 0, 0}, {1, -5, 0, 0, 15}, {INT_MAX, INT_MAX, 0, 0, INT_MAX}};
    game::PowerCalculator calculator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        EXPECT_EQ(calculator.CalculatePower(c.level, c.attack, c.hp, c.skill), c.power);
        EXPECT_EQ(calculator._power, c.power);
    }
}

TEST(SlashScriptTest, EachFormLastsItsTime) {
    struct Case {
        const char* name;
        int form;
        double lasts; // seconds of game time
    };
    // Both the form and the object's name decide the time: form 2 lasts 0.8 s on "Knight" but 0.5
    // s on "RedDragonSlash", while form 0 lasts 0.4 s on either.
    const Case cases[] = {{"Knight", 0, 0.4},         {"Knight", 3, 0.4},        {"Knight", 5, 0.4},
                          {"Knight", 2, 0.8},         {"Knight", 4, 0.8},        {"Knight", 1, 0.8},
                          {"RedDragonSlash", 2, 0.5}, {"RedDragonSlash", 0, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " form " << c.form);
        TestWorld world;
        engine::Object& effect = engine::Object::Create(c.name);
        game::SlashScript::Build(effect).UnitForm = c.form;
        // The handle reads as false once its object is destroyed, so it can be tested after the
        // effect has gone, when the reference could no longer be used.
        engine::Handle<engine::Object> handle = &effect;
        world.engine().RunFrames(1); // Start
        // The two runs bracket the end. For 0.4 s the effect must still exist after the first
        // frame plus 0.35 s, and be gone 0.07 s later.
        world.engine().RunFor(c.lasts - 0.05);
        ASSERT_TRUE(handle);
        world.engine().RunFor(0.07);
        EXPECT_FALSE(handle);
    }
}

TEST(SlashScriptTest, RedDragonShowsItsFireHitBeforeItGoes) {
    TestWorld world;
    engine::Object& effect = engine::Object::Create("RedDragonAttack");
    game::SlashScript::Build(effect).UnitForm = 2;
    // The sprite has to change between 0.25 s and 0.35 s.
    world.engine().RunFor(0.25);
    EXPECT_EQ(effect.GetComponent<engine::SpriteRenderer>()->sprite, "Slash");
    world.engine().RunFor(0.1);
    EXPECT_EQ(effect.GetComponent<engine::SpriteRenderer>()->sprite, "FireHit");
}

TEST(StatsPanelTest, TwoSlidesBringThePanelsBackWithTheSkillPanelDeeper) {
    TestWorld world;
    // Both panels exist before the slider's first frame, by the end of which skillPanel points at
    // this object. Build is given just the slider's own object.
    engine::Object& skills = engine::Object::Create("InfoPAnel");
    engine::Object& stats = engine::Object::Create("StatsPanel");
    skills.transform().localPosition = {1, 2, 0};
    stats.transform().localPosition = {5, 0, 0};
    engine::Object& own = engine::Object::Create("Slider");
    game::StatsPanel& panel = game::StatsPanel::Build(own);
    world.engine().RunFrames(1);
    ASSERT_EQ(panel.skillPanel.Get(), &skills);
    // The first slide moves the slider 3.45 and the stats panel 3.2 to the left; each run of 1.5 s
    // lets a slide finish before its end position is read.
    panel.HideShowPanel();
    world.engine().RunFor(1.5);
    EXPECT_FALSE(panel.isShown);
    EXPECT_NEAR(own.transform().localPosition.x, -3.45f, 1e-4f);
    EXPECT_NEAR(stats.transform().localPosition.x, 5 - 3.2f, 1e-4f);
    panel.HideShowPanel();
    world.engine().RunFor(1.5);
    EXPECT_TRUE(panel.isShown);
    EXPECT_NEAR(own.transform().localPosition.x, 0, 1e-4f);
    EXPECT_NEAR(stats.transform().localPosition.x, 5, 1e-4f);
    EXPECT_NEAR(skills.transform().localPosition.x, 1, 1e-4f);
    // The skill panel returns to its old x, but its z goes from 0 to 3 over the two slides.
    EXPECT_NEAR(skills.transform().localPosition.z, 3, 1e-4f);
}

TEST(AnimationManagerTest, StartsIdleAndFiresEachActionOnEveryFigure) {
    TestWorld world;
    engine::Object& row = engine::Object::Create("Row");
    game::AnimationManager& manager = game::AnimationManager::Build(row);
    // The figures are added before the first frame so that they receive the "idle" trigger as
    // well; the loop below expects it first on each one.
    for (int i = 0; i < 61; ++i) // enough figures that both flinches show
        manager.objects.emplace_back(&row.AddChild("Extra").AddComponent<engine::Animator>().gameObject());
    world.engine().RunFrames(1);
    manager.Attack();
    manager.Hurt();
    std::set<std::string> hurts;
    for (const auto& object : manager.objects) {
        const auto& fired = object->GetComponent<engine::Animator>()->triggers();
        // One trigger from the start, one from Attack and one from Hurt. The hurt trigger may
        // differ between figures, so those are gathered in a set.
        ASSERT_EQ(fired.size(), 3u);
        EXPECT_EQ(fired[0], "idle");
        EXPECT_EQ(fired[1], "attack1");
        hurts.insert(fired[2]);
    }
    EXPECT_EQ(hurts, (std::set<std::string>{"hurt1", "hurt2"}));
}

TEST(TrasnferPotionCounterTest, ADisabledOrDestroyedCounterIsNoLongerListening) {
    TestWorld world;
    engine::Object& object = engine::Object::Create("Potions");
    game::TrasnferPotionCounter& counter = game::TrasnferPotionCounter::Build(object);
    world.engine().RunFrames(1);
    EXPECT_TRUE(counter.transferPotionKey);
    engine::Destroy(object);
    // This frame lets the destruction finish before the profile event is raised.
    world.engine().RunFrames(1);
    game::Profile::UpdateProfileCurreny({}); // would reach a freed counter if it were still subscribed
}

TEST(PrototypeAssetsTest, NewAssetsHoldTheirDefaultsAndSavedOnesReadBack) {
    const game::QuestInfos fresh;
    EXPECT_EQ(fresh.quest2Duration, 58);
    EXPECT_EQ(fresh.btnText3, "01:30 Hrs");
    // Only two fields are saved here. Those absent from the text keep their defaults, as
    // quest5Duration does with 180.
    auto saved = engine::ReadRecord<game::QuestInfos>(R"({"quest1Duration":15,"btnText1":"15:00 Min"})");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->quest1Duration, 15);
    EXPECT_EQ(saved->quest5Duration, 180);
    // The hero class is stored as a number, and 7 reads back as Mage.
    auto skins = engine::ReadRecord<game::SkinDatabase>(
        R"({"skinData":[{"itemID":"MageSkin1","skinName":"Ember","heroClass":7}]})");
    ASSERT_TRUE(skins);
    ASSERT_EQ(skins->skinData.size(), 1u);
    EXPECT_EQ(skins->skinData[0].heroClass, protocol::HeroClass::Mage);
}

} // namespace
