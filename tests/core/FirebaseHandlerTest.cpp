// The listener of the shared document collections: what it listens to, the item-stock fan-out per
// document, the caches, subscriptions, and bad documents from another client.
#include "core/FirebaseHandler.h"

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "platform/docdb/DocumentDatabase.h"
#include "sandbox/docdb/LocalDocumentStore.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Json;
using game::FirebaseHandler;
using platform::docdb::QuerySnapshot;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TestWorld;

// SetUp registers a scene under this name that holds nothing but what FirebaseHandler::Build puts
// there. Opening it is left to the tests, so they can write documents or swap the database first.
constexpr const char* kScene = "FirebaseBoot";

// The store, with a record of which collections were opened, in order.
struct RecordingDatabase : platform::docdb::DocumentDatabase {
    // Holds a plain reference, so inner must outlive this object. Constructing it does not make it
    // the current database; the test does that itself.
    explicit RecordingDatabase(platform::docdb::DocumentDatabase& inner) : inner(inner) {}
    // The test body's locals die before the fixture's world, so the global pointer is cleared here
    // or it would still point at this object while the world shuts down. If another database has
    // been installed since, it is left alone.
    ~RecordingDatabase() override {
        if (platform::docdb::CurrentDocumentDatabase() == this)
            platform::docdb::SetCurrentDocumentDatabase(nullptr);
    }
    engine::EventToken Listen(const std::string& collection,
                              platform::docdb::SnapshotListener listener) override {
        // Recorded before the call is passed on, so the list shows the order in which collections
        // were requested.
        opened.push_back(collection);
        return inner.Listen(collection, std::move(listener));
    }
    void StopListening(const std::string& collection, engine::EventToken token) override {
        // Listen returned inner's token unchanged, so the same token is valid for inner here.
        inner.StopListening(collection, token);
    }
    platform::docdb::DocumentDatabase& inner;
    std::vector<std::string> opened;
};

Json Stock(int remain, int total, int halving) {
    return {{"remainItems", remain}, {"totalItems", total}, {"currentHalving", halving}};
}

// Keeps the snapshot's own order, so ElementsAre on the result checks the order too.
std::vector<std::string> Ids(const QuerySnapshot& snapshot) {
    std::vector<std::string> ids;
    for (const auto& document : snapshot.documents)
        ids.push_back(document.id);
    return ids;
}

// Members are built in declaration order: store refers into world, so world has to come first.
// handler stays null until Boot or the test itself fetches the instance.
struct FirebaseHandlerTest : ::testing::Test {
    TestWorld world{{.sandboxContent = Json::object()}}; // no documents until a test writes them
    sandbox::LocalDocumentStore& store = world.documents();
    FirebaseHandler* handler = nullptr;
    std::vector<std::string> stockCalls; // "id remain/total/halving"

    void SetUp() override {
        world.engine().scenes().Register(kScene, [](engine::Scene& scene) { FirebaseHandler::Build(scene); });
    }
    // Builds the scene, runs Start and delivers the first snapshots.
    void Boot() {
        world.Open(kScene);
        // Opening the scene creates the handler but brings no snapshot; these frames do. A
        // document written before Boot is therefore part of the first snapshot.
        world.engine().RunFrames(2);
        handler = FirebaseHandler::Instance();
        ASSERT_NE(handler, nullptr);
    }
    // Once booted, one frame is enough for a write to the store to reach the handler and its
    // listeners.
    void Frame() { world.engine().RunFrames(1); }
    // The tag tells several recorders apart in the shared list: with "A:" a call reads
    // "A:Sword_Common 10/100/0". The lambda writes into the fixture's stockCalls, and the returned
    // token is what removes the listener again.
    engine::EventToken RecordStock(const std::string& tag = "") {
        return handler->AddListnerToOnItemsDrop(
            [this, tag](const std::string& id, int remain, int total, int halving) {
                stockCalls.push_back(tag + id + " " + std::to_string(remain) + "/" + std::to_string(total) +
                                     "/" + std::to_string(halving));
            });
    }
};

TEST_F(FirebaseHandlerTest, ListensToTheThreeCollectionsInOrderAndCachesTheirFirstSnapshots) {
    store.Set("BossStatus", "Frost Wyrm", {{"health", 100}, {"currentHealth", 40}, {"aliveTest", true}});
    RecordingDatabase database(store);
    // Has to happen before Boot, because the handler opens its collections as it starts and would
    // otherwise bypass the recorder.
    platform::docdb::SetCurrentDocumentDatabase(&database);
    Boot();
    EXPECT_THAT(database.opened, ElementsAre("ItemsDropRate", "BossStatus", "Guilds"));
    EXPECT_EQ(handler->collectionReference, "Guilds");
    // An empty collection still delivers a snapshot: the cache is set and holds zero documents,
    // which differs from the unset cache before the first delivery.
    ASSERT_TRUE(handler->cachedItemsDropQuerySnapShot);
    EXPECT_THAT(handler->cachedItemsDropQuerySnapShot->documents, IsEmpty());
    ASSERT_TRUE(handler->GetBossStatus());
    EXPECT_THAT(Ids(*handler->GetBossStatus()), ElementsAre("Frost Wyrm"));
    ASSERT_TRUE(handler->GetGuildsSnapShot());
    EXPECT_EQ(handler->GetGuildsSnapShot()->collection, "Guilds");
}

TEST_F(FirebaseHandlerTest, FiveStockDocumentsCallEachListenerFiveTimesInSnapshotOrder) {
    Boot();
    RecordStock("A:");
    RecordStock("B:");
    const std::vector<std::string> ids{"Sword_Common", "Axe_Rare", "Bow_Legendary", "Ring_Epic",
                                       "Amulet_Rare"};
    // One snapshot with all five: seeded in one go.
    Json items = Json::object();
    // Item i gets 10 * (i + 1) remaining and halving i, so the first is 10/100/0 and the last
    // 50/100/4. The ids are not in alphabetical order, which lets the check below tell insertion
    // order from sorted order.
    for (std::size_t i = 0; i < ids.size(); ++i)
        items[ids[i]] = Stock(10 * int(i + 1), 100, int(i));
    store.Seed({{"ItemsDropRate", items}});
    Frame();
    // Five documents times two listeners make ten calls. Both listeners get one document before
    // the next document is taken.
    EXPECT_THAT(stockCalls,
                ElementsAre("A:Sword_Common 10/100/0", "B:Sword_Common 10/100/0", "A:Axe_Rare 20/100/1",
                            "B:Axe_Rare 20/100/1", "A:Bow_Legendary 30/100/2", "B:Bow_Legendary 30/100/2",
                            "A:Ring_Epic 40/100/3", "B:Ring_Epic 40/100/3", "A:Amulet_Rare 50/100/4",
                            "B:Amulet_Rare 50/100/4"));
}

TEST_F(FirebaseHandlerTest, GetDropItemDataFindsTheExactIdOnlyAndNothingBeforeTheFirstSnapshot) {
    store.Set("ItemsDropRate", "Axe_Rare", Stock(37, 120, 2));
    // Opened by hand instead of through Boot, whose frames would already deliver the snapshot that
    // has to be absent at first.
    world.Open(kScene);
    handler = FirebaseHandler::Instance();
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler->GetDropItemData("Axe_Rare")); // not started: no snapshot yet
    world.engine().RunFrames(2);

    auto found = handler->GetDropItemData("Axe_Rare");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetInt("remainItems"), 37);
    // Ids are compared with case, so "axe_rare" does not find "Axe_Rare".
    EXPECT_FALSE(handler->GetDropItemData("axe_rare"));
    EXPECT_FALSE(handler->GetDropItemData("Shield_Rare"));

    store.Set("ItemsDropRate", "Axe_Rare", Stock(36, 120, 2));
    Frame();
    // The lookup reads the latest cached snapshot: 37 remaining before this write, 36 after it.
    EXPECT_EQ(handler->GetDropItemData("Axe_Rare")->GetInt("remainItems"), 36);
}

TEST_F(FirebaseHandlerTest, APanelOpenedAfterTwoBossSnapshotsSeesTheSecond) {
    Boot();
    store.Set("BossStatus", "Frost Wyrm", {{"currentHealth", 90}});
    // A frame between the two writes makes them arrive as two snapshots instead of one.
    Frame();
    store.Set("BossStatus", "Frost Wyrm", {{"currentHealth", 75}});
    Frame();
    // No listener was subscribed, so the value comes from the cache alone. That is how a panel
    // opened late gets the current state without waiting for another change.
    const auto& boss = handler->GetBossStatus();
    ASSERT_TRUE(boss);
    ASSERT_EQ(boss->documents.size(), 1u);
    EXPECT_EQ(boss->documents[0].GetInt("currentHealth"), 75);
}

TEST_F(FirebaseHandlerTest, ListenersRunInSubscriptionOrderAndARemovedOneIsNotCalled) {
    Boot();
    std::vector<std::string> calls;
    const auto bossA =
        handler->AddListnerToOnBossUpdate([&](const QuerySnapshot&) { calls.push_back("boss A"); });
    handler->AddListnerToOnBossUpdate([&](const QuerySnapshot&) { calls.push_back("boss B"); });
    // Boot has already delivered the empty first snapshot of Guilds, so this listener first runs
    // on one that holds a document and Ids(s)[0] exists.
    const auto guild = handler->AddListnerToOnGuildssUpdate(
        [&](const QuerySnapshot& s) { calls.push_back("guilds " + Ids(s)[0]); });
    const auto stock = RecordStock();

    store.Set("BossStatus", "b", Json::object());
    store.Set("Guilds", "Dawnwardens", Json::object());
    Frame();
    EXPECT_THAT(calls, ElementsAre("boss A", "boss B", "guilds Dawnwardens"));

    calls.clear();
    handler->RemoveListnerToOnBossUpdate(bossA);
    handler->RemoveListnerToOnGuildsUpdate(guild);
    handler->RemoveListnerToOnItemsDrop(stock);
    // All three collections change in the same frame, and "boss B" still being called proves that
    // snapshots arrived. The silence of the other listeners is then due to their removal.
    store.Set("BossStatus", "b", {{"health", 1}});
    store.Set("Guilds", "Dawnwardens", {{"level", 2}});
    store.Set("ItemsDropRate", "Axe_Rare", Stock(1, 2, 3));
    Frame();
    EXPECT_THAT(calls, ElementsAre("boss B"));
    EXPECT_THAT(stockCalls, IsEmpty());
    // The caches follow every snapshot whoever listens.
    EXPECT_EQ(handler->GetGuildsSnapShot()->documents[0].GetInt("level"), 2);
}

TEST_F(FirebaseHandlerTest, AStockDocumentWithoutIntegerCountersIsSkippedWithAnError) {
    Boot();
    RecordStock();
    // Four of the six documents are bad, each in its own way: a text, a missing field, a fraction,
    // and 4294967296, which is 2^32 and would become 0 if cut to 32 bits. The good ones stand
    // first and last, so a bad document must not end the loop.
    Json items = {{"Sword_Common", Stock(5, 10, 0)},
                  {"Axe_Rare", {{"remainItems", "many"}, {"totalItems", 10}, {"currentHalving", 0}}},
                  {"Bow_Legendary", {{"remainItems", 1}, {"totalItems", 2}}},
                  {"Ring_Epic", {{"remainItems", 1.5}, {"totalItems", 2}, {"currentHalving", 0}}},
                  {"Staff_Rare", {{"remainItems", 1}, {"totalItems", 4294967296LL}, {"currentHalving", 0}}},
                  {"Amulet_Rare", Stock(7, 8, 1)}};
    store.Seed({{"ItemsDropRate", items}});
    Frame();
    EXPECT_THAT(stockCalls, ElementsAre("Sword_Common 5/10/0", "Amulet_Rare 7/8/1"));
    const auto errors = world.log().Of(engine::LogType::Error, "FirebaseHandler");
    // One error for each skipped document, in snapshot order: errors[0] is Axe_Rare and errors[1]
    // is Bow_Legendary with its missing field.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_THAT(errors[0].message, testing::HasSubstr("\"Axe_Rare\" has no 32-bit integer \"remainItems\""));
    EXPECT_THAT(errors[1].message, testing::HasSubstr("\"currentHalving\""));
    EXPECT_EQ(handler->cachedItemsDropQuerySnapShot->documents.size(), 6u); // the database's truth is kept
}

TEST_F(FirebaseHandlerTest, ALaterCopyIsDestroyedAndOpensNoListenersOfItsOwn) {
    Boot();
    // The copy is attached directly to a new object in the running scene, while the first handler
    // is still the instance.
    engine::Object& copy = world.engine().scenes().activeScene().CreateObject("FirebaseHandler (2)");
    copy.AddComponent<FirebaseHandler>();
    engine::Handle<engine::Object> copyHandle(&copy);
    world.engine().RunFrames(2);
    EXPECT_FALSE(copyHandle); // gone at the end of its first frame
    EXPECT_EQ(FirebaseHandler::Instance(), handler);
    // Exactly one listener means the copy added none, and its destruction did not take away the
    // first handler's.
    EXPECT_EQ(store.ListenerCount("Guilds"), 1u);
}

TEST_F(FirebaseHandlerTest, DestroyedItStopsListeningAndWithoutADatabaseItOnlyLogs) {
    Boot();
    engine::Destroy(handler->gameObject());
    Frame();
    EXPECT_EQ(FirebaseHandler::Instance(), nullptr);
    // The sum is zero only if every one of the three subscriptions was ended.
    EXPECT_EQ(store.ListenerCount("ItemsDropRate") + store.ListenerCount("BossStatus") +
                  store.ListenerCount("Guilds"),
              0u);

    // Set before the scene loads again, so the new handler finds no database when it starts. It
    // still becomes the instance, and its boss cache stays unset for callers to test.
    platform::docdb::SetCurrentDocumentDatabase(nullptr);
    world.engine().scenes().LoadScene(kScene);
    world.engine().RunFrames(3);
    ASSERT_NE(FirebaseHandler::Instance(), nullptr);
    EXPECT_TRUE(world.log().Contains("there is no document database"));
    EXPECT_FALSE(FirebaseHandler::Instance()->GetBossStatus());
}

TEST(FirebaseHandlerLoginTest, TheFirstSceneHoldsItAndItServesTheSandboxSeed) {
    // This test has its own world instead of the fixture's, whose sandbox content is replaced by
    // an empty object. Here the default seed stays in place, and the values below come from it.
    TestWorld world{{.gameScreens = true}};
    world.Open("Login");
    world.engine().RunFrames(2);
    FirebaseHandler* handler = FirebaseHandler::Instance();
    ASSERT_NE(handler, nullptr);
    auto axe = handler->GetDropItemData("Axe_Rare");
    ASSERT_TRUE(axe);
    EXPECT_EQ(axe->GetInt("totalItems"), 120);
    ASSERT_TRUE(handler->GetBossStatus());
    EXPECT_EQ(handler->GetBossStatus()->documents.size(), 1u);
    EXPECT_THAT(world.log().Faults(), IsEmpty());
}

} // namespace
