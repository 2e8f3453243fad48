// The quests screen: tabs filled once and refreshed from the mission store, claims shown at once and
// read from the backend's reply, the battle-pass reroll for gems, the dots, the reset countdown and the
// campaign's tab events.
#include "world/CampaignWorld.h"

#include "backend/LoginManager.h"
#include "core/PopupHandler.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Toggle.h"
#include "missions/MissionsDataHandler.h"
#include "missions/QuestManager.h"
#include "protocol/CurrencyKeys.h"

#include <gmock/gmock.h>

#include <chrono>

namespace {

using game::MissionsDataHandler;
using game::QuestManager;
using ::testing::HasSubstr;

// Drives the quests screen through a whole client and a sandbox backend, with engine time moved on
// by hand. SetLists gives the sandbox and the client the same missions and a reroll price, and has
// to run before Open wherever a test needs rows; Open then loads the screen and leaves it on its
// daily tab. The tests click the buttons of single rows, run frames until the reply has been
// handled, and check the widgets, the balance, the pop-up and the calls the world recorded. One
// test makes the two stores differ on purpose, so that the backend refuses what the client still
// offers.
struct QuestsScreenTest : ::testing::Test {
    world_test::CampaignWorld world;
    engine::Engine& engine = world.engine;

    // The list of that type, in the sandbox and in the client's store.
    void SetList(const std::string& type, const std::string& missions) {
        // Wraps the bare array in an object, so "[]" becomes {"Missions":[]}. The same string goes
        // to both sides, which keeps them in agreement until a test changes one of them.
        const std::string document = R"({"Missions":)" + missions + "}";
        world.world.sandbox().store().SetData(world.playFabId, sandbox::DataKind::ReadOnly, type, document,
                                              "Private", sandbox::SandboxBackend::Now());
        MissionsDataHandler::UpdateMissions(type, document);
    }
    void SetLists() {
        game::LoginManager::titleData()[QuestManager::kRerollCostKey] = "50";
        world.RefreshInventory();
        // The three daily missions cover three cases: "Win" at 0 of 3 is unfinished, "Claimed" is
        // completed and so already paid, and "Ready" at 2 of 2 is finished but not yet paid.
        SetList(
            "Daily",
            R"([{"name":"Win","reward":{"GD":"100","Star":"5"},"description":"Win 3","missionType":1,"taskType":0,
                             "args":{"Win":3},"incremental":true},
                            {"name":"Claimed","reward":{"GD":"10"},"progress":1,"completed":true,"missionType":1,"taskType":0,
                             "args":{"Win":1},"incremental":true},
                            {"name":"Ready","reward":{"GD":"100"},"progress":2,"missionType":1,"taskType":0,"args":{"Win":2},
                             "incremental":true}])");
        SetList("Weekly", "[]");
        SetList(
            "BattlePassMissions",
            R"([{"name":"Pass Open","reward":{"GM":"5"},"missionType":3,"taskType":4,"args":{"PlayTime":1},"incremental":true},
                    {"name":"Pass Done","reward":{"GM":"5"},"progress":1,"completed":true,"missionType":3,"taskType":4,
                     "args":{"PlayTime":1},"incremental":true}])");
    }
    QuestManager& Open() {
        EXPECT_TRUE(world.world.screens().Open(QuestManager::kSceneName, true));
        engine.RunFrames(2);
        engine::Scene* scene = engine.scenes().GetSceneByName(QuestManager::kSceneName);
        engine::Object* root = scene ? scene->FindRoot("QuestsCanvas") : nullptr;
        engine::Object* panel = root ? root->Find("QuestsPanel") : nullptr;
        // The function returns a reference, and gtest's ASSERT macros work only in functions
        // returning void, so a missing panel ends the test with an exception instead.
        if (!panel)
            throw std::runtime_error("no quests panel");
        QuestManager& screen = *panel->GetComponent<QuestManager>();
        screen.OpenDailyQuests(true);
        return screen;
    }
    // Null stands both for a tab that has not been filled and for a name without a row. The
    // pointer leads into the screen's own rows, so look the row up again after a step that may
    // remove it.
    static const game::QuestRowView* Row(const std::optional<game::QuestRows>& rows,
                                         const std::string& name) {
        if (!rows)
            return nullptr;
        for (const auto& [key, row] : *rows)
            if (key == name)
                return &row;
        return nullptr;
    }
    // An empty handle counts as not shown. The check asks the object itself, which lets the tests
    // look at battle-pass rows while the daily tab is the one opened.
    static bool Shows(const engine::Handle<engine::Button>& button) {
        return button.Get() && button->gameObject().activeSelf();
    }
    static bool Shows(const engine::Handle<engine::Object>& object) {
        return object.Get() && object->activeSelf();
    }
    // Gives "" when there is no pop-up or it is not showing, so a stale text of a closed pop-up is
    // not mistaken for a new one.
    std::string Popup() {
        game::PopupHandler* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage->text : "";
    }
    std::int32_t Currency(protocol::CurrencyKeys key) { return game::Profile::GetVirtualCurrenyAmount(key); }
    bool Played(const std::string& clip) {
        const auto& plays = engine.audio().plays();
        return std::any_of(plays.begin(), plays.end(), [&](const auto& play) { return play.clip == clip; });
    }
};

TEST_F(QuestsScreenTest, TabsFillOnceAndALocalCountShowsTheClaimAndTheDotsAtOnce) {
    SetLists();
    QuestManager& screen = Open();
    ASSERT_TRUE(screen.dailyQuests());
    EXPECT_EQ(screen.dailyQuests()->size(), 2u); // the claimed one has no row
    EXPECT_FALSE(Row(screen.dailyQuests(), "Claimed"));
    // This reference, like the two battle-pass ones below, is used again after the refreshes at
    // the end, so the test relies on a refresh keeping the rows it already has.
    const game::QuestRowView& win = *Row(screen.dailyQuests(), "Win");
    EXPECT_EQ(win.progress->text, "0/3");
    EXPECT_EQ(win.rewardAmount->text, "5"); // one slot: the last reward
    EXPECT_FALSE(Shows(win.claimButton));
    EXPECT_TRUE(Shows(Row(screen.dailyQuests(), "Ready")->claimButton));
    EXPECT_TRUE(Shows(screen.dailyNotification));
    EXPECT_TRUE(Shows(screen.notifcationButton));

    const game::QuestRowView& open = *Row(screen.battleQuests(), "Pass Open");
    const game::QuestRowView& done = *Row(screen.battleQuests(), "Pass Done");
    EXPECT_FALSE(Shows(done.root)); // claimed: kept, hidden
    EXPECT_TRUE(Shows(open.root));
    EXPECT_TRUE(Shows(open.rerollButton));
    EXPECT_EQ(open.rerollPrice->text, "x50");
    // Pins the order of the button's children: the price has to stay the third one.
    EXPECT_EQ(open.rerollButton->gameObject().child(2).name(), "Price");
    EXPECT_FALSE(Shows(open.claimButton));
    // Neither battle-pass mission can be claimed yet: one stands at 0 of 1 and the other is
    // already paid.
    EXPECT_FALSE(Shows(screen.battlepassNotification));

    // A local count: no backend reply is waited for.
    MissionsDataHandler::GetMission("BattlePassMissions", "Pass Open")->Apply({{"PlayTime", "1"}});
    // The mission's target is a PlayTime of 1, so a count of 1 finishes it. The claim button takes
    // the place of the reroll, and no frame is run in between, so the change has to come straight
    // from Apply.
    EXPECT_TRUE(Shows(open.claimButton));
    EXPECT_FALSE(Shows(open.rerollButton));
    EXPECT_TRUE(Shows(screen.battlepassNotification));

    screen.UpdateMissionsPanel();
    screen.UpdateMissionsPanel();
    // A refresh that added its listener again would make one click send several claims. The row
    // counts below guard against doubled rows in the same way.
    EXPECT_EQ(open.claimButton->onClick.listenerCount(), 1u);
    EXPECT_EQ(win.claimButton->onClick.listenerCount(), 1u);
    EXPECT_EQ(screen.dailyQuests()->size(), 2u);
    EXPECT_EQ(screen.battleQuests()->size(), 2u);
}

TEST_F(QuestsScreenTest, AClaimShowsItsRewardsAtOnceAndTheRowGoesOnceTheBackendPaid) {
    SetLists();
    QuestManager& screen = Open();
    const std::int32_t gold = Currency(protocol::CurrencyKeys::GD);
    ASSERT_TRUE(Row(screen.dailyQuests(), "Ready")->claimButton->Click());
    EXPECT_TRUE(Played("Buy"));
    // Checked before any frame runs: the click itself has to raise the overlay, which covers the
    // wait for the reply.
    EXPECT_TRUE(Shows(screen.loadingPanel));
    engine.RunFrames(3);
    EXPECT_TRUE(world.RewardPanelOpen());
    // The row's removal is the sign that the reply was handled; three seconds is the limit, not a
    // fixed wait.
    ASSERT_TRUE(engine.RunUntil([&] { return !Row(screen.dailyQuests(), "Ready"); }, 3.0));
    EXPECT_FALSE(Shows(screen.loadingPanel));
    EXPECT_EQ(world.Sent("ClaimMissionReward"), 1u);
    const auto claim = std::find_if(world.calls.begin(), world.calls.end(),
                                    [](const auto& call) { return call.first == "ClaimMissionReward"; });
    // The backslashes are literal characters of the raw string, because the arguments travel as
    // JSON inside a JSON string. The claim names the list, "Daily", as its missionType, not the
    // number 1 from the mission, and sends progress 0 although the mission stands at 2.
    EXPECT_THAT(claim->second, HasSubstr(R"({\"name\":\"Ready\",\"progress\":0,\"missionType\":\"Daily\"})"));
    engine.RunFor(1.0);
    // The exact sum matters: it would also fail if the 100 shown early and the 100 paid by the
    // backend were both added.
    EXPECT_EQ(Currency(protocol::CurrencyKeys::GD), gold + 100);
}

TEST_F(QuestsScreenTest, ARefusedOrLostClaimHidesTheOverlayAndLeavesTheRowClaimable) {
    SetLists();
    QuestManager& screen = Open();
    // Claimed from another device: the sandbox has it paid, this client does not know.
    world.world.sandbox().store().SetData(
        world.playFabId, sandbox::DataKind::ReadOnly, "Daily",
        R"({"Missions":[{"name":"Ready","reward":{"GD":"100"},"progress":2,"completed":true,"missionType":1,"taskType":0,
                         "args":{"Win":2},"incremental":true}]})",
        "Private", sandbox::SandboxBackend::Now());
    const std::int32_t gold = Currency(protocol::CurrencyKeys::GD);
    ASSERT_TRUE(Row(screen.dailyQuests(), "Ready")->claimButton->Click());
    engine.RunFor(1.0);
    EXPECT_EQ(Popup(), "The mission has been claimed already");
    EXPECT_FALSE(Shows(screen.loadingPanel));
    // The client's own list still has the mission unpaid, and a refusal must not drop its row.
    ASSERT_TRUE(Row(screen.dailyQuests(), "Ready"));
    EXPECT_TRUE(Shows(Row(screen.dailyQuests(), "Ready")->claimButton));
    EXPECT_EQ(Currency(protocol::CurrencyKeys::GD), gold);

    // Both failures are armed before the click and apply to the next claim. The second pass clicks
    // the same button again, so it also needs the first failure to have left the row usable.
    for (const bool transport : {true, false}) {
        SCOPED_TRACE(transport ? "transport failure" : "no result");
        if (transport)
            world.world.backend().FailNext("ClaimMissionReward");
        else
            world.world.backend().NoResultNext("ClaimMissionReward");
        ASSERT_TRUE(Row(screen.dailyQuests(), "Ready")->claimButton->Click());
        EXPECT_TRUE(Shows(screen.loadingPanel));
        engine.RunFor(1.0);
        EXPECT_FALSE(Shows(screen.loadingPanel));
        EXPECT_TRUE(Shows(Row(screen.dailyQuests(), "Ready")->claimButton));
    }
}

TEST_F(QuestsScreenTest, ARerollAsksChargesFiftyGemsAndIsRefusedWithoutThem) {
    SetLists();
    QuestManager& screen = Open();
    ASSERT_EQ(screen.costOfReroll, 50);
    const std::int32_t gems = Currency(protocol::CurrencyKeys::GM);
    // The player starts with exactly the price, so one reroll leaves 0 and the next one has to be
    // turned down.
    ASSERT_EQ(gems, 50);
    screen.OpenBattleQuests();
    ASSERT_TRUE(Row(screen.battleQuests(), "Pass Open")->rerollButton->Click());
    EXPECT_EQ(Popup(), "Replace this mission with another one for 50?");
    // The reroll button only asks; the overlay and the request follow from confirming in the
    // pop-up.
    ASSERT_TRUE(game::PopupHandler::Instance()->view.button->Click());
    EXPECT_TRUE(Shows(screen.loadingPanel));
    ASSERT_TRUE(engine.RunUntil([&] { return !Shows(screen.loadingPanel); }, 3.0));
    EXPECT_EQ(world.Sent("RerollBattlePass"), 1u);
    EXPECT_EQ(Currency(protocol::CurrencyKeys::GM), 0);
    // The replacement must have reached the client's mission store, not just the backend.
    EXPECT_TRUE(MissionsDataHandler::GetMission("BattlePassMissions", "Pass Stages"));

    // 0 gems now: the pop-up, and nothing sent.
    screen.OnRerollBattlePass("Pass Open");
    EXPECT_EQ(Popup(), "You do not have enough gems.");
    engine.RunFor(1.0);
    EXPECT_EQ(world.Sent("RerollBattlePass"), 1u);

    // The backend refuses a claimed mission; nothing is charged.
    ASSERT_TRUE(world.Inventory().AddCurrency("GM", 100).ok());
    // AddCurrency changes the backend's inventory only. Without this refresh the client would
    // still count 0 gems and stop at the gems pop-up before sending anything.
    world.RefreshInventory();
    // The row of a claimed mission is hidden, so the handler is called directly, past the button
    // and its question.
    screen.OnRerollBattlePass("Pass Done");
    engine.RunFor(1.0);
    EXPECT_EQ(Popup(), "The mission has been claimed already");
    EXPECT_FALSE(Shows(screen.loadingPanel));
    // Fetches the balance again, so that the check below sees what the backend holds and not just
    // the client's earlier copy.
    world.RefreshInventory();
    EXPECT_EQ(Currency(protocol::CurrencyKeys::GM), 100);
}

TEST_F(QuestsScreenTest, ThePriceMissingFromTheTitleHidesTheRerolls) {
    SetLists();
    // The key is there but holds no number. It has to be written after SetLists, which sets "50",
    // and before Open.
    game::LoginManager::titleData()[QuestManager::kRerollCostKey] = "fifty";
    QuestManager& screen = Open();
    EXPECT_FALSE(screen.costOfReroll);
    // "Pass Open" is unfinished and shows its reroll when the price is 50, so here only the
    // unreadable price can hide it.
    EXPECT_FALSE(Shows(Row(screen.battleQuests(), "Pass Open")->rerollButton));
}

TEST_F(QuestsScreenTest, TheCountdownAndTheTabEvents) {
    using namespace std::chrono;
    // The parts are not padded with zeros: 5 minutes gives "5min", not "05min".
    EXPECT_EQ(QuestManager::ResetText(hours(3) + minutes(5) + seconds(9)),
              "<color=red> Reset: </color>3hr:5min:9sec");
    // Open switches to the daily tab itself, so the listener is added afterwards and that switch
    // is not recorded.
    QuestManager& screen = Open();
    std::vector<std::string> raised;
    game::CampaignManager::taskEndedEvent().Add([&](const game::CampaignManager::TaskTable& table) {
        raised.push_back(table.begin()->first + ":" + table.begin()->second);
    });
    struct Case {
        std::function<void()> handler;
        std::vector<std::string> expected;
    };
    // The town and daily handlers raise their event even when passed false, while the missions and
    // daily-login handlers raise one only for true. The whole list is compared, so an extra event
    // fails the case too.
    const std::vector<Case> cases{
        {[&] { screen.OpenTownQuests(true); }, {"Quests:Open"}},
        {[&] { screen.OpenTownQuests(false); }, {"Quests:Open"}},
        {[&] { screen.OpenDailyQuests(false); }, {"Quests:Daily"}},
        {[&] { screen.OpenQuestsMissions(true); }, {"DailyBonus:Missions"}},
        {[&] { screen.OpenQuestsMissions(false); }, {}},
        {[&] { screen.OpenQuestsDailyLogin(true); }, {"DailyBonus:Open"}},
        {[&] { screen.OpenQuestsDailyLogin(false); }, {}},
        {[&] { screen.OpenBattleQuests(); }, {"Quests:BattlePassMissions"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        raised.clear();
        cases[i].handler();
        EXPECT_EQ(raised, cases[i].expected);
    }
    // Gives the countdown time to write its text. The time left depends on the clock, so only the
    // fixed parts are matched.
    engine.RunFor(1.5);
    EXPECT_THAT(screen.dailyQuestResetText->text, HasSubstr("<color=red> Reset: </color>"));
    EXPECT_THAT(screen.dailyQuestResetText->text, HasSubstr("sec"));
}

} // namespace
