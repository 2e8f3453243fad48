// The campaign map over the repository's content: the stage buttons built from the progress store, the
// chapter it scrolls to, the stage panel's enemies, drops and food gate, the start request, the star
// chests against the sandbox's script, and the stage-start sets of the battle scene.
#include "TownWorld.h"

#include "backend/PlayfabManager.h"
#include "core/InMemoryDataBase.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Toggle.h"
#include "heroes/CharactersDataManager.h"
#include "net/NetworkHub.h"
#include "world/CampaignManager.h"
#include "world/CombatTutorialManager.h"
#include "world/Data.h"
#include "world/LevelPanel.h"
#include "world/LevelSelectionLogic.h"
#include "world/MapProgressManager.h"
#include "world/TutorialViewHandler.h"
#include "world/TutorialsManager.h"

#include <gmock/gmock.h>

namespace world_test {
namespace {

using game::Data;
using game::LevelList;
using game::LevelPanel;
using game::LevelSelectionLogic;
using ::testing::HasSubstr;

// Fixture for the campaign map and the battle scene's stage-start sets. It prepares the client
// once, and each test then sets the player's progress, loads a scene and reads the result from the
// widgets, the printed screen or the recorded backend calls. Much of the state the screens read is
// static and outlives a scene, such as the progress, the chosen chapter and the received chests,
// so a test sets what it depends on before it loads the scene.
struct StageMapTest : ::testing::Test, TownWorld {
    std::vector<engine::Json> journal;

    // The journal sink goes in first so that later backend calls are recorded. The stage table
    // arrives through a callback, so the engine has to run until the world map is built; the extra
    // half second gives the character data time to come in. Food starts at 30, enough for the
    // hard-mode cost of 10.
    StageMapTest() {
        engine.journal().SetSink(
            [this](const std::string& line) { journal.push_back(engine::Json::parse(line)); });
        SetLevel(3);
        auto* backend = platform::backend::CurrentBackend();
        bool loaded = false;
        backend->GetTitleData({"Stages"},
                              [&](const platform::backend::TitleData& data) {
                                  auto stages = engine::JsonHelper::FromJson<protocol::LevelDetails>(
                                      *platform::backend::FindValue(data, "Stages"));
                                  game::InMemoryDataBase::CreateWorldMap(std::move(stages).value());
                                  loaded = true;
                              },
                              {});
        game::CharactersDataManager::LoadCharacterBaseData();
        engine.RunUntil([&] { return loaded; }, 1.0);
        engine.RunFor(0.5);
        SetFood(30);
    }
    // Feeds an inventory answer straight into the client's profile instead of writing to the
    // sandbox's store, so a test can change the food between two steps without waiting for a
    // refresh.
    static void SetFood(std::int32_t food) {
        platform::backend::GetUserInventoryResult inventory;
        inventory.VirtualCurrency = {{"FD", food}, {"GD", 1000}};
        game::Profile::UpdateProfileCurreny(inventory);
    }
    // Progress is a comma-separated list of stars, one entry per cleared stage, and has to be in
    // place before the scene loads, because the map is built from it. An empty string clears the
    // dictionary instead of being parsed. A failed ASSERT leaves only this helper: the scene is
    // not loaded, but the calling test goes on.
    void OpenMap(const std::string& progress) {
        if (progress.empty())
            Data::levelProcessDictionary().clear();
        else
            ASSERT_TRUE(Data::FillProgressArray(progress));
        engine.scenes().LoadScene("Map");
        engine.RunFrames(2);
    }
    // Needs the map scene to be loaded. The instance is looked up on each call, so a test that
    // reloads the scene does not keep a reference to the old one.
    LevelSelectionLogic& Map() { return *LevelSelectionLogic::Instance(); }
    LevelPanel& Panel() { return *Map().levelPanelScript.Get(); }
    // Stages count from 1 as the player sees them, the button list from 0; n must be at least 1.
    engine::Button& Stage(int n) { return *Map().levelButtonsImages[static_cast<std::size_t>(n - 1)].Get(); }
    // Gives the sprite name of the stars, or an empty string when they are hidden, so one
    // comparison covers both whether they show and which ones.
    std::string Stars(int n) {
        engine::Object& stars = Stage(n).gameObject().child(1).child(0);
        return stars.activeSelf() ? stars.GetComponent<engine::Image>()->sprite : "";
    }
    // Returns the arguments of the recorded calls in order, the latest at the back. Clearing the
    // journal restarts the count, which the tests use to look at one step alone.
    std::vector<engine::Json> Calls(const std::string& name) const {
        std::vector<engine::Json> calls;
        for (const engine::Json& line : journal)
            if (line.value("kind", "") == "backend.call" && line.value("name", "") == name)
                calls.push_back(line["argument"]);
        return calls;
    }
    std::string Screen() { return frontend::ReadScreen(engine).text; }
};

TEST(StageMapListTest, TheProgressOpensEachClearedStageAndTheNextWithHardModeOnceTheChapterIsClosed) {
    struct Case {
        const char* label;
        std::map<std::int32_t, std::int32_t> progress;
        std::vector<LevelList> expected;
    };
    std::map<std::int32_t, std::int32_t> chapterOne;
    // Eleven stages, keys 0 to 10, close the first chapter. Key 1 has two stars and key 2 has
    // four, the rest three, so the list covers stars below, at and above three.
    for (int i = 0; i <= 10; ++i)
        chapterOne[i] = i == 1 ? 2 : i == 2 ? 4 : 3;
    std::vector<LevelList> closed;
    // With the chapter closed, the second field turns true for the stages with at least three
    // stars; key 1, with two, stays false. In the "3,2,3" case below it is false even at three
    // stars, because the chapter is still open.
    for (int i = 0; i <= 10; ++i)
        closed.push_back({1, i != 1, 0, true, true, chapterOne[i]});
    // The twelfth entry is the next stage to play: it belongs to chapter 2, is not cleared and has
    // no stars.
    closed.push_back({2, false, 0, true, false, 0});
    // Each expected list is one entry longer than its progress: the cleared stages and then the
    // next one. No progress therefore still gives one open stage, and three cleared stages give
    // four entries. A key outside the chapters, such as 77, gets chapter 0 instead of failing.
    const Case cases[] = {
        {"no progress", {}, {{1, false, 0, true, false, 0}}},
        {"3,2,3",
         {{0, 3}, {1, 2}, {2, 3}},
         {{1, false, 0, true, true, 3},
          {1, false, 0, true, true, 2},
          {1, false, 0, true, true, 3},
          {1, false, 0, true, false, 0}}},
        {"the first chapter closed", chapterOne, closed},
        {"beyond the last chapter", {{77, 3}}, {{0, false, 0, true, true, 3}, {1, false, 0, true, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LevelSelectionLogic::BuildLevelList(c.progress), c.expected);
    }
}

TEST_F(StageMapTest, TheMapOpensTheClearedStagesWithTheirStarsAndScrollsToTheChapter) {
    OpenMap("3,2,4");
    // Three cleared stages and the next one make four open buttons; the other eighteen must stay
    // locked.
    for (int n = 1; n <= 22; ++n)
        EXPECT_EQ(Stage(n).interactable, n <= 4) << n;
    EXPECT_EQ(Stars(1), "ThreeStars");
    EXPECT_EQ(Stars(2), "TwoStars");
    EXPECT_EQ(Stars(3), "PurpleStars");
    EXPECT_EQ(Stars(4), "");
    EXPECT_EQ(Stage(5).gameObject().child(0).GetComponent<engine::Text>()->text, "5");
    EXPECT_EQ(Map().mapParent.Get()->transform().localPosition.x, 0);

    // A tap on a locked stage does nothing.
    EXPECT_FALSE(Stage(6).Click());
    EXPECT_FALSE(Panel().panel.Get()->activeSelf());
    // Opening the map has used up the first-visit flag. It is static, so it stays off for later
    // visits.
    EXPECT_TRUE(LevelSelectionLogic::firstLoad() == false);
}

TEST_F(StageMapTest, TheFirstVisitScrollsToTheChapterOfTheNextStageAndLaterVisitsToTheLastChosen) {
    // An earlier test in the same process may have turned this static flag off, so it is set again
    // here.
    LevelSelectionLogic::firstLoad() = true;
    // Fifteen cleared stages: eleven fill chapter one, so the next stage, the sixteenth, lies in
    // chapter two and the map is shifted left to it.
    OpenMap("3,3,3,3,3,3,3,3,3,3,3,3,3,3,3");
    EXPECT_FLOAT_EQ(Map().mapParent.Get()->transform().localPosition.x, -2307.765f);
    EXPECT_THAT(Screen(), HasSubstr("Chapter 2"));
    // A stage battle without a background counts as the first chapter, not before it.
    LevelSelectionLogic::SelectedTheme() = -1;
    // The same progress as before, but the flag is now off, so the position comes from the
    // selected theme instead of the next stage. The -1 has to end at offset 0, the first chapter.
    OpenMap("3,3,3,3,3,3,3,3,3,3,3,3,3,3,3");
    EXPECT_FLOAT_EQ(Map().mapParent.Get()->transform().localPosition.x, 0);
    OpenMap("");
    EXPECT_TRUE(world.log().Contains("No Map Data Exists"));
    EXPECT_TRUE(Stage(1).interactable);
    EXPECT_FALSE(Stage(2).interactable);
}

TEST_F(StageMapTest, ThePanelShowsTheStagesEnemiesDropsAndFoodCost) {
    // Twelve cleared stages close chapter one, which makes hard mode available on stage 1 with its
    // three stars.
    OpenMap("3,3,3,3,3,3,3,3,3,3,3,3");
    ASSERT_TRUE(Stage(1).Click());
    LevelPanel& panel = Panel();
    EXPECT_TRUE(panel.panel.Get()->activeSelf());
    EXPECT_EQ(panel.levelNumber.Get()->text, "Level 1");
    EXPECT_TRUE(panel.clearedRewared.Get()->activeSelf());
    EXPECT_FALSE(panel.extraShard.Get()->activeSelf());
    // Hard mode is offered and food covers it: the toggle is on, the cost 10, the enemies at level 5.
    EXPECT_TRUE(panel.hardModeToggle.Get()->gameObject().activeSelf());
    EXPECT_TRUE(panel.hardModeToggle.Get()->isOn());
    EXPECT_EQ(panel.foodCost.Get()->text, "X10");
    engine.RunFrames(1);
    // The hard figures fit the summed base values grown five times: hp (120 + 20) * 1.10^5 =
    // 225.5, attack (30 + 5) * 1.08^5 = 51.4 and defence (10 + 2) * 1.05^5 = 15.3, shown as 225,
    // 51 and 15.
    const std::string hard = Screen();
    // Monster 20/5/2 with 110/108/105 over a goblin of hp 120, attack 30, defence 10.
    EXPECT_THAT(hard, HasSubstr("Icon: Goblin_Rect\n  Level: 5\n  Attack: 51\n  Hp: 225\n  Defence: 15"));
    // The toggle was on, so this click switches to normal mode, and both the cost and the enemy
    // cards have to follow.
    ASSERT_TRUE(panel.hardModeToggle.Get()->Click());
    engine.RunFrames(1);
    EXPECT_EQ(panel.foodCost.Get()->text, "X5");
    // At level 1 the figures are the plain sums without growth: attack 30 + 5, hp 120 + 20,
    // defence 10 + 2.
    EXPECT_THAT(Screen(), HasSubstr("Icon: Goblin_Rect\n  Level: 1\n  Attack: 35\n  Hp: 140\n  Defence: 12"));

    // Stage 12 drops a shard; the limited supply of its item and the extra reward show.
    panel.OpenSelectedLevelPanel(12, false, false);
    EXPECT_TRUE(panel.extraShard.Get()->activeSelf());
    EXPECT_FALSE(panel.clearedRewared.Get()->activeSelf());
    EXPECT_FALSE(panel.hardModeToggle.Get()->gameObject().activeSelf());
    // The panel is opened with the stage number 12, but the selection is kept as an index from 0.
    EXPECT_EQ(LevelSelectionLogic::SelectedLevel(), 11);

    // 7 food: normal mode starts, the hard toggle stays hidden.
    SetFood(7);
    // The panel is opened again after the food changes, so that it works out the gates anew. Seven
    // lies between the normal cost of 5 and the hard cost of 10.
    panel.OpenSelectedLevelPanel(1, true, true);
    EXPECT_TRUE(panel.startButton.Get()->interactable);
    EXPECT_FALSE(panel.hardModeToggle.Get()->gameObject().activeSelf());
    // One below the normal cost, so even the start button is disabled.
    SetFood(4);
    panel.OpenSelectedLevelPanel(1, true, true);
    EXPECT_FALSE(panel.startButton.Get()->interactable);
}

TEST_F(StageMapTest, StartAsksForTheStageOrSaysThereIsTooLittleFood) {
    OpenMap("3,3");
    ASSERT_TRUE(Stage(3).Click());
    LevelPanel& panel = Panel();
    // Called directly because stage 3 is only the next stage, not a cleared one. With 30 food the
    // request goes out.
    panel.EatFoodToTravelHardMode(3);
    engine.RunFor(0.5);
    EXPECT_TRUE(Calls("StartGameDev").empty() == false);
    // The argument is itself a JSON text inside a string, so it is parsed again and compared by
    // value; the order of its keys does not matter. The two modes differ only in stageType, 1 for
    // hard and 0 for normal.
    EXPECT_EQ(engine::Json::parse(Calls("StartGameDev").back().get<std::string>()),
              engine::Json::parse(R"({"level":3,"gameMode":1,"mineType":0,"stageType":1})"));
    journal.clear();
    ASSERT_TRUE(panel.startButton.Get()->Click());
    engine.RunFor(0.5);
    ASSERT_EQ(Calls("StartGameDev").size(), 1u);
    EXPECT_EQ(engine::Json::parse(Calls("StartGameDev").back().get<std::string>()),
              engine::Json::parse(R"({"level":3,"gameMode":1,"mineType":0,"stageType":0})"));
    // The backend's refusal shows and the panel stays open.
    EXPECT_THAT(Screen(), HasSubstr("No game server is running"));
    EXPECT_TRUE(panel.panel.Get()->activeSelf());

    journal.clear();
    // Each amount is one short of its mode's cost: 4 against 5, then 9 against 10. Neither call
    // may reach the backend.
    SetFood(4);
    panel.EatFoodToTravel(3);
    SetFood(9);
    panel.EatFoodToTravelHardMode(3);
    engine.RunFor(0.5);
    EXPECT_TRUE(Calls("StartGameDev").empty());
    EXPECT_THAT(Screen(), HasSubstr("You don't have enough food"));
}

TEST_F(StageMapTest, TheStarChestsAreOfferedInOrderAndAClaimShowsWhatItGranted) {
    struct Case {
        const char* label;
        int stars;
        int received;
        std::vector<bool> offered;
        std::vector<bool> ticked;
    };
    const Case cases[] = {
        {"39 stars", 39, 0, {false, false, false, false}, {false, false, false, false}},
        {"95 stars, none received", 95, 0, {true, false, false, false}, {false, false, false, false}},
        {"130 stars, two received", 130, 2, {false, false, true, false}, {true, true, false, false}},
        {"200 stars, all received", 200, 4, {false, false, false, false}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string progress;
        // Spreads the stars over stages, four at a time with the rest on the last one: 39 becomes
        // nine fours and a three, 130 becomes thirty-two fours and a two.
        for (int left = c.stars; left > 0; left -= std::min(left, 4))
            progress += (progress.empty() ? "" : ",") + std::to_string(std::min(left, 4));
        // The received count has to be set before the map loads, because the chests are drawn from
        // it. Being static, it would otherwise carry over from the case before.
        Data::CheckOpenedChests(std::to_string(c.received));
        OpenMap(progress);
        // Looked up in each round, since OpenMap has replaced the scene and its objects.
        auto* chests = engine.scenes().FindObject("MapProgress")->GetComponent<game::MapProgressManager>();
        EXPECT_EQ(chests->playerStars, c.stars);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(chests->recieveButton[i].Get()->gameObject().activeSelf(), c.offered[i]) << i;
            EXPECT_EQ(chests->checkmarkImages[i].Get()->activeSelf(), c.ticked[i]) << i;
        }
    }
}

TEST_F(StageMapTest, AClaimGrantsTheChestAndARefusalLeavesItOffered) {
    // Fourteen stages of three stars give 42, enough for the first chest. The text goes both to
    // the sandbox, whose script judges the claim, and through OpenMap to the client, which decides
    // what to offer.
    const std::string progress = "3,3,3,3,3,3,3,3,3,3,3,3,3,3";
    world.sandbox().store().SetData(playFabId, sandbox::DataKind::User, "LevelProgress", progress, "Private",
                                    sandbox::SandboxBackend::Now());
    Data::CheckOpenedChests("0");
    OpenMap(progress);
    auto* chests = engine.scenes().FindObject("MapProgress")->GetComponent<game::MapProgressManager>();
    EXPECT_THAT(Screen(), HasSubstr("42/176"));
    // A refusal shows the sandbox's message and changes nothing.
    world.sandbox().store().SetData(playFabId, sandbox::DataKind::User, "MapRewardProgress", "1", "Private",
                                    sandbox::SandboxBackend::Now());
    // The sandbox now records one chest as received while the client still counts none, so the
    // client asks for chest 1 and is refused.
    ASSERT_TRUE(chests->recieveButton[0].Get()->Click());
    engine.RunFor(1);
    EXPECT_THAT(Screen(), HasSubstr("Open the chests in order."));
    EXPECT_TRUE(chests->recieveButton[0].Get()->gameObject().activeSelf());
    EXPECT_FALSE(chests->loadingPanel.Get()->activeSelf());
    // The client's count moves only on a granted claim; had it moved here, the chest would be lost
    // to the player.
    EXPECT_EQ(Data::mapRewardProgress(), 0);

    // Brings the sandbox's record back in line with the client, so the same button can now
    // succeed.
    world.sandbox().store().SetData(playFabId, sandbox::DataKind::User, "MapRewardProgress", "0", "Private",
                                    sandbox::SandboxBackend::Now());
    ASSERT_TRUE(chests->recieveButton[0].Get()->Click());
    engine.RunFor(1);
    // The chest is sent as its number from 1, in a string, although the button's index is 0.
    EXPECT_EQ(Calls("GetMapProgressReward").back(), engine::Json("1"));
    EXPECT_EQ(Data::mapRewardProgress(), 1);
    EXPECT_FALSE(chests->recieveButton[0].Get()->gameObject().activeSelf());
    EXPECT_TRUE(chests->checkmarkImages[0].Get()->activeSelf());
    EXPECT_EQ(chests->rewardIcons[0].Get()->child(0).GetComponent<engine::Text>()->text, "Done");
    std::vector<platform::analytics::ResourceEvent> events;
    for (const auto& event : world.analytics().events())
        if (const auto* resource = std::get_if<platform::analytics::ResourceEvent>(&event))
            events.push_back(*resource);
    using platform::analytics::ResourceFlow;
    // Comparing the whole list also proves that the refused claim before it reported no resource
    // event.
    EXPECT_EQ(events, (std::vector<platform::analytics::ResourceEvent>{
                          {ResourceFlow::Source, "GD", 20, "Map Progress", "300"},
                          {ResourceFlow::Source, "GM", 20, "Map Progress", "50"},
                          {ResourceFlow::Source, "RN", 20, "Map Progress", "100"}}));

    // An answer without a result takes the loading panel down and is logged.
    world.backend().NoResultNext("GetMapProgressReward");
    // Claimed by a direct call, so this step does not depend on the second chest having a visible
    // button.
    chests->ClaimProgressReward(2);
    engine.RunFor(1);
    EXPECT_FALSE(chests->loadingPanel.Get()->activeSelf());
    EXPECT_TRUE(world.log().Contains("without a result"));
}

TEST_F(StageMapTest, TheMapTellsTheCampaignOnceAndEachShowingOfThePanelRefreshesTheFormation) {
    std::vector<game::CampaignManager::TaskTable> tasks;
    // The event is static and the handler writes to a local of this test, so the token is kept to
    // remove the handler at the end.
    const auto token = game::CampaignManager::taskEndedEvent().Add(
        [&](const game::CampaignManager::TaskTable& task) { tasks.push_back(task); });
    // Two heroes and an empty slot between them: a refresh should ask for the two names and skip
    // the gap.
    game::CharactersDataManager::SetFormation({"Tamberlow", "", "Paladin"});
    engine.RunFor(10); // the base statistics' own reads, queued half a second apart
    journal.clear();
    OpenMap("3,3");
    EXPECT_EQ(tasks, (std::vector<game::CampaignManager::TaskTable>{{{"Adventure", "Open"}}}));
    ASSERT_TRUE(Stage(1).Click());
    ASSERT_TRUE(Stage(2).Click()); // already shown: no second refresh
    engine.RunFor(2);
    // One showing makes two calls, one per hero. Choosing stage 2 while the panel is open adds
    // none; closing it and opening it again brings the total to four.
    EXPECT_EQ(Calls("CalculateHeroesState").size(), 2u);
    ASSERT_TRUE(Panel().closeButton.Get()->Click());
    ASSERT_TRUE(Stage(3).Click());
    engine.RunFor(2);
    EXPECT_EQ(Calls("CalculateHeroesState").size(), 4u);
    EXPECT_EQ(tasks.size(), 1u);
    game::CampaignManager::taskEndedEvent().Remove(token);
}

// A won stage reaches the map through the refresh after the battle: its stars show and the next opens.
TEST_F(StageMapTest, AfterAWinTheRefreshShowsTheStagesStarsAndOpensTheNext) {
    const std::string before = "3,3,3,3,3,3,3,3,3,3,3,3,3,3";
    world.sandbox().store().SetData(playFabId, sandbox::DataKind::User, "LevelProgress", before + ",2",
                                    "Private", sandbox::SandboxBackend::Now());
    // The client starts one stage behind the sandbox, with fourteen entries against fifteen, so
    // only the refresh can bring in the new one.
    ASSERT_TRUE(Data::FillProgressArray(before));
    bool refreshed = false;
    game::PlayfabManager::Instance()->UpdatePlayerInventory(
        [&](const platform::backend::GetUserInventoryResult&) { refreshed = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return refreshed; }, 3.0));
    ASSERT_EQ(Data::levelProcessDictionary().size(), 15u);
    // The scene is loaded directly, because OpenMap would overwrite the progress the refresh has
    // just delivered.
    engine.scenes().LoadScene("Map");
    engine.RunFrames(2);
    EXPECT_EQ(Stars(15), "TwoStars");
    EXPECT_TRUE(Stage(16).interactable);
    EXPECT_FALSE(Stage(17).interactable);
}

struct CombatTutorialCase {
    const char* label;
    protocol::GameMode mode;
    int level;
    bool completed;
    // An empty optional means the list of seen sets has not been read yet; an empty vector means
    // it was read and nothing was seen. Only the second allows a set to show.
    std::optional<std::vector<std::string>> seen;
    bool shown;
};

TEST_F(StageMapTest, AStageStartSetShowsOnceForAStageGameWithASet) {
    // The first case meets every condition, and each later one changes a single thing, so a
    // failure points at the condition that broke.
    const CombatTutorialCase cases[] = {
        {"a stage with a set", protocol::GameMode::Stage, 2, false, std::vector<std::string>{}, true},
        {"an event game", protocol::GameMode::Event, 2, false, std::vector<std::string>{}, false},
        {"a stage without a set", protocol::GameMode::Stage, 3, false, std::vector<std::string>{}, false},
        {"completed tutorials", protocol::GameMode::Stage, 2, true, std::vector<std::string>{}, false},
        {"no list read yet", protocol::GameMode::Stage, 2, false, std::nullopt, false},
        {"already seen", protocol::GameMode::Stage, 2, false, std::vector<std::string>{"Stage2"}, false},
    };
    for (const CombatTutorialCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh scene and manager, so a panel left open or a dialog already
        // counted cannot leak into the next.
        engine.scenes().LoadScene("Stage");
        engine.RunFrames(2);
        auto* manager =
            engine.scenes().FindObject("CombatTutorialManager")->GetComponent<game::CombatTutorialManager>();
        ASSERT_NE(manager, nullptr);
        // The progress record is shared and outlives the scene, so both fields are written in
        // every case, before the event is raised.
        game::TutorialsProgress& record = game::TutorialsManager::Progress();
        record.isCompleted = c.completed;
        record.combatTutorials = c.seen;
        // The set-up event stands in for a starting game. No frame runs before the check, so the
        // manager has to react within the call itself.
        game::NetworkHub::OnSetupGame().Raise(c.mode, c.level);
        const bool shown = manager->tutorialViewHandler.Get()->tutorialsUI.Get()->activeSelf();
        EXPECT_EQ(shown, c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(manager->dialogCounter(), 1);
        EXPECT_THAT(Screen(), HasSubstr("Wolves hunt on the old bridge"));
        // The set is marked as seen as soon as it shows, before the player has clicked through it.
        EXPECT_EQ(record.combatTutorials, (std::vector<std::string>{"Stage2"}));
        // Two clicks bring this set to its end, and the last one closes the view.
        ASSERT_TRUE(manager->tutorialViewHandler.Get()->screenButton.Get()->Click());
        ASSERT_TRUE(manager->tutorialViewHandler.Get()->screenButton.Get()->Click());
        EXPECT_FALSE(manager->tutorialViewHandler.Get()->tutorialsUI.Get()->activeSelf());
    }
    // The manager leaves the set-up event with its scene.
    EXPECT_EQ(game::NetworkHub::OnSetupGame().Count(), 1u);
    engine.scenes().LoadScene("Map");
    engine.RunFrames(2);
    EXPECT_EQ(game::NetworkHub::OnSetupGame().Count(), 0u);
    // With the scene gone, raising the event again must reach no manager that no longer exists.
    game::NetworkHub::OnSetupGame().Raise(protocol::GameMode::Stage, 2);
}

} // namespace
} // namespace world_test
