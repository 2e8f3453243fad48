// The reward pop-up: lines in queue order, one per press, with their picture, name, amount, glow and
// sound; the caller's queue emptied as it goes; the finishing action once, before the panel goes.
#include "core/LoadingManager.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "missions/RewardController.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::RewardController;
using game::RewardModel;
using game::RewardQueue;
using testing_support::TestWorld;

// What the panel shows for one reward line, gathered into a value so that a single comparison
// checks all of it. The defaulted equality covers every field, so a field added here must also be
// filled in Current and in the expected lines.
struct Shown {
    std::string picture;
    std::string name;
    std::string amount;
    bool glow = false;
    // The last clip the engine played, not a property of the panel.
    std::string sound;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it when a comparison fails;
// without it the failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << shown.picture << "/" << shown.name << "/" << shown.amount << "/" << shown.glow << "/"
               << shown.sound;
}

struct RewardPanelTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();

    void SetUp() override { world.Open("Login"); }

    // Adds the panel as every caller does.
    RewardController* OpenPanel() {
        game::LoadingManager::Instance()->Open(RewardController::kPanelName);
        // Opening takes some frames, so the engine runs until the controller exists, for a second
        // at most. EXPECT is used because ASSERT cannot return from a function with a value; the
        // callers assert on the pointer instead.
        EXPECT_TRUE(engine.RunUntil([] { return RewardController::Instance() != nullptr; }, 1.0));
        return RewardController::Instance();
    }
    // Looks the scene up afresh and accepts that it may be gone, so it can be asked at any time.
    // Panel dereferences its lookups unchecked and is only for use while the scene is loaded.
    bool PanelLoaded() const {
        auto* scene = engine.scenes().GetSceneByName(RewardController::kPanelName);
        return scene && scene->isLoaded();
    }
    engine::Object& Panel() const {
        return *engine.scenes()
                    .GetSceneByName(RewardController::kPanelName)
                    ->FindRoot(RewardController::kPanelName);
    }
    void Press() { Panel().Find("NextButton")->GetComponent<engine::Button>()->Click(); }
    std::string LastSound() const {
        const auto& plays = engine.audio().plays();
        return plays.empty() ? std::string() : plays.back().clip;
    }
    Shown Current() const {
        const engine::Object& panel = Panel();
        return {panel.Find("Reward")->GetComponent<engine::Image>()->sprite,
                panel.Find("RewardName")->GetComponent<engine::Text>()->text,
                panel.Find("RewardAmount")->GetComponent<engine::Text>()->text,
                panel.Find("Glow")->activeSelf(), LastSound()};
    }
};

TEST_F(RewardPanelTest, ShowsEachLineOnePressAtATimeThenFinishesOnceAndCloses) {
    RewardController* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    auto queue = std::make_shared<RewardQueue>(RewardQueue{
        {"Bow_Legendary_Sprite", "Legendary Bow", 1, true},
        {"GD", "Gold", 0, false},
        {"RN", "Runes", -5, false},
    });
    int finished = 0;
    bool loadedWhenFinished = false;
    panel->DisplayReward(queue, [&] {
        ++finished;
        // Notes whether the scene was still loaded when the action ran, which is what proves the
        // order: action first, unloading after.
        loadedWhenFinished = PanelLoaded();
    });

    // The amount is "x" and the plain number, so 0 gives "x0" and -5 gives "x-5". The line with
    // the glow plays a different clip from the two without.
    const std::vector<Shown> expected{
        {"Bow_Legendary_Sprite", "Legendary Bow", "x1", true, "LevelingUp"},
        {"GD", "Gold", "x0", false, "ChestOpen"},
        {"RN", "Runes", "x-5", false, "ChestOpen"},
    };
    for (std::size_t line = 0; line < expected.size(); ++line) {
        SCOPED_TRACE(line);
        // DisplayReward itself shows the first line, so only the later ones need a press.
        if (line > 0)
            Press();
        EXPECT_EQ(Current(), expected[line]);
        // With three lines the sizes run 2, 1, 0: a line leaves the queue when it is shown, not
        // when it is dismissed.
        EXPECT_EQ(queue->size(), expected.size() - line - 1); // the caller's own queue empties
        EXPECT_EQ(finished, 0);
    }
    // The queue is empty but its last line is still on screen; this press dismisses it and runs
    // the action.
    Press();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(loadedWhenFinished);
    Press(); // before the panel is gone: the action does not run again
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(engine.RunUntil([&] { return !PanelLoaded(); }, 1.0));
    EXPECT_EQ(RewardController::Instance(), nullptr);
    EXPECT_EQ(finished, 1);
}

TEST_F(RewardPanelTest, NothingToShowFinishesAtOnce) {
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no queue" : "empty queue");
        RewardController* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        int finished = 0;
        panel->DisplayReward(missing ? nullptr : std::make_shared<RewardQueue>(), [&] { ++finished; });
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(Current().name, "");
        // Waits for the old panel to go before the next turn. Otherwise OpenPanel would find the
        // old controller still set and return it at once.
        ASSERT_TRUE(engine.RunUntil([&] { return !PanelLoaded(); }, 1.0));
    }
}

TEST_F(RewardPanelTest, ASecondQueueReplacesTheFirstAndItsAction) {
    RewardController* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    auto first =
        std::make_shared<RewardQueue>(RewardQueue{{"GD", "Gold", 1, false}, {"GM", "Gems", 2, false}});
    auto second = std::make_shared<RewardQueue>(RewardQueue{{"FD", "Food", 10, false}});
    std::vector<std::string> finished;
    panel->DisplayReward(first, [&] { finished.push_back("first"); });
    panel->DisplayReward(second, [&] { finished.push_back("second"); });
    EXPECT_EQ(Current().name, "Food");
    // The first queue held two lines: Gold left it when shown, and Gems is still there after the
    // replacement.
    EXPECT_EQ(first->size(), 1u); // dropped, not shown
    Press();
    // One press is enough, as the second queue's only line is already showing. The whole list is
    // compared, so a late call of the first action would fail too.
    EXPECT_EQ(finished, std::vector<std::string>{"second"});
}

} // namespace
