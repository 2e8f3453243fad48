// The town's VIP screen against the sandbox's scripts and the repository's VIP table: what creation
// asks and shows, the progress at level 0, in the middle and past the table, browsing with its colours,
// numbers in the device's culture, the countdown on the server clock, the claim, the live controller of
// the wallet, and the refusals that change nothing.
#include "missions/VIPController.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/BackendCalls.h"
#include "support/TestWorld.h"
#include "world/CampaignManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using game::VIPController;
using game::VIPView;
using testing_support::TestWorld;
using namespace std::chrono;

// A new guest on a fixed date, with the sandbox's own VIP table loaded into the client. Tests
// write the player's points with MakeVip and then open the town, as the controller asks the
// backend for them when it is created.
struct VIPControllerTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string playFabId;
    std::vector<std::string> calls;

    void SetUp() override {
        // Set before the login, so that everything dated during sign-in falls in the same window.
        SetNow(sys_days{year{2026} / 1 / 12} + hours{10}); // a Monday: the window ends Wednesday 00:00
        world.Open("Login");
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
        const auto data = world.sandbox().store().GetTitleData({"Vip"});
        ASSERT_EQ(data.size(), 1u);
        auto table = engine::JsonHelper::FromJson<protocol::VIP>(data.front().second);
        ASSERT_TRUE(table);
        // The tests count on six rows: VIP 6 is the last level, and browsing wraps after it.
        ASSERT_EQ(table->size(), 6u);
        game::GameManager::Instance()->FillVips(*table);
        // Put in after the sign-in, so the counts begin with what the town asks for.
        testing_support::RecordBackendCallNames(engine, calls);
    }
    // The recorder writes into calls, which is destroyed before the world because it is declared
    // after it. Removing the sink keeps an entry made during shutdown from reaching a dead vector.
    void TearDown() override { engine.journal().SetSink({}); }

    // Moves the engine's clock and the client's idea of server time together. The manager may not
    // exist yet, and then only the first is set.
    void SetNow(engine::UtcTime now) {
        engine.clock().system().SetUtcNow(now);
        if (auto* manager = game::GameManager::Instance())
            manager->serverTime = now;
    }
    // Changes only the backend's record. The screen shows it after the next answer about the
    // points, so call this before OpenTown or before asking again.
    void MakeVip(std::int32_t level, std::int32_t exp) {
        protocol::VIP vip;
        vip.level = level;
        vip.exp = exp;
        world.sandbox().store().SetData(playFabId, sandbox::DataKind::ReadOnly, "Vip",
                                        engine::WriteRecord(vip), "Private", {});
    }
    VIPController& OpenTown() {
        world.Open("Town");
        engine.RunFor(1.0);
        VIPController* controller = nullptr;
        engine::Scene& scene = engine.scenes().activeScene();
        // The controller's place in the town is not assumed: each root is searched, inactive
        // children included, until one is found.
        for (std::size_t i = 0; i < scene.rootCount() && !controller; ++i)
            controller = scene.root(i).GetComponentInChildren<VIPController>(true);
        EXPECT_NE(controller, nullptr);
        return *controller;
    }
    std::size_t CallsOf(const std::string& name) const {
        return std::count(calls.begin(), calls.end(), name);
    }
    static std::string Text(const engine::Handle<engine::Text>& text) { return text.Get()->text; }
    // The text sits on the entry's first child. An inactive entry gives "(hidden)", so old text
    // left on it is not taken for something on screen.
    static std::string Entry(const engine::Handle<engine::Object>& entry) {
        engine::Object* object = entry.Get();
        return object->activeSelf() ? object->child(0).GetComponent<engine::Text>()->text : "(hidden)";
    }
    static bool Green(const engine::Handle<engine::Object>& entry) {
        return entry.Get()->child(0).GetComponent<engine::Text>()->color == engine::Color{0, 1, 0, 1};
    }
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    // Reads the sandbox's store and not the client's profile, so it proves that the backend
    // granted something. It throws for a code the player has no entry for.
    std::int32_t Balance(const char* code) {
        sandbox::PlayerInventoryStore inventory(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                                sandbox::SandboxBackend::Now());
        return inventory.Balances().at(code);
    }
};

// Follows one player from opening to claim. The clock starts on Monday at 10:00 and the window
// ends on Wednesday at 00:00, 38 hours later, or 1 day and 14 hours; with some seconds gone the
// timer reads 1D:13H:59M and fifty-odd seconds.
TEST_F(VIPControllerTest, CreationAsksForTheWindowAndThePointsAndShowsTheLevel) {
    MakeVip(2, 450); // level 2 of the table (300 <= 450 < 800)
    VIPController& controller = OpenTown();
    const VIPView& view = controller.vIPView;
    // The window, the points, and the window again after the points.
    EXPECT_EQ(CallsOf("GetClaimVipTimeWindow"), 2u);
    EXPECT_EQ(CallsOf("CalculateWalletPoints"), 1u);
    EXPECT_TRUE(controller.counting());
    EXPECT_EQ(Text(view.outsideVipLevel), "VIP 2");
    EXPECT_EQ(Text(view.panelVipLevel), "Current VIP 2");
    EXPECT_EQ(Text(view.progressText), "450 / 800");
    // The bar is the points over the next level's threshold, 450 / 800 = 0.5625. It does not start
    // from the current level's 300.
    EXPECT_FLOAT_EQ(view.progressBar.Get()->fillAmount, 450.0f / 800.0f);
    EXPECT_EQ(Text(view.totalPoints), "450");
    EXPECT_EQ(Text(view.inGamePoints), "450");
    EXPECT_EQ(Text(view.nftPoints), "0");
    EXPECT_EQ(Text(view.knightPoints), "0");
    // The points wrote the table's row of level 2: two withdrawals open in this window.
    EXPECT_EQ(game::Profile::GetCurrentVip().withdrawal, 2);
    EXPECT_EQ(Text(view.remainPoitionsText), "2");
    // The countdown against the server clock: the window ends about 38 hours after 10:00.
    EXPECT_THAT(Text(view.timer), testing::MatchesRegex("Next refersh 1D:13H:59M:5[0-9]S"));

    // The claim: transfer potions granted, nothing left to claim in this window.
    controller.OpenVipPanel(true);
    engine::Button& claim = *view.claimButton.Get();
    // Asserted before the click: if the button were disabled, the later checks would fail for a
    // reason hard to see.
    ASSERT_TRUE(claim.interactable);
    const std::int32_t potions = Balance("TP");
    claim.Click();
    engine.RunFor(1.5);
    EXPECT_EQ(CallsOf("ClaimWithdraw"), 1u);
    // The potions gained equal the two withdrawals the level allows, and one claim takes both.
    EXPECT_EQ(Balance("TP"), potions + 2);
    EXPECT_FALSE(claim.interactable);
    EXPECT_EQ(Text(view.remainPoitionsText), "0");
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(VIPControllerTest, ProgressAtLevelZeroAndPastTheTable) {
    struct Case {
        std::int32_t exp;
        const char* outside;
        const char* progress;
        float bar;
        bool claimable;
    };
    // Both cases store level 0, so the level shown comes from the points: 20000 reads as VIP 6.
    // Past the last row there is no next threshold, hence "Maxed" with an empty bar.
    const std::vector<Case> cases{
        {0, "VIP 1", "0 / 300", 0.0f, false}, // level 0 reads as 1, against row 1's exp
        {20000, "VIP 6", "Maxed", 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exp);
        MakeVip(0, c.exp);
        // The town is opened anew for each case, so a new controller asks for that case's points.
        VIPController& controller = OpenTown();
        const VIPView& view = controller.vIPView;
        EXPECT_EQ(Text(view.outsideVipLevel), c.outside);
        EXPECT_EQ(Text(view.progressText), c.progress);
        EXPECT_FLOAT_EQ(view.progressBar.Get()->fillAmount, c.bar);
        EXPECT_EQ(view.claimButton.Get()->interactable, c.claimable);
        EXPECT_TRUE(controller.counting()); // the countdown runs whether or not there is anything to claim
    }
    // A row that needs no points divides nothing: the bar is full.
    VIPController& controller = OpenTown();
    // A copy of the table, so the change below has no effect until FillVips hands it back.
    std::vector<protocol::VIP> table = game::GameManager::Instance()->GetVipLevels();
    // Rows count from zero, so index 2 is VIP 3, the threshold a VIP 2 player is measured against.
    // With 0 there the text reads "450 / 0", and the bar is set to full without dividing.
    table[2].exp = 0;
    game::GameManager::Instance()->FillVips(table);
    protocol::VIP vip;
    vip.level = 2;
    vip.exp = 450;
    // The profile is set directly and the view drawn by hand, so no backend answer comes between
    // the changed table and the check.
    game::Profile::SetCurrentVipLevel(vip);
    controller.vIPView.SetupView({});
    EXPECT_EQ(Text(controller.vIPView.progressText), "450 / 0");
    EXPECT_FLOAT_EQ(controller.vIPView.progressBar.Get()->fillAmount, 1.0f);
}

TEST_F(VIPControllerTest, BrowsingWrapsAndMarksWhatDiffers) {
    MakeVip(2, 450);
    VIPController& controller = OpenTown();
    const VIPView& view = controller.vIPView;
    std::vector<game::CampaignManager::TaskTable> tasks;
    // Listens only while the panel opens, then is removed by its token, because the lambda refers
    // to a local vector and must not be called after the test.
    const auto token = game::CampaignManager::taskEndedEvent().Add(
        [&](const game::CampaignManager::TaskTable& table) { tasks.push_back(table); });
    controller.OpenVipPanel(true);
    game::CampaignManager::taskEndedEvent().Remove(token);
    EXPECT_EQ(tasks, (std::vector<game::CampaignManager::TaskTable>{{{"VIP", "Open"}}}));
    EXPECT_TRUE(view.vipMainPanel.Get()->activeSelf());
    // Browsing starts at the player's own level, so nothing differs yet and the gold line is not
    // green.
    EXPECT_EQ(Text(view.selectedVip), "VIP2");
    EXPECT_EQ(Entry(view.goldObject), "Gold 4%");
    EXPECT_EQ(Entry(view.foodObject), "Food regeneration 2.5%");
    EXPECT_EQ(Entry(view.transferObject), "Transfer potions x2 ");
    EXPECT_EQ(Entry(view.discountObject), "5% off tradable items");
    EXPECT_FALSE(Green(view.goldObject));
    EXPECT_FALSE(view.noBenefitsObject.Get()->activeSelf());

    controller.RightArrow();
    EXPECT_EQ(Text(view.selectedVip), "VIP3");
    EXPECT_TRUE(Green(view.goldObject)); // 6 against 4
    // From VIP 3 the four presses go to 4, 5, 6 and then round to 1.
    for (int i = 0; i < 4; ++i)
        controller.RightArrow();
    EXPECT_EQ(Text(view.selectedVip), "VIP1"); // past the last row: the first
    EXPECT_TRUE(view.noBenefitsObject.Get()->activeSelf());
    controller.LeftArrow();
    EXPECT_EQ(Text(view.selectedVip), "VIP6"); // before the first row: the last

    controller.OpenVipPanel(false);
    EXPECT_FALSE(view.vipMainPanel.Get()->activeSelf());
    // The transfer panel opens on its own, with the main panel already closed.
    controller.OpenTransferPanel();
    EXPECT_TRUE(view.transferPoitionPanel.Get()->activeSelf());
}

TEST_F(VIPControllerTest, NumbersAreWrittenInTheDevicesCulture) {
    // The language is set to English after the culture, so the words stay English and only the
    // decimal sign follows the device: 2.5 becomes "2,5".
    engine.clock().system().SetCulture("fr-FR");
    engine.localization().SetLanguage("English");
    MakeVip(2, 450);
    VIPController& controller = OpenTown();
    controller.OpenVipPanel(true);
    EXPECT_EQ(Entry(controller.vIPView.foodObject), "Food regeneration 2,5%");
    EXPECT_EQ(VIPView::CultureNumber(7.5), "7,5");
    engine.clock().system().SetCulture("en-US");
    // The culture is read at each call, so switching it back takes effect at once.
    EXPECT_EQ(VIPView::CultureNumber(7.5), "7.5");
}

TEST_F(VIPControllerTest, TheTimerShowsTheSpansComponents) {
    // Each part is what remains after the larger ones: 38 hours are 1 day and 14 hours. Numbers
    // are not padded, and a span just below zero shows its minus sign on the seconds alone.
    const std::vector<std::pair<engine::SystemClock::duration, const char*>> spans{
        {hours{38}, "Next refersh 1D:14H:0M:0S"},
        {hours{1} + minutes{2} + seconds{3}, "Next refersh 0D:1H:2M:3S"},
        {seconds{-5}, "Next refersh 0D:0H:0M:-5S"},
    };
    for (const auto& [span, text] : spans)
        EXPECT_EQ(VIPView::TimerText(span), text);
}

TEST_F(VIPControllerTest, AnEndedWindowIsAskedForEachSecondUntilALaterEndArrives) {
    MakeVip(2, 450);
    OpenTown();
    // Opening the town has already asked for the window, so only later calls are measured.
    const std::size_t before = CallsOf("GetClaimVipTimeWindow");
    // The server clock passes the window's end while the backend still names it.
    game::GameManager::Instance()->serverTime = sys_days{year{2026} / 1 / 14} + seconds{5};
    engine.RunFor(3.0);
    const std::size_t asked = CallsOf("GetClaimVipTimeWindow") - before;
    // Three seconds at one question a second give about three, with one either way for the timer's
    // phase.
    EXPECT_GE(asked, 2u);
    EXPECT_LE(asked, 4u);
    // Once the backend names the next window's end the asking stops.
    engine.clock().system().SetUtcNow(sys_days{year{2026} / 1 / 14} + seconds{8});
    engine.RunFor(1.5);
    // Taken after the new end has had time to arrive. The count must then stand still for three
    // seconds, which shows that the asking has stopped and not merely slowed.
    const std::size_t settled = CallsOf("GetClaimVipTimeWindow");
    engine.RunFor(3.0);
    EXPECT_EQ(CallsOf("GetClaimVipTimeWindow"), settled);
}

TEST_F(VIPControllerTest, TheWalletUpdateReachesOnlyALiveController) {
    MakeVip(2, 450);
    OpenTown();
    const std::size_t before = CallsOf("CalculateWalletPoints");
    // A static call with no controller passed in: it reaches whichever one has registered itself,
    // and here that gives exactly one more request.
    VIPController::WalletUpdate();
    engine.RunFor(0.5);
    EXPECT_EQ(CallsOf("CalculateWalletPoints"), before + 1);
    world.Open("Login"); // the town, and its controller, go
    // Gives the town's objects a few frames to be destroyed, since the hook is expected to be
    // empty only once its controller is gone.
    engine.RunFrames(2);
    EXPECT_FALSE(VIPController::onWalletUpdate());
    // With no controller registered the call must do nothing, neither asking the backend nor
    // touching the one that went.
    VIPController::WalletUpdate();
    engine.RunFor(0.5);
    EXPECT_EQ(CallsOf("CalculateWalletPoints"), before + 1);
}

TEST_F(VIPControllerTest, AnswersWithoutAResultChangeNothingOnTheScreen) {
    MakeVip(2, 450);
    VIPController& controller = OpenTown();
    const VIPView& view = controller.vIPView;
    // Makes the next answer to this call come without a result, so it has to be set before the
    // request is sent.
    world.backend().NoResultNext("CalculateWalletPoints");
    // The backend now holds other numbers than the screen. If the screen took them up despite the
    // failed answer, it would show 900 points, so the unchanged 450 and VIP 2 below mean
    // something.
    MakeVip(3, 900);
    controller.CalculateWalletPoints();
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), game::PlayfabManager::kSomethingWrong);
    EXPECT_EQ(Text(view.totalPoints), "450");
    EXPECT_EQ(Text(view.outsideVipLevel), "VIP 2");
}

} // namespace
