// The campaign manager: one instance kept across scenes, chapters played task by task with taps that
// count only 2.5 s after a line shows, waits ended by the task event, one "UpdateCampaign" per task, the
// chapter's rewards shown at its end, unlock thresholds and playability.
#include "CampaignWorld.h"

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "missions/MissionsDataHandler.h"
#include "world/Data.h"
#include "world/PointingArrowController.h"

#include <gmock/gmock.h>

#include <sstream>

namespace {

using game::CampaignChapter;
using game::CampaignManager;
using world_test::CampaignWorld;
using State = CampaignManager::State;

// Reads a chapter written in a test. A mistake in the text throws with the reader's own message,
// so a test cannot go on with an empty chapter.
CampaignChapter Chapter(const std::string& json) {
    auto chapter = engine::ReadRecord<CampaignChapter>(json);
    if (!chapter)
        throw std::runtime_error(chapter.error());
    return chapter.value();
}

// Runs one step: "tap", "wait S", "raise Key=Value", "achievement" (an achievement is claimed).
void RunStep(CampaignWorld& world, const std::string& step) {
    // The step is split at spaces and only its first two words are read, so an argument cannot
    // hold a space itself.
    std::istringstream words(step);
    std::string verb, argument;
    words >> verb >> argument;
    if (verb == "tap") {
        CampaignWorld::Tap();
    } else if (verb == "wait") {
        world.engine.RunFor(std::stod(argument));
    } else if (verb == "raise") {
        const auto equals = argument.find('=');
        // "raise Quests=Daily" becomes the key "Quests" and the value "Daily".
        CampaignManager::RaiseTaskEnded(argument.substr(0, equals), argument.substr(equals + 1));
    } else if (verb == "achievement") {
        // Changes the client's missions directly, with no request to the sandbox. One completed
        // achievement is what the manager's achievement check looks for.
        game::MissionsDataHandler::UpdateMissions(
            "Achievement", R"({"Missions":[{"name":"Done 01","progress":1,"completed":true,"taskType":4,
                              "args":{"Open":1},"incremental":true}]})");
    } else {
        // A mistyped step stops the test instead of being passed over.
        throw std::runtime_error("unknown step " + step);
    }
}

// The manager puts the player's name in place of the mark, so the overlay shows "Hello Aldric".
// The empty arrow target points at no building.
const char* kLine = R"({"speakerCharacter":"Elder","dialogText":"Hello [NAME]","arrowTarget":""})";

// Builds one task from ready-made members. An empty text gives {"taskName":"T"}, a task with
// nothing to show and nothing to wait for; otherwise a comma joins the members on.
std::string Task(const std::string& members) {
    return "{\"taskName\":\"T\"" + (members.empty() ? "" : "," + members) + "}";
}

// The campaign document's tables keep their order and hold texts: a number or a boolean as it is written,
// anything else refuses the whole chapter.
TEST(CampaignChapterTest, TablesReadAsTextsInOrderAndAChapterWritesBackAsItRead) {
    const CampaignChapter chapter = Chapter(
        R"({"name":"C","progress":1,"reward":{"RN":"5","GD":100},"completed":false,"iconName":"I",
            "description":"D","title":"T","tasks":[{"taskName":"N","description":"TD",
            "dialogs":[{"speakerCharacter":"S","dialogText":"L","up":true,"arrowTarget":"Forge"}],
            "postTaskDialog":{"dialogText":"P"},"taskEndAction":{"Stage":1,"Open":true}}],
            "constrains":{"Stage":20,"Level":"5"},"started":true})");
    // "RN" comes first as in the document, not sorted, and the number 100 is held as the text
    // "100".
    EXPECT_EQ(chapter.reward, (game::RewardTable{{"RN", "5"}, {"GD", "100"}}));
    EXPECT_EQ(chapter.constrains.entries,
              (std::vector<std::pair<std::string, std::string>>{{"Stage", "20"}, {"Level", "5"}}));
    ASSERT_EQ(chapter.tasks.size(), 1u);
    // Numbers and booleans become texts here too, which lets a raised event be compared with them
    // as text.
    EXPECT_EQ(chapter.tasks[0].taskEndAction.Find("Stage"), "1");
    EXPECT_EQ(chapter.tasks[0].taskEndAction.Find("Open"), "true");
    EXPECT_EQ(chapter.tasks[0].dialogs[0].arrowTarget, "Forge");
    // The chapters are compared, not their JSON, so a number that is written back as a text still
    // counts as equal.
    EXPECT_EQ(Chapter(engine::WriteRecord(chapter)), chapter);
    // Each text has one value of the wrong shape: a number for the task list, a list as a reward's
    // amount, an object as an end action's value, a list for the constraints. One such value deep
    // inside is enough to refuse the chapter.
    for (const char* bad : {R"({"name":"C","tasks":3})", R"({"name":"C","reward":{"GD":[1]}})",
                            R"({"name":"C","tasks":[{"taskEndAction":{"Heroes":{"Open":1}}}]})",
                            R"({"name":"C","constrains":[1]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(engine::ReadRecord<CampaignChapter>(std::string(bad)));
    }
}

// Each row plays one small chapter in a world of its own and then compares the requests sent, the
// manager's state, the progress, the line on screen and the reward pop-up. A row differs from the
// others just in its tasks and steps, so a new edge case needs only a new row.
TEST(CampaignManagerTest, TheChapterEdgeCases) {
    // The pieces the task lists are put together from: a single line before the wait, a single
    // line after it, and a task with neither.
    const std::string lines = std::string("\"dialogs\":[") + kLine + "]";
    const std::string post = std::string("\"postTaskDialog\":") + kLine;
    const std::string plain = Task("");
    struct Case {
        const char* name;
        std::string tasks; // the chapter's task list
        std::vector<std::string> steps;
        std::size_t updates; // "UpdateCampaign" sent
        State state;
        std::int32_t progress;
        std::string shown; // the overlay's line; "" while hidden
        bool rewards;      // the reward pop-up was opened
    };
    // In the second row both plain tasks end inside the start call, so 2 updates go out, progress
    // is 2 and the third task's line is up. In the double raise the first event ends the "Quests"
    // task; the second meets the "Forge" task, which does not match, so progress stays 1. In the
    // achievement row the claim comes after the wait began, and the manager does not look again.
    const std::vector<Case> cases{
        {"no tasks: ends at once, rewards shown, nothing counted", "[]", {}, 0, State::Idle, 0, "", true},
        {"tasks with nothing to show or wait for run through in one call",
         "[" + plain + "," + plain + "," + Task(lines) + "]",
         {},
         2,
         State::Lines,
         2,
         "Hello Aldric",
         false},
        {"the next task with lines accepts taps 2.5 s later",
         "[" + plain + "," + Task(lines) + "]",
         {"wait 2.6", "tap"},
         2,
         State::Idle,
         2,
         "",
         true},
        {"no lines, no wait, a post-task line: shown at once",
         "[" + Task(post) + "]",
         {},
         0,
         State::Closing,
         0,
         "Hello Aldric",
         false},
        {"... and its tap counts 2.5 s later",
         "[" + Task(post) + "]",
         {"tap", "wait 2.6", "tap"},
         1,
         State::Idle,
         1,
         "",
         true},
        {"a tap sooner than 2.5 s after the line does nothing",
         "[" + Task(lines) + "]",
         {"wait 2.4", "tap"},
         0,
         State::Lines,
         0,
         "Hello Aldric",
         false},
        {"an achievement wait ends only if one is claimed when it begins",
         "[" + Task(R"("taskEndAction":{"Achievement":"Finish"})") + "]",
         {"achievement", "wait 1"},
         0,
         State::Waiting,
         0,
         "",
         false},
        {"a matching raise twice ends the task once",
         "[" + Task(R"("taskEndAction":{"Quests":"Daily"})") + "," +
             Task(R"("taskEndAction":{"Forge":"Open"})") + "]",
         {"raise Quests=Daily", "raise Quests=Daily"},
         1,
         State::Waiting,
         1,
         "",
         false},
        {"after the chapter ended the last entry does nothing",
         "[" + Task(R"("taskEndAction":{"Heroes":"Open"})") + "]",
         {"raise Heroes=Open", "raise Heroes=Open"},
         1,
         State::Idle,
         1,
         "",
         true},
        {"a stored number 1 matches the raised text",
         "[" + Task(R"("taskEndAction":{"Stage":1})") + "]",
         {"raise Stage=2", "raise Stage=1"},
         1,
         State::Idle,
         1,
         "",
         true},
        {"a raise that does not match is ignored",
         "[" + Task(R"("taskEndAction":{"Stage":"Hard"})") + "]",
         {"raise Boss=Finish", "raise Stage=10"},
         0,
         State::Waiting,
         0,
         "",
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The manager is a single instance that outlives scenes, so a shared world would carry one
        // row's chapter and state into the next.
        CampaignWorld world;
        // Gives the manager's scene the frames it needs before a chapter is started on it.
        world.engine.RunFrames(2);
        const CampaignChapter chapter =
            Chapter(R"({"name":"Trial","reward":{"GD":"100"},"tasks":)" + test.tasks + "}");
        CampaignWorld::Manager().StartChapter(chapter);
        for (const std::string& step : test.steps)
            RunStep(world, step);
        world.engine.RunFor(1.0); // the queue sends what was asked
        // The start is reported once in every row, even for a chapter without tasks.
        EXPECT_EQ(world.Sent("StartChapter"), 1u);
        EXPECT_EQ(world.Sent("UpdateCampaign"), test.updates);
        CampaignManager& manager = CampaignWorld::Manager();
        EXPECT_EQ(manager.state(), test.state);
        // The chapter stays current after it has ended, which is why its progress can still be
        // read in the rows that finish idle.
        ASSERT_NE(manager.currentChapter(), nullptr);
        EXPECT_EQ(manager.currentChapter()->progress, test.progress);
        EXPECT_EQ(CampaignWorld::Shown(), test.shown);
        EXPECT_EQ(world.RewardPanelOpen(), test.rewards);
        for (const auto& fault : world.world.log().Faults())
            ADD_FAILURE() << fault.message;
    }
}

TEST(CampaignManagerTest, TheWaitingTaskIsAnnouncedAndTheAchievementCheckAnswersIt) {
    CampaignWorld world;
    world.engine.RunFrames(2);
    std::vector<CampaignManager::TaskTable> announced;
    // Added before the chapter starts, because the waits are announced inside the start call.
    CampaignManager::taskTriggerStart().Add(
        [&](const CampaignManager::TaskTable& table) { announced.push_back(table); });
    // Claimed beforehand this time, so the first task finds the achievement as soon as its wait
    // begins.
    RunStep(world, "achievement");
    CampaignWorld::Manager().StartChapter(Chapter(
        std::string(R"({"name":"Trial","tasks":[)") + Task(R"("taskEndAction":{"Achievement":"Finish"})") +
        "," + Task(R"("taskEndAction":{"Heroes":"Open","Forge":"Open"})") + "]}"));
    // The first wait ended at once, the second waits for either of its keys.
    EXPECT_THAT(announced, ::testing::UnorderedElementsAre(
                               CampaignManager::TaskTable{{"Achievement", "Finish"}},
                               CampaignManager::TaskTable{{"Forge", "Open"}, {"Heroes", "Open"}}));
    // No event was raised and no frame has run: the achievement check alone ended the first task.
    EXPECT_EQ(CampaignWorld::Manager().currentChapter()->progress, 1);
    // One of the two keys is enough; "Heroes" is never raised.
    CampaignManager::RaiseTaskEnded("Forge", "Open");
    EXPECT_EQ(CampaignWorld::Manager().currentChapter()->progress, 2);
    EXPECT_EQ(CampaignWorld::Manager().state(), State::Idle);
}

// The first half sets a level and a number of stages and checks the thresholds alone. The second
// half checks what else playability needs: the chapter is neither started nor completed, and the
// chapter before it, if there is one, is completed.
TEST(CampaignManagerTest, UnlockThresholdsAndPlayability) {
    testing_support::TestWorld world;
    struct Case {
        const char* constrains;
        std::int32_t level;
        int stages;
        bool unlocked;
    };
    // Reaching any one threshold unlocks. With level 5 and stage 20 asked for, level 4 with 19
    // stages fails both, while level 5 with no stages or level 1 with 20 stages passes. No
    // constraints at all means open. A threshold that is not a number, or a key that is not known,
    // never counts as reached, so alone it keeps the chapter locked.
    const std::vector<Case> cases{
        {"{}", 1, 0, true},
        {R"({"Level":1})", 1, 0, true},
        {R"({"Level":5,"Stage":20})", 4, 19, false},
        {R"({"Level":5,"Stage":20})", 5, 0, true},
        {R"({"Level":5,"Stage":20})", 1, 20, true},
        {R"({"Level":"5"})", 5, 0, true},
        {R"({"Level":"five"})", 9, 0, false},
        {R"({"Trophies":1})", 9, 9, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.constrains) + " at level " + std::to_string(test.level));
        protocol::ProfileData profile;
        profile.level = test.level;
        game::Profile::Setup(profile, false);
        // The dictionary is static, so the stages of the case before would still count without
        // this.
        game::Data::levelProcessDictionary().clear();
        // The threshold is compared with the number of entries, so 20 stages are the keys 0 to 19.
        for (int stage = 0; stage < test.stages; ++stage)
            game::Data::levelProcessDictionary()[stage] = 3;
        const CampaignChapter chapter =
            Chapter(std::string(R"({"name":"C","constrains":)") + test.constrains + "}");
        EXPECT_EQ(CampaignManager::CheckChapterConstrains(chapter), test.unlocked);
    }
    // Emptied again, so that neither the checks below nor a later test inherits stages.
    game::Data::levelProcessDictionary().clear();
    const CampaignChapter open = Chapter(R"({"name":"Open"})");
    const CampaignChapter done = Chapter(R"({"name":"Done","completed":true,"started":true})");
    const CampaignChapter started = Chapter(R"({"name":"Started","started":true})");
    // The last case left the profile at level 9, far below 99.
    const CampaignChapter locked = Chapter(R"({"name":"Locked","constrains":{"Level":99}})");
    // No chapter before it stands for the first chapter of the campaign.
    EXPECT_TRUE(CampaignManager::IsChapterPlayable(open, nullptr));
    EXPECT_TRUE(CampaignManager::IsChapterPlayable(open, &done));
    // A chapter before it that is started but not completed still blocks.
    EXPECT_FALSE(CampaignManager::IsChapterPlayable(open, &started));
    // A chapter already under way cannot be started a second time, even with the one before it
    // done.
    EXPECT_FALSE(CampaignManager::IsChapterPlayable(started, &done));
    EXPECT_FALSE(CampaignManager::IsChapterPlayable(done, nullptr));
    EXPECT_FALSE(CampaignManager::IsChapterPlayable(locked, nullptr));
}

// The pointer taken at the start is compared after each scene change, so a manager that was
// replaced by an equal one would be noticed.
TEST(CampaignManagerTest, OneManagerIsKeptAcrossScenesAndALaterCopyDestroysItself) {
    CampaignWorld world;
    CampaignManager* first = CampaignManager::Instance();
    ASSERT_NE(first, nullptr);
    // Changes the scene under the manager; being still the same instance afterwards shows that it
    // does not belong to the scene.
    world.engine.scenes().LoadScene("Town");
    world.engine.RunFrames(2);
    EXPECT_EQ(CampaignManager::Instance(), first);
    // Opening the scene again brings a second manager object along with it.
    ASSERT_TRUE(world.world.screens().Open(CampaignManager::kSceneName, true));
    world.engine.RunFrames(2);
    EXPECT_EQ(CampaignManager::Instance(), first);
    engine::Scene* overlay = world.engine.scenes().GetSceneByName(CampaignManager::kSceneName);
    ASSERT_NE(overlay, nullptr);
    // The copy has removed itself from the new scene, and the kept manager does not live in that
    // scene either.
    EXPECT_EQ(overlay->FindRoot("CampaignManager"), nullptr);
}

TEST(CampaignManagerTest, TheArrowStandsBesideItsBuildingAboveTheScreen) {
    CampaignWorld world;
    // The arrow hangs itself under the town's own objects, so the town must be loaded before a
    // line names one.
    world.engine.scenes().LoadScene("Town");
    world.engine.RunFrames(2);
    // One task with two lines, the first pointing up and the second without that member, which
    // counts as down. Each names a different building.
    CampaignWorld::Manager().StartChapter(Chapter(
        R"({"name":"Trial","tasks":[{"dialogs":[{"dialogText":"Up","up":true,"arrowTarget":"Barracks"},
                                                {"dialogText":"Down","arrowTarget":"Button/Forge"}]}]})"));
    game::PointingArrowController* arrow = CampaignWorld::Manager().arrow.Get();
    ASSERT_NE(arrow, nullptr);
    struct Expected {
        const char* parent;
        float y;
        float angle;
    };
    // Up and down differ only in sign: y 100 with angle 70, or y -100 with angle -70, both at x
    // 50. The target "Button/Forge" puts the arrow under the object "Button".
    for (const Expected& expected : {Expected{"Barracks", 100, 70}, Expected{"Button", -100, -70}}) {
        SCOPED_TRACE(expected.parent);
        // Asserted first, because the name is read through the parent.
        ASSERT_NE(arrow->gameObject().parent(), nullptr);
        EXPECT_EQ(arrow->gameObject().parent()->name(), expected.parent);
        const engine::Transform& transform = arrow->gameObject().transform();
        EXPECT_EQ(transform.localPosition.x, 50);
        EXPECT_EQ(transform.localPosition.y, expected.y);
        EXPECT_EQ(transform.localEulerAngles.z, expected.angle);
        // The scale must be 1 after each move to another parent.
        EXPECT_EQ(transform.localScale.x, 1);
        // Its own sorting layer keeps the arrow above the rest of the screen wherever it hangs.
        EXPECT_EQ(arrow->gameObject().GetComponent<engine::Canvas>()->sortingLayerName, "UI+");
        EXPECT_TRUE(arrow->arrowImage->gameObject().activeSelf());
        // Just past the 2.5 seconds, so the tap counts. The first pass moves on to the second
        // line, the last pass ends the lines.
        world.engine.RunFor(2.6);
        CampaignWorld::Tap();
    }
    // The lines are over: the arrow goes home, hidden.
    EXPECT_FALSE(arrow->arrowImage->gameObject().activeSelf());
    // Back under the manager's own overlay, the arrow no longer hangs on an object of the town.
    EXPECT_EQ(arrow->gameObject().parent(), CampaignWorld::Manager().dialogsUI.Get());
}

} // namespace
