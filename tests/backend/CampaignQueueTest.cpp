// The campaign update queue: updates one at a time in the order queued with the real-time pause between
// them, the campaign document applied before the next script goes, a refresh for a completed chapter,
// re-sends with a growing pause after transport failures, and an access refusal that frees the queue.
#include "backend/PlayfabManager.h"
#include "backend/UpdatesQueue.h"
#include "core/GameManager.h"
#include "core/PopupHandler.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Journal.h"
#include "engine/Text.h"
#include "sandbox/backend/AccessFunctions.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::GameManager;
using game::PlayfabManager;
using game::UpdatesQueue;
using testing_support::TestWorld;

// What happened, in order: backend calls by name, and "applied" when the campaign listeners ran.
struct Event {
    double t = 0;
    std::string what;
};

struct CampaignQueueTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    PlayfabManager* playfab = nullptr;
    std::string playFabId;
    std::vector<Event> events;

    void SetUp() override {
        world.Open("Login");
        playfab = PlayfabManager::Instance();
        ASSERT_NE(playfab, nullptr);
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
        engine.journal().SetSink([this](const std::string& line) {
            auto json = engine::ParseJson(line);
            if (json && (*json)["kind"] == "backend.call")
                events.push_back({(*json)["t"].get<double>(), (*json)["name"].get<std::string>()});
        });
        playfab->OnCampaignUpdated.Add([this] {
            events.push_back({engine.clock().realtimeSinceStartup(), "applied"});
        });
        playfab->CreateCampain();
        ASSERT_TRUE(
            engine.RunUntil([] { return !GameManager::Instance()->GetCampaignChapters().empty(); }, 2.0));
        events.clear();
    }

    // The events among names, in order.
    std::vector<std::string> Sequence(const std::vector<std::string>& names) const {
        std::vector<std::string> sequence;
        for (const Event& event : events)
            if (std::find(names.begin(), names.end(), event.what) != names.end())
                sequence.push_back(event.what);
        return sequence;
    }
    std::vector<double> TimesOf(const std::string& what) const {
        std::vector<double> times;
        for (const Event& event : events)
            if (event.what == what)
                times.push_back(event.t);
        return times;
    }
    bool Idle() const {
        const UpdatesQueue* queue = playfab->CampaignUpdateQueue();
        return queue && !queue->Updating() && queue->Waiting() == 0;
    }
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    std::optional<game::CampaignChapter> Chapter(const std::string& name) {
        return GameManager::Instance()->GetCampaignChapter(name);
    }
};

TEST_F(CampaignQueueTest, EachUpdateIsAppliedBeforeTheNextScriptGoes) {
    engine.clock().SetTimeScale(0.25); // the pause between updates is real time
    playfab->StartChapter("Chapter1");
    playfab->UpdateCampaign("Chapter1");
    ASSERT_TRUE(engine.RunUntil([&] { return TimesOf("applied").size() == 2 && Idle(); }, 3.0));
    EXPECT_EQ(Sequence({"StartChapter", "UpdateCampaign", "GetUserReadOnlyData", "applied"}),
              (std::vector<std::string>{"StartChapter", "GetUserReadOnlyData", "applied", "UpdateCampaign",
                                        "GetUserReadOnlyData", "applied"}));
    const double gap = TimesOf("UpdateCampaign").at(0) - TimesOf("applied").at(0);
    EXPECT_GE(gap, UpdatesQueue::kPause - 1e-6);
    EXPECT_LT(gap, UpdatesQueue::kPause + 0.1); // the access check and a frame or two, no more
    ASSERT_TRUE(Chapter("Chapter1"));
    EXPECT_FALSE(Chapter("Chapter1")->completed);
    EXPECT_FALSE(Chapter("NoSuchChapter"));
}

TEST_F(CampaignQueueTest, OnlyACompletedChapterStartsOneFullRefresh) {
    // Chapter1 has three tasks: the third update completes it.
    playfab->StartChapter("Chapter1");
    playfab->UpdateCampaign("Chapter1");
    playfab->UpdateCampaign("Chapter1");
    ASSERT_TRUE(engine.RunUntil([&] { return TimesOf("applied").size() == 3 && Idle(); }, 3.0));
    engine.RunFor(0.5);
    EXPECT_TRUE(TimesOf("GetUserInventory").empty());

    playfab->UpdateCampaign("Chapter1");
    ASSERT_TRUE(engine.RunUntil([&] { return TimesOf("applied").size() == 4 && Idle(); }, 3.0));
    engine.RunFor(0.5);
    EXPECT_TRUE(Chapter("Chapter1")->completed);
    EXPECT_EQ(TimesOf("GetUserInventory").size(), 1u);

    // A chapter the document lacks: the list is stored and the listeners told, but no refresh.
    playfab->UpdateCampaign("Chapter9");
    ASSERT_TRUE(engine.RunUntil([&] { return TimesOf("applied").size() == 5 && Idle(); }, 3.0));
    engine.RunFor(0.5);
    EXPECT_EQ(TimesOf("GetUserInventory").size(), 1u);
}

TEST_F(CampaignQueueTest, TransportFailuresAreSentAgainAfterAGrowingPauseAheadOfTheQueue) {
    world.backend().FailNext("StartChapter", 3);
    playfab->StartChapter("Chapter1");
    playfab->UpdateCampaign("Chapter1");
    ASSERT_TRUE(engine.RunUntil([&] { return TimesOf("applied").size() == 2 && Idle(); }, 20.0));
    const auto sends = TimesOf("StartChapter");
    ASSERT_EQ(sends.size(), 4u);
    for (std::size_t i = 1; i < sends.size(); ++i) {
        const double pause = UpdatesQueue::kFirstRetryPause * double(1 << (i - 1)); // 1, 2, 4 s
        EXPECT_GE(sends[i] - sends[i - 1], pause) << i;
        EXPECT_LT(sends[i] - sends[i - 1], pause + 0.2) << i;
    }
    EXPECT_GT(TimesOf("UpdateCampaign").at(0), sends.back()); // the queued update waited its turn
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
    EXPECT_EQ(Chapter("Chapter1")->name, "Chapter1");
}

TEST_F(CampaignQueueTest, AnUpdateThatKeepsFailingIsDroppedAndTheQueueGoesOn) {
    world.backend().FailNext("StartChapter", UpdatesQueue::kMaxAttempts);
    playfab->StartChapter("Chapter1");
    playfab->StartChapter("Chapter2"); // refused by the sandbox (Chapter1 open), but it is sent
    ASSERT_TRUE(engine.RunUntil(
        [&] { return TimesOf("StartChapter").size() == UpdatesQueue::kMaxAttempts + 1; }, 120.0));
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "is dropped").empty());
    ASSERT_TRUE(engine.RunUntil([&] { return Idle(); }, 2.0));
    EXPECT_EQ(TimesOf("applied").size(), 1u); // only the second update read the document back
}

TEST_F(CampaignQueueTest, AnAccessRefusalEndsTheUpdateAndFreesTheQueue) {
    world.sandbox().store().SetData(playFabId, sandbox::DataKind::Internal,
                                    sandbox::AccessFunctions::kClaimKey, "another-device", "Private",
                                    TestWorld::DefaultNow());
    playfab->StartChapter("Chapter1");
    ASSERT_TRUE(engine.RunUntil([&] { return Idle(); }, 2.0));
    EXPECT_EQ(PopupText(), PlayfabManager::kLoggedFromAnotherDevice);
    EXPECT_TRUE(TimesOf("StartChapter").empty());

    // The device holds the account again: the next update goes through.
    world.sandbox().store().RemoveData(playFabId, sandbox::DataKind::Internal,
                                       sandbox::AccessFunctions::kClaimKey);
    playfab->StartChapter("Chapter1");
    ASSERT_TRUE(engine.RunUntil([&] { return TimesOf("applied").size() == 1 && Idle(); }, 2.0));
    EXPECT_EQ(TimesOf("StartChapter").size(), 1u);
}

} // namespace
