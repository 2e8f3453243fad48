// The achievements screen: one row per chain showing its first open tier, a medal per tier, the rewards
// or the claim button, the tabs by task type with their scroll, the dots, and the claim through the
// backend's reply.
#include "world/CampaignWorld.h"

#include "core/PopupHandler.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "missions/AchievementItemHandler.h"
#include "missions/AchievementPanelHandler.h"
#include "missions/MissionsDataHandler.h"
#include "protocol/CurrencyKeys.h"

#include <gmock/gmock.h>

namespace {

using game::AchievementItemHandler;
using game::AchievementPanelHandler;
using game::MissionsDataHandler;

// Stage chain: tier 01 claimed, 02 at its goal, 03 open. Boss chain: all claimed. A one-step profile
// achievement, one with a goal of 0, a Mine achievement to claim, and a name too short for a stem.
constexpr const char* kAchievements = R"([
    {"name":"Winner 01","reward":{"GD":"10"},"progress":1,"completed":true,"taskType":0,"args":{"Win":1},"incremental":true},
    {"name":"Winner 02","reward":{"GD":"20"},"progress":5,"taskType":0,"args":{"Win":5},"incremental":true},
    {"name":"Winner 03","reward":{"GD":"30","GM":"2"},"progress":5,"taskType":0,"args":{"Win":9},"incremental":true},
    {"name":"Hunter 01","reward":{"GD":"10"},"progress":1,"completed":true,"taskType":2,"args":{"Hit":1},"incremental":true},
    {"name":"Hunter 02","reward":{"GD":"10"},"progress":2,"completed":true,"taskType":2,"args":{"Hit":2},"incremental":true},
    {"name":"Equipped 01","reward":{"GD":"10"},"progress":0,"taskType":4,"args":{"EquipAll":1},"incremental":false},
    {"name":"Nothing 01","reward":{"GD":"10"},"progress":0,"taskType":4,"args":{"Nothing":0},"incremental":true},
    {"name":"Z","reward":{"GD":"10"},"progress":0,"taskType":4,"args":{"Z":2},"incremental":true},
    {"name":"Miner 01","reward":{"GD":"40"},"progress":3,"taskType":3,"args":{"Dig":3},"incremental":true}
])";

// Fixture that puts the same achievements into the backend's store and the client's mission data,
// then opens the screen on demand. Claims are decided by the store while the rows are drawn from
// the client's copy, so a test can make the two disagree by changing one of them.
struct AchievementsScreenTest : ::testing::Test {
    world_test::CampaignWorld world;
    // Refers into world, so it has to be declared after it: members are constructed in the order
    // of declaration.
    engine::Engine& engine = world.engine;

    void SetUp() override {
        // The list is wrapped as {"Missions":[...]}, the shape that both the store and the mission
        // handler are given.
        const std::string document = std::string(R"({"Missions":)") + kAchievements + "}";
        world.world.sandbox().store().SetData(world.playFabId, sandbox::DataKind::ReadOnly, "Achievement",
                                              document, "Private", sandbox::SandboxBackend::Now());
        MissionsDataHandler::UpdateMissions("Achievement", document);
        world.RefreshInventory();
    }
    AchievementPanelHandler& Open() {
        EXPECT_TRUE(world.world.screens().Open(AchievementPanelHandler::kSceneName, true));
        engine.RunFrames(2);
        engine::Scene* scene = engine.scenes().GetSceneByName(AchievementPanelHandler::kSceneName);
        engine::Object* root = scene ? scene->FindRoot("AchievementsCanvas") : nullptr;
        // The function returns a reference, so it cannot leave with a gtest ASSERT, which needs a
        // void function. The exception ends the test before the null root is used.
        if (!root)
            throw std::runtime_error("no achievements screen");
        AchievementPanelHandler& screen = *root->GetComponent<AchievementPanelHandler>();
        screen.OpenAchievements(true);
        return screen;
    }
    // Finds a row by its chain key, trailing space included, as in "Winner ". A missing key and a
    // row already destroyed both throw. Call it again after a claim instead of keeping the
    // reference, as the row may have been replaced.
    static AchievementItemHandler& Row(AchievementPanelHandler& screen, const std::string& key) {
        const auto found = screen.achievementsHistory().find(key);
        if (found == screen.achievementsHistory().end() || !found->second.Get())
            throw std::runtime_error("no row " + key);
        return *found->second.Get();
    }
    // A handle whose object is gone counts as not shown. Only the object's own flag is looked at,
    // not its parents'.
    static bool Shows(const engine::Handle<engine::Object>& object) {
        return object.Get() && object->activeSelf();
    }
};

TEST(AchievementChainTest, AChainIsTheNameWithoutItsLastTwoCharacters) {
    // The space before the number stays in the key, so tiers 01, 02 and 03 of one name share a
    // single row.
    EXPECT_EQ(AchievementPanelHandler::ChainKey("Stage Winner 01"), "Stage Winner ");
    EXPECT_EQ(AchievementPanelHandler::ChainKey("AB"), "");
    // "Z01" cuts down to "Z", so the too short name "Z" must not use itself as its key, or it
    // would join that chain. Nor may it share the key of an empty name.
    EXPECT_NE(AchievementPanelHandler::ChainKey("Z"), AchievementPanelHandler::ChainKey("Z01"));
    EXPECT_NE(AchievementPanelHandler::ChainKey("Z"), AchievementPanelHandler::ChainKey(""));
}

TEST_F(AchievementsScreenTest, EachChainShowsItsFirstOpenTierWithAMedalPerTier) {
    std::vector<std::string> raised;
    game::CampaignManager::taskEndedEvent().Add([&](const game::CampaignManager::TaskTable& table) {
        raised.push_back(table.begin()->first + ":" + table.begin()->second);
    });
    AchievementPanelHandler& screen = Open();
    EXPECT_EQ(raised, std::vector<std::string>{"Profile:Achievements"});
    // The screen starts on the Stage tab, where the three Winner tiers make up one row.
    ASSERT_EQ(screen.achievementsHistory().size(), 1u);
    AchievementItemHandler& winner = Row(screen, "Winner ");
    // Tier 01 is claimed, so the row shows tier 02, which stands at 5 of 5; tier 03 has the same
    // progress against a goal of 9.
    EXPECT_EQ(winner.progressText->text, "5/5");
    // Gold covers both the claimed tier and the one that has reached its goal but is not claimed
    // yet; the unreached third is grey.
    EXPECT_EQ(winner.Medals(), (std::vector<std::string>{"Medal_gold", "Medal_gold", "Medal_grey"}));
    EXPECT_EQ(winner.claimableTier(), "Winner 02");
    // The claim button takes the place of the rewards, so exactly one of the two is visible.
    EXPECT_TRUE(winner.claimButton->gameObject().activeSelf());
    EXPECT_FALSE(Shows(winner.rewardsParnet));
    EXPECT_FALSE(Shows(winner.checkmark));

    // The rows of the Stage tab are dropped on the change: the history holds the Boss chain alone
    // afterwards.
    screen.OnTabClicked(static_cast<std::int32_t>(game::TaskType::Boss));
    EXPECT_EQ(screen.achievementsHistory().size(), 1u);
    AchievementItemHandler& hunter = Row(screen, "Hunter ");
    EXPECT_EQ(hunter.progressText->text, "1/1"); // the first tier, all claimed
    EXPECT_TRUE(Shows(hunter.checkmark));
    EXPECT_TRUE(Shows(hunter.rewardsParnet));
    EXPECT_FALSE(hunter.claimButton->gameObject().activeSelf());

    screen.OnTabClicked(static_cast<std::int32_t>(game::TaskType::Profile));
    // Equipped, Nothing and the short name Z are all of task type 4, each a chain of its own.
    ASSERT_EQ(screen.achievementsHistory().size(), 3u);
    AchievementItemHandler& equipped = Row(screen, "Equipped ");
    // The one achievement here that is not incremental; its text has spaces around the slash,
    // unlike "5/5" above.
    EXPECT_EQ(equipped.progressText->text, "0 / 1");
    AchievementItemHandler& nothing = Row(screen, "Nothing ");
    EXPECT_FLOAT_EQ(nothing.progressBar->value(), 1.0f); // a goal of 0 is a full bar
    // Progress 0 already meets a goal of 0, so the tier can be claimed at once.
    EXPECT_EQ(nothing.claimableTier(), "Nothing 01");
    AchievementItemHandler& z = Row(screen, AchievementPanelHandler::ChainKey("Z"));
    // 0 of 2 leaves the bar empty; the row is found through ChainKey, so the test does not depend
    // on the key's spelling.
    EXPECT_FLOAT_EQ(z.progressBar->value(), 0.0f);
    // Any fault logged while the three tabs were shown fails the test with its own message.
    for (const auto& fault : world.world.log().Faults())
        ADD_FAILURE() << fault.message;
}

TEST_F(AchievementsScreenTest, ANewTabScrollsToTheTopAndTheSameTabKeepsItsPlace) {
    AchievementPanelHandler& screen = Open();
    engine::ScrollRect& scroll = *screen.scrollRect.Get();
    // Lets the scroll to the top that follows opening run out first, so it cannot overwrite the
    // 0.3 set next.
    engine.RunFor(0.2);
    scroll.SetVerticalNormalizedPosition(0.3f);
    // Stage is the tab already shown, so the position must still be 0.3 after 0.2 seconds, longer
    // than the scroll of a new tab takes.
    screen.OnTabClicked(static_cast<std::int32_t>(game::TaskType::Stage));
    engine.RunFor(0.2);
    EXPECT_FLOAT_EQ(scroll.normalizedPosition.y, 0.3f);
    screen.OnTabClicked(static_cast<std::int32_t>(game::TaskType::Boss));
    // The scroll is delayed: 0.05 seconds after the change the old position still holds, and by
    // 0.15 seconds it is 1, the top.
    engine.RunFor(0.05);
    EXPECT_FLOAT_EQ(scroll.normalizedPosition.y, 0.3f);
    engine.RunFor(0.1);
    EXPECT_FLOAT_EQ(scroll.normalizedPosition.y, 1.0f);
}

TEST_F(AchievementsScreenTest, AClaimableMineAchievementLightsItsTabAndTheEntryAndAClaimKeepsThemOn) {
    AchievementPanelHandler& screen = Open();
    // Miner 01 stands at 3 of 3 and Winner 02 at 5 of 5, so both tabs have something to claim. The
    // Boss chain is fully claimed and gets no dot.
    EXPECT_TRUE(Shows(screen.mineNotification));
    EXPECT_TRUE(Shows(screen.stageNotification));
    EXPECT_FALSE(Shows(screen.bossNotification));
    EXPECT_TRUE(Shows(screen.claimNotification));
    // Read before the claim, so that the final check measures just the reward of 40.
    const std::int32_t gold = game::Profile::GetVirtualCurrenyAmount(protocol::CurrencyKeys::GD);
    screen.OnTabClicked(static_cast<std::int32_t>(game::TaskType::Mine));
    AchievementItemHandler& miner = Row(screen, "Miner ");
    ASSERT_TRUE(miner.claimButton->Click());
    // The loading panel is up as soon as the click returns, before the engine has run and the
    // reply can arrive.
    EXPECT_TRUE(Shows(screen.loadingPanel));
    engine.RunFrames(3);
    EXPECT_TRUE(world.RewardPanelOpen());
    ASSERT_TRUE(engine.RunUntil([&] { return !Shows(screen.loadingPanel); }, 3.0));
    engine.RunFor(1.0);
    // The row is looked up again here, because the claim may have rebuilt the list since miner was
    // found.
    EXPECT_TRUE(Shows(Row(screen, "Miner ").checkmark));
    EXPECT_TRUE(Shows(screen.mineNotification)); // never switched off here
    EXPECT_EQ(game::Profile::GetVirtualCurrenyAmount(protocol::CurrencyKeys::GD), gold + 40);
}

TEST_F(AchievementsScreenTest, ARefusedClaimShowsItsMessageAndKeepsTheTierClaimable) {
    AchievementPanelHandler& screen = Open();
    // Empties the missions in the store alone. The screen still offers the claim from its own
    // copy, and the backend no longer knows the mission, which brings about the refusal.
    world.world.sandbox().store().SetData(world.playFabId, sandbox::DataKind::ReadOnly, "Achievement",
                                          R"({"Missions":[]})", "Private", sandbox::SandboxBackend::Now());
    ASSERT_TRUE(Row(screen, "Winner ").claimButton->Click());
    engine.RunFor(1.0);
    EXPECT_THAT(game::PopupHandler::Instance()->view.errorMessage->text,
                ::testing::HasSubstr("no such mission"));
    // The loading panel has to go away after a refusal too, or it would keep covering the screen.
    EXPECT_FALSE(Shows(screen.loadingPanel));
    // A refused claim must not mark the tier as claimed, so the row still offers Winner 02.
    EXPECT_EQ(Row(screen, "Winner ").claimableTier(), "Winner 02");
}

} // namespace
