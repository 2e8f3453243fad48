// The reward effects that need no pop-up: the currency icon that flies to the player's bar, on the
// clock, and the notification panel with its amounts.
#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/NotificationPanel.h"
#include "missions/RewardUIEffectManager.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game::NotificationPanel;
using game::RewardUIEffectManager;
using testing_support::TestWorld;

// Checks the reward effects in a small scene that holds just the sound manager and the effect
// manager. The tests call the effect manager, move the engine's clock on by hand and read the
// results from the icons, the notification panel and the list of sounds played. That list grows
// through a test, so counts are either totals since the scene opened or compared with a count
// taken before.
struct RewardEffectsTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    RewardUIEffectManager* effects = nullptr;

    void SetUp() override {
        engine.scenes().Register("Effects", [](engine::Scene& scene) {
            game::SoundManager::Build(scene);
            RewardUIEffectManager::Build(scene);
        });
        // Opening the scene runs the registered builder, so Instance() is asked for only
        // afterwards. If it is null, the fatal assertion in SetUp keeps gtest from running the
        // test body.
        world.Open("Effects");
        effects = RewardUIEffectManager::Instance();
        ASSERT_NE(effects, nullptr);
    }
    std::size_t Plays(const std::string& clip) const {
        std::size_t count = 0;
        for (const auto& play : engine.audio().plays())
            count += play.clip == clip;
        return count;
    }
    engine::Vector3 World(const engine::Handle<engine::Object>& object) {
        return object.Get()->transform().position();
    }
    std::vector<std::string> ShownIcons() const {
        std::vector<std::string> shown;
        // Empty handles are skipped because one test clears a slot of this array.
        for (const auto& icon : effects->rewardObject)
            if (icon.Get() && icon.Get()->activeSelf())
                shown.push_back(icon.Get()->name());
        return shown;
    }
};

TEST_F(RewardEffectsTest, EachCurrencyCodeHasItsSlot) {
    // The number is the index into rewardObject, so the order of the icons there and these codes
    // have to change together.
    const std::pair<const char*, std::size_t> slots[] = {
        {"GD", 0}, {"RN", 1}, {"GM", 2}, {"FD", 3}, {"XP", 4}, {"MT", 5}, {"AT", 6}, {"BK", 7}, {"TP", 8}};
    for (const auto& [code, slot] : slots)
        EXPECT_EQ(RewardUIEffectManager::RewardSlot(code), slot) << code;
    // The match is exact and case-sensitive: "gd" and "GDX" find nothing, although "GD" does.
    for (const char* code : {"PK", "MN", "gd", "", "GDX"})
        EXPECT_EQ(RewardUIEffectManager::RewardSlot(code), std::nullopt) << code;
}

TEST_F(RewardEffectsTest, TheIconFliesFromTheStartTowardsTheBarAndIsPutBackAfterASecond) {
    // Slot 4 is the icon for "XP", the code shown below.
    engine::Object& icon = *effects->rewardObject[4].Get();
    const engine::Vector3 home = icon.transform().localPosition;
    const engine::Vector3 start = World(effects->startingPosition);
    const engine::Vector3 hud = World(effects->playerHudPlaceHolder);
    // With equal ends the icon would not move, and the position check would prove nothing.
    ASSERT_NE(start, hud);

    effects->ShowRewardEffect("XP");
    EXPECT_EQ(Plays("CurrencyGain"), 1u);
    EXPECT_EQ(ShownIcons(), std::vector<std::string>{icon.name()});
    // 1.8 s from the start to the bar, linearly: a quarter of the way at 0.45 s.
    engine.RunFor(0.45);
    // 0.45 / 1.8 = 0.25 of the way. The tolerance of 8 units on each axis leaves room for the
    // motion advancing in whole frames.
    const engine::Vector3 at = icon.transform().position();
    const engine::Vector3 expected = start + (hud - start) * 0.25f;
    EXPECT_NEAR(at.x, expected.x, 8.0f);
    EXPECT_NEAR(at.y, expected.y, 8.0f);
    // Brings the clock to 0.95 s, just short of the second; the next step takes it to 1.05 s, just
    // past it.
    engine.RunFor(0.5);
    EXPECT_TRUE(icon.activeSelf());
    // Hidden a second after it started, 0.8 s before the motion would have ended, and back home.
    engine.RunFor(0.1);
    EXPECT_FALSE(icon.activeSelf());
    EXPECT_EQ(icon.transform().localPosition, home);
    // Now at 2.05 s, beyond the 1.8 s of the flight, so a motion still running would have shown
    // itself.
    engine.RunFor(1.0);
    EXPECT_EQ(icon.transform().localPosition, home) << "the motion does not carry it off again";
}

TEST_F(RewardEffectsTest, ACodeWithoutAnIconOnlyPlaysTheSound) {
    // Two ways to have no icon: "PK" and "" have no slot at all, while "GM" has slot 2 but its
    // handle is now empty.
    effects->rewardObject[2] = {};
    for (const char* code : {"PK", "", "GM"}) {
        SCOPED_TRACE(code);
        const std::size_t before = Plays("CurrencyGain");
        effects->ShowRewardEffect(code);
        engine.RunFor(0.5);
        EXPECT_EQ(Plays("CurrencyGain"), before + 1);
        EXPECT_TRUE(ShownIcons().empty());
    }
    EXPECT_TRUE(world.log().Faults().empty());
}

// Gathers what the panel shows into one value, so that each step is checked with a single
// comparison covering the entries that should not have changed as well.
struct PanelState {
    bool shown;
    std::string message, gold, rune, gem, exp; // "" for a hidden entry
    bool operator==(const PanelState&) const = default;
};

// gtest uses this to print both states when a comparison fails.
std::ostream& operator<<(std::ostream& out, const PanelState& s) {
    return out << s.shown << " '" << s.message << "' " << s.gold << "/" << s.rune << "/" << s.gem << "/"
               << s.exp;
}

TEST_F(RewardEffectsTest, TheNotificationShowsTheAmountsThatAreNotZeroAndKeepsThemUntilReset) {
    NotificationPanel* panel = effects->Notification();
    ASSERT_NE(panel, nullptr);
    const auto state = [&] {
        const auto amount = [](const engine::Handle<engine::Object>& entry) {
            engine::Object* object = entry.Get();
            if (!object || !object->activeSelf())
                return std::string();
            // The amount is the last Text under the entry; passing true includes inactive children
            // in the search.
            return object->GetComponentsInChildren<engine::Text>(true).back()->text;
        };
        return PanelState{panel->gameObject().activeSelf(), panel->notificationText.Get()->text,
                          amount(panel->goldReward),        amount(panel->runeReward),
                          amount(panel->gemReward),         amount(panel->expReward)};
    };
    EXPECT_EQ(state(), (PanelState{false, "", "", "", "", ""}));

    effects->ShowNotificationForReward("Come back tomorrow", 100, 50, 20, 0);
    // The amounts come in the order gold, rune, gem, experience; the 0 leaves the experience entry
    // hidden.
    EXPECT_EQ(state(), (PanelState{true, "Come back tomorrow", "100", "50", "20", ""}));
    EXPECT_EQ(Plays("Notification"), 1u);

    // A second call writes its own amounts; the entries of the first stay shown.
    effects->ShowNotificationForReward("All done", 300, 0, 0, 0);
    // A 0 means "leave alone", not "hide": gold changes from 100 to 300, while 50 and 20 stay from
    // the first call.
    EXPECT_EQ(state(), (PanelState{true, "All done", "300", "50", "20", ""}));
    effects->ShowNotificationForReward("Experience", 0, 0, 0, 75);
    EXPECT_EQ(state(), (PanelState{true, "Experience", "300", "50", "20", "75"}));

    panel->ResetRewards();
    // Resetting clears the message and hides the entries but leaves the panel itself open.
    EXPECT_EQ(state(), (PanelState{true, "", "", "", "", ""}));

    // The bare message goes to the same text; the close button resets and hides.
    effects->ThrowNotification("Your name is Aldric");
    EXPECT_EQ(state(), (PanelState{true, "Your name is Aldric", "", "", "", ""}));
    effects->ShowNotificationForReward("Gold", 10, 0, 0, 0);
    ASSERT_TRUE(panel->gameObject().Find("CloseButton")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(state(), (PanelState{false, "", "", "", "", ""}));
    // Four reward notifications and one bare message make five; resetting and closing play no such
    // sound.
    EXPECT_EQ(Plays("Notification"), 5u);
}

} // namespace
