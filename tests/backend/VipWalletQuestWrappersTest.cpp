// The request layer's VIP, wallet and town-quest wrappers against the sandbox's scripts: what each caller
// receives, the refusal's pop-up, the failure pop-up that ends the app, and the overlay of the wrappers
// that show one.
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/PopupHandler.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "protocol/PlayerRecords.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/TownQuestFunctions.h"
#include "sandbox/backend/VipFunctions.h"
#include "sandbox/backend/WalletFunctions.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Json;
using game::PlayfabManager;
using protocol::TownQuestResult;
using protocol::VipResultBody;
using testing::HasSubstr;
using testing_support::TestWorld;
using namespace std::chrono;

struct VipWalletQuestWrappersTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    PlayfabManager* playfab = nullptr;
    std::string playFabId;

    // The login scene has to be open before the PlayfabManager can be fetched, and the guest's id
    // is needed by the helpers that read and write the sandbox's store.
    void SetUp() override {
        world.Open("Login");
        playfab = PlayfabManager::Instance();
        ASSERT_NE(playfab, nullptr);
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
    }
    // Moves the engine's UTC clock to a whole minute; the sandbox's scripts judge their windows
    // and end times by it. SetNow(2026, 1, 12, 10, 30) gives 10:30:00 on 12 January. The clock
    // then runs on with the frames, so tests set it again before a step that depends on the exact
    // time.
    void SetNow(int y, unsigned m, unsigned d, int h, int min) {
        engine.clock().system().SetUtcNow(sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min});
    }
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    // Presses the pop-up's own button, so whatever action the wrapper tied to it runs too, and
    // then lets one frame pass. Without a pop-up only the frame runs. Call it between steps, or
    // the next PopupText may read an old message.
    void DismissPopup() {
        if (auto* popup = game::PopupHandler::Instance(); popup->IsShowing())
            popup->view.button->Click();
        engine.RunFrames(1);
    }
    // The failure pop-up of a wrapper, whose button ends the app.
    void ExpectConnectionProblemEndsTheApp() {
        EXPECT_EQ(PopupText(),
                  platform::backend::BackendError::Connection().message + PlayfabManager::kCheckConnection);
        // Compares with the count before the click and not with 1, so the helper can be used
        // several times in one test.
        const int quits = engine.application().quitCount();
        DismissPopup();
        EXPECT_EQ(engine.application().quitCount(), quits + 1);
    }
    // Writes the record straight into the player's read-only data and replaces what was there,
    // without going through a script.
    void MakeVip(std::int32_t level, std::int32_t withdrawal) {
        protocol::VIP vip;
        vip.level = level;
        vip.withdrawal = withdrawal;
        world.sandbox().store().SetData(playFabId, sandbox::DataKind::ReadOnly, "Vip",
                                        engine::WriteRecord(vip), "Private", {});
    }
    std::int32_t Balance(const char* code) {
        sandbox::PlayerInventoryStore inventory(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                                sandbox::SandboxBackend::Now());
        // Reads the sandbox's inventory and not the client's copy. An unknown currency code makes
        // at() throw.
        return inventory.Balances().at(code);
    }
};

TEST_F(VipWalletQuestWrappersTest, VipWindowIsReadAndWithdrawnOncePerWindow) {
    MakeVip(2, 300);
    SetNow(2026, 1, 12, 10, 0); // a Monday: the window is open until Wednesday 00:00
    std::vector<VipResultBody> windows;
    // The list grows by one for each answer that reaches the caller, so its size also tells
    // whether a refused call reached it.
    const auto keep = [&](const VipResultBody& window) { windows.push_back(window); };

    playfab->GetClaimVipTimeWindow(keep);
    engine.RunFor(0.5);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].vipLevel, 2);
    EXPECT_EQ(windows[0].remainTime, "1/14/2026 12:00:00 AM"); // the window's end, UTC
    EXPECT_EQ(windows[0].withdrawal, 300);

    // Taken before the claim, so the payout is checked as a difference (300) whatever the guest
    // started with.
    const std::int32_t potions = Balance("TP");
    playfab->ClaimWithdraw(keep);
    // Claiming puts the overlay up at once, before any frame has run, and the answer must take it
    // down again.
    EXPECT_TRUE(playfab->IsLoading());
    engine.RunFor(0.5);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1].withdrawal, 0);
    EXPECT_EQ(Balance("TP"), potions + 300); // the withdrawal is paid in transfer potions
    EXPECT_FALSE(playfab->IsLoading());
    // While the window is closed the answer names the next window's end, so it is never in the past.
    SetNow(2026, 1, 15, 12, 0);
    playfab->GetClaimVipTimeWindow(keep);
    engine.RunFor(0.5);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[2].remainTime, "1/21/2026 12:00:00 AM");
    EXPECT_EQ(windows[2].withdrawal, 0);
    // Drops the closed-window answer so that the count is back at 2, the figure the refusals below
    // are checked against.
    windows.pop_back();
    // Back into the open window, which the first refusal needs: its arrange step is empty, and the
    // claim must fail for being the second one.
    SetNow(2026, 1, 12, 10, 30);

    struct Case {
        const char* what;
        // The steps build on each other, so their order counts: the closed window moves the clock
        // to Thursday, and the next case has to bring it back to Monday before it takes the VIP
        // level away.
        std::function<void()> arrange;
        std::string popup;
    };
    const std::vector<Case> refusals{
        {"second claim in the window", [] {}, std::string(sandbox::kAlreadyWithdrawn)},
        {"closed window", [&] { SetNow(2026, 1, 15, 12, 0); }, std::string(sandbox::kWindowClosed)},
        {"no VIP level", [&] { SetNow(2026, 1, 12, 11, 0), MakeVip(0, 0); }, std::string(sandbox::kNotVip)},
        {"no result", [&] { world.backend().NoResultNext("ClaimWithdraw"); },
         PlayfabManager::kSomethingWrong},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Clearing the log in each pass leaves only the last case's entries, so the error looked
        // for after the loop belongs to the case without a result.
        world.log().Clear();
        playfab->ClaimWithdraw(keep);
        engine.RunFor(0.5);
        EXPECT_EQ(PopupText(), c.popup);
        EXPECT_FALSE(playfab->IsLoading());
        DismissPopup();
    }
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "ClaimWithdraw answered without a result").empty());

    world.backend().FailNext("ClaimWithdraw");
    playfab->ClaimWithdraw(keep);
    engine.RunFor(0.5);
    EXPECT_FALSE(playfab->IsLoading());
    // Still the two answers from before: a failed call does not reach the caller either.
    EXPECT_EQ(windows.size(), 2u);
    ExpectConnectionProblemEndsTheApp();
}

TEST_F(VipWalletQuestWrappersTest, VipWindowWithoutResultLeavesTheCallerAlone) {
    world.backend().NoResultNext("GetClaimVipTimeWindow");
    // Counts over both halves. An answer without a result and a failed call show different
    // pop-ups, but neither may call the caller back.
    int calls = 0;
    playfab->GetClaimVipTimeWindow([&](const VipResultBody&) { ++calls; });
    engine.RunFor(0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(PopupText(), PlayfabManager::kSomethingWrong);
    DismissPopup();

    world.backend().FailNext("GetClaimVipTimeWindow");
    playfab->GetClaimVipTimeWindow([&](const VipResultBody&) { ++calls; });
    engine.RunFor(0.5);
    EXPECT_EQ(calls, 0);
    ExpectConnectionProblemEndsTheApp();
}

TEST_F(VipWalletQuestWrappersTest, WalletPassAndLinkedAddress) {
    std::vector<std::string> passes;
    playfab->CreateWalletPass([&](const std::string& pass) { passes.push_back(pass); });
    // Sent before the first request is answered, so the same pass must come back even when two
    // requests overlap.
    playfab->CreateWalletPass([&](const std::string& pass) { passes.push_back(pass); });
    engine.RunFor(0.5);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].size(), 24u);
    EXPECT_EQ(passes[0], passes[1]); // made once

    // Starts empty, so "no answer yet" can be told from an answer that says no wallet is linked,
    // which is false with an empty address.
    std::optional<std::pair<bool, std::string>> linked;
    const auto keepLink = [&](bool isLinked, const std::string& url) { linked.emplace(isLinked, url); };
    playfab->GetWalletCustomeUrl(keepLink);
    engine.RunFor(0.5);
    EXPECT_EQ(linked, std::make_pair(false, std::string()));

    int failed = 0;
    std::vector<std::string> urls;
    const auto keepUrl = [&](const std::string& url) { urls.push_back(url); };
    // Three ways to miss the format: nothing at all, too few digits, and the right length of 40
    // after the "0x" but with two letters that are not hexadecimal.
    for (const char* bad : {"", "0x12", "0xZZ3456789012345678901234567890123456789a"}) {
        SCOPED_TRACE(bad);
        playfab->SignWalletId(bad, keepUrl, [&] { ++failed; });
        engine.RunFor(0.5);
        EXPECT_EQ(PopupText(), sandbox::kNotAWallet);
        DismissPopup();
    }
    // Each refused address called the failure callback once.
    EXPECT_EQ(failed, 3);
    EXPECT_TRUE(urls.empty());

    const std::string address = "0x52908400098527886E0F7030069857D2E4169EE7";
    playfab->SignWalletId(address, keepUrl, [&] { ++failed; });
    engine.RunFor(0.5);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], address); // the linked address itself
    playfab->GetWalletCustomeUrl(keepLink);
    engine.RunFor(0.5);
    EXPECT_EQ(linked, std::make_pair(true, address));

    // FailNext takes the name of the script, which differs from the name of the wrapper that calls
    // it.
    world.backend().FailNext("SigntWalletCustomeUrl");
    playfab->SignWalletId(address, keepUrl, [&] { ++failed; });
    engine.RunFor(0.5);
    EXPECT_EQ(urls.size(), 1u);
    // Still 3: a failed connection does not use the failure callback, which is for refusals, but
    // goes to the pop-up that ends the app.
    EXPECT_EQ(failed, 3);
    ExpectConnectionProblemEndsTheApp();
}

TEST_F(VipWalletQuestWrappersTest, WalletPassStaysOutOfTheJournal) {
    std::vector<std::string> lines;
    // The sink is set after the sign-in, so the lines gathered belong to the wallet call that
    // follows.
    engine.journal().SetSink([&](const std::string& line) { lines.push_back(line); });
    std::string pass;
    playfab->CreateWalletPass([&](const std::string& made) { pass = made; });
    engine.RunFor(0.5);
    // An empty string is contained in every line, so the search below needs a real pass to mean
    // anything.
    ASSERT_FALSE(pass.empty());
    for (const std::string& line : lines)
        EXPECT_THAT(line, testing::Not(HasSubstr(pass)));
}

TEST_F(VipWalletQuestWrappersTest, TownQuestRunsFromStartToClaim) {
    // Two kinds of answer are collected: creating and claiming bring the whole quest list, the
    // other wrappers bring the state of the active quest.
    std::vector<Json> documents;
    const auto keepDocument = [&](const Json& document) { documents.push_back(document); };
    std::vector<TownQuestResult> states;
    const auto keepState = [&](const TownQuestResult& state) { states.push_back(state); };

    // Before the quests exist every script refuses.
    playfab->TownQuestIsClaimable(keepState);
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), sandbox::kNoTownQuests);
    DismissPopup();

    playfab->CreateTownQuests(keepDocument);
    engine.RunFor(0.5);
    ASSERT_EQ(documents.size(), 1u);
    // The list itself, by index: the first quest lasts 30 minutes.
    ASSERT_EQ(documents[0].size(), 3u);
    EXPECT_EQ(documents[0][0]["duration"], 30);
    EXPECT_EQ(documents[0][0]["completed"], false);

    // Noon plus the first quest's 30 minutes gives the 12:30:00 expected below; the few frames
    // before the script runs stay under a second.
    SetNow(2026, 1, 15, 12, 0);
    playfab->StartTownQuest(0, keepState);
    EXPECT_TRUE(playfab->IsLoading());
    engine.RunFor(0.5);
    EXPECT_FALSE(playfab->IsLoading());
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].activeQuest, 0);
    EXPECT_EQ(states[0].endTimeReward, "1/15/2026 12:30:00 PM");
    EXPECT_FALSE(states[0].reward);

    struct Case {
        const char* what;
        std::function<void()> call;
        std::string popup;
    };
    // None of these may disturb the running quest 0. Index 9 lies outside the list of three, and
    // quest 2 exists but is not the active one.
    const std::vector<Case> refusals{
        {"unknown quest", [&] { playfab->StartTownQuest(9, keepState); },
         std::string(sandbox::kUnknownQuest)},
        {"second quest", [&] { playfab->StartTownQuest(2, keepState); }, std::string(sandbox::kQuestRunning)},
        {"claim too early", [&] { playfab->ClaimTownQuest(0, keepDocument); },
         std::string(sandbox::kRewardNotDue)},
        {"claim another", [&] { playfab->ClaimTownQuest(2, keepDocument); },
         std::string(sandbox::kNotActiveQuest)},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        c.call();
        engine.RunFor(0.5);
        EXPECT_EQ(PopupText(), c.popup);
        EXPECT_FALSE(playfab->IsLoading());
        DismissPopup();
    }
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(documents.size(), 1u); // a refused claim reads nothing

    // The four refusals ran the clock on by about two seconds; setting it to noon again keeps the
    // shortened end time predictable.
    SetNow(2026, 1, 15, 12, 0);
    playfab->HandlerTownQuestAD(keepState);
    engine.RunFor(0.5);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[1].watchAd);
    // Half of the time left went: the answer came a few frames after 12:00, so just before 12:15.
    EXPECT_EQ(states[1].endTimeReward, "1/15/2026 12:14:59 PM");
    playfab->HandlerTownQuestAD(keepState);
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), sandbox::kAdUsed);
    DismissPopup();

    // After the shortened end but before the original 12:30, so the reward can be due only if the
    // time the ad saved counts.
    SetNow(2026, 1, 15, 12, 16);
    playfab->TownQuestIsClaimable(keepState);
    engine.RunFor(0.5);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_TRUE(states[2].reward);

    const std::int32_t gold = Balance("GD");
    playfab->ClaimTownQuest(0, keepDocument);
    // Waits for both the quest list and the end of the overlay, since the claim is followed by a
    // refresh of the player's data.
    ASSERT_TRUE(engine.RunUntil([&] { return documents.size() == 2 && !playfab->IsLoading(); }, 2.0));
    EXPECT_EQ(documents[1][0]["completed"], true);
    // Only the claimed quest is marked as completed; its neighbour stays open.
    EXPECT_EQ(documents[1][1]["completed"], false);
    EXPECT_EQ(Balance("GD"), gold + 200);
    // The claim's refresh brought the new balance into the player-data store.
    ASSERT_TRUE(engine.RunUntil([&] { return game::Profile::GetGold() == gold + 200; }, 2.0));
    EXPECT_FALSE(playfab->IsLoading());
}

TEST_F(VipWalletQuestWrappersTest, TownQuestFailuresTakeTheOverlayDownAndEndTheApp) {
    // The quests have to exist first, so that the calls below end in the failure and not in the
    // refusal for missing quests. The callback may be left out.
    playfab->CreateTownQuests();
    engine.RunFor(0.5);
    for (const char* script :
         {"StartTownQuest", "ClaimTownQuest", "HandlerTownQuestAD", "CreateTownQuests"}) {
        SCOPED_TRACE(script);
        world.backend().FailNext(script);
        int called = 0;
        // A std::string, because == between two const char* would compare addresses and not the
        // text.
        const std::string name = script;
        if (name == "StartTownQuest")
            playfab->StartTownQuest(1, [&](const TownQuestResult&) { ++called; });
        else if (name == "ClaimTownQuest")
            playfab->ClaimTownQuest(1, [&](const Json&) { ++called; });
        else if (name == "HandlerTownQuestAD")
            playfab->HandlerTownQuestAD([&](const TownQuestResult&) { ++called; });
        else
            playfab->CreateTownQuests([&](const Json&) { ++called; });
        engine.RunFor(0.5);
        EXPECT_EQ(called, 0);
        EXPECT_FALSE(playfab->IsLoading());
        // Ending the app only raises a count here, so the loop can go on to the next script in the
        // same world.
        ExpectConnectionProblemEndsTheApp();
    }
}

} // namespace
