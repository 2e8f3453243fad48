// The document-store stand-in: snapshots on the main-thread queue after Listen and after each write,
// document order, stopping (also of a queued snapshot), seeding and refused input.
#include "SandboxTestSupport.h"

#include "platform/docdb/DocumentDatabase.h"
#include "sandbox/backend/Database.h"
#include "sandbox/docdb/LocalDocumentStore.h"

#include <unistd.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sandbox_test {
namespace {

using platform::docdb::QuerySnapshot;
using sandbox::LocalDocumentStore;
using testing::ElementsAre;
using testing::IsEmpty;

// Reduces a snapshot to its ids in document order, so one comparison checks both membership and
// order.
std::vector<std::string> Ids(const QuerySnapshot& snapshot) {
    std::vector<std::string> ids;
    for (const auto& document : snapshot.documents)
        ids.push_back(document.id);
    return ids;
}

struct LocalDocumentStoreTest : ::testing::Test {
    // No documents unless a test writes or seeds them.
    TestWorld world{WithContent(Json::object())};
    LocalDocumentStore& store = world.documents();
    // Holds copies of the snapshots in order of arrival; the reference passed to the callback is
    // not kept.
    std::vector<QuerySnapshot> received;

    // Subscribes and collects what arrives. Most callers ignore the returned token and still get
    // their snapshots, so dropping it does not end the subscription.
    engine::EventToken Record(const std::string& collection) {
        return store.Listen(collection,
                            [this](const QuerySnapshot& snapshot) { received.push_back(snapshot); });
    }
    // Runs the main-thread queue once, which is when the waiting snapshots are delivered.
    void Frame() { world.engine().RunFrames(1); }
};

TEST(LocalDocumentStoreSeedTest, TheRepositorySeedReachesAListenerOnTheNextFrameInFileOrder) {
    TestWorld seeded; // assets/sandbox, documents.json included
    EXPECT_EQ(platform::docdb::CurrentDocumentDatabase(), &seeded.documents());
    std::vector<QuerySnapshot> got;
    seeded.documents().Listen("ItemsDropRate",
                              [&](const QuerySnapshot& snapshot) { got.push_back(snapshot); });
    EXPECT_THAT(got, IsEmpty()); // never inside Listen
    seeded.engine().RunFrames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].collection, "ItemsDropRate");
    // The order is that of the file, not of the alphabet: Sword comes before Axe.
    EXPECT_THAT(Ids(got[0]), ElementsAre("Sword_Common", "Axe_Rare", "Bow_Legendary", "skin.tamberlow.mythic",
                                         "skin.paladin.mythic"));
    EXPECT_EQ(got[0].documents[1].GetInt("remainItems"), 37);
    // Snapshot reads the present state at once; neither a listener nor a frame is needed.
    EXPECT_EQ(seeded.documents().Snapshot("BossStatus").documents.size(), 1u);
    EXPECT_EQ(seeded.documents().Snapshot("Guilds").documents.size(), 5u);
    // Unusable seed entries are logged as warnings, so none here means the whole seed file was
    // accepted.
    EXPECT_THAT(seeded.log().Of(engine::LogType::Warning), IsEmpty());
}

TEST_F(LocalDocumentStoreTest, TheGameCollectionsExistEmptyAndAnUnknownOneListensEmpty) {
    // The three names are there although the content is empty, so they do not depend on a seed.
    EXPECT_THAT(store.CollectionNames(), ElementsAre("ItemsDropRate", "BossStatus", "Guilds"));
    Record("BossStatus");
    // Listening to an unknown name is no error: the listener gets an empty snapshot that carries
    // that name.
    Record("NoSuchCollection");
    Frame();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].collection, "BossStatus");
    EXPECT_THAT(received[0].documents, IsEmpty());
    EXPECT_EQ(received[1].collection, "NoSuchCollection");
    EXPECT_THAT(received[1].documents, IsEmpty());
}

// Each write, then one frame: the snapshot the listener gets, as ids and one field of interest.
TEST_F(LocalDocumentStoreTest, EveryWritePushesTheWholeCollectionInInsertionOrder) {
    Record("ItemsDropRate");
    // Lets the snapshot caused by Listen arrive and be thrown away, so that what follows comes
    // from the writes alone.
    Frame();
    received.clear();

    // The steps are not independent: each one starts from the documents the previous one left, so
    // their order can't be changed without changing the expectations.
    struct Step {
        const char* what;
        std::function<bool()> write;
        std::vector<std::string> ids;
        std::string id; // a document to look at afterwards
        Json fields;    // its expected fields
    };
    const std::vector<Step> steps{
        {"set a",
         [&] {
             return store.Set("ItemsDropRate", "a", {{"remainItems", 5}});
         },
         {"a"},
         "a",
         {{"remainItems", 5}}},
        {"set b",
         [&] {
             return store.Set("ItemsDropRate", "b", {{"remainItems", 9}});
         },
         {"a", "b"},
         "b",
         {{"remainItems", 9}}},
        {"set a again replaces it whole and keeps its place",
         [&] {
             // The earlier remainItems is gone, as Set does not keep old fields, but the document
             // stays ahead of b.
             return store.Set("ItemsDropRate", "a", {{"totalItems", 7}});
         },
         {"a", "b"},
         "a",
         {{"totalItems", 7}}},
        {"merge into b, nested objects member by member",
         [&] {
             // The second merge adds y beside x; a merge that replaced nested objects would leave
             // only y in meta. As there are two writes, this step queues two snapshots.
             return store.Merge("ItemsDropRate", "b", {{"totalItems", 10}, {"meta", {{"x", 1}}}}) &&
                    store.Merge("ItemsDropRate", "b", {{"meta", {{"y", 2}}}});
         },
         {"a", "b"},
         "b",
         {{"remainItems", 9}, {"totalItems", 10}, {"meta", {{"x", 1}, {"y", 2}}}}},
        {"merge makes a missing document",
         [&] {
             return store.Merge("ItemsDropRate", "c", {{"n", 1}});
         },
         {"a", "b", "c"},
         "c",
         {{"n", 1}}},
        {"delete a", [&] { return store.Delete("ItemsDropRate", "a"); }, {"b", "c"}, "c", {{"n", 1}}},
        {"a written again goes to the end",
         [&] { return store.Set("ItemsDropRate", "a", Json::object()); },
         {"b", "c", "a"},
         "a",
         Json::object()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        received.clear();
        // Stops the test on a refused write, since the later steps build on this one.
        ASSERT_TRUE(step.write());
        EXPECT_THAT(received, IsEmpty()); // not inside the write
        Frame();
        ASSERT_FALSE(received.empty());
        // The last one counts, because a step with two writes also delivers the state in between.
        const QuerySnapshot& last = received.back();
        EXPECT_EQ(Ids(last), step.ids);
        // A document that is missing would skip the check of its fields, but the comparison of the
        // ids above has then already failed.
        for (const auto& document : last.documents)
            if (document.id == step.id)
                EXPECT_EQ(document.data, step.fields);
    }
    received.clear();
    EXPECT_FALSE(store.Delete("ItemsDropRate", "nobody"));
    Frame();
    EXPECT_THAT(received, IsEmpty()); // nothing changed, nothing pushed
}

TEST_F(LocalDocumentStoreTest, WritesInOneFrameArriveAsOneSnapshotEachInWriteOrderToThatCollectionOnly) {
    Record("Guilds");
    Frame();
    received.clear();
    store.Set("Guilds", "g1", {{"level", 1}});
    store.Set("Guilds", "g2", {{"level", 2}});
    store.Set("BossStatus", "boss", {{"health", 100}}); // nobody listens there
    Frame();
    ASSERT_EQ(received.size(), 2u);
    // The second write was made before the frame, yet this snapshot lacks g2: the contents are
    // fixed when the write happens, not when the snapshot is delivered.
    EXPECT_THAT(Ids(received[0]), ElementsAre("g1")); // as it stood after the first write
    EXPECT_THAT(Ids(received[1]), ElementsAre("g1", "g2"));
}

TEST_F(LocalDocumentStoreTest, ALateListenerGetsOnlyTheCurrentStateNotTheWritesBeforeIt) {
    store.Set("BossStatus", "boss", {{"health", 100}});
    Record("BossStatus"); // after the write, in the same frame
    Frame();
    // Two snapshots would mean that the queued write looks for its listeners at delivery time, and
    // the listener would get the same state twice.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(Ids(received[0]), ElementsAre("boss"));
}

TEST_F(LocalDocumentStoreTest, StopListeningCancelsQueuedSnapshotsAndListenersRunInSubscriptionOrder) {
    std::vector<std::string> calls;
    // Declared ahead of its subscription because the first callback refers to it. It has its value
    // by the time that callback runs, as nothing is delivered before the frame.
    engine::EventToken second;
    const auto first = store.Listen("Guilds", [&](const QuerySnapshot&) {
        calls.push_back("first");
        store.StopListening("Guilds", second); // the later listener is not called for this snapshot
    });
    second = store.Listen("Guilds", [&](const QuerySnapshot&) { calls.push_back("second"); });
    const auto third = store.Listen("Guilds", [&](const QuerySnapshot&) { calls.push_back("third"); });
    EXPECT_EQ(store.ListenerCount("Guilds"), 3u);
    Frame();
    // The third is still called, so removing a listener during delivery must not end the round or
    // skip its neighbour.
    EXPECT_THAT(calls, ElementsAre("first", "third"));

    calls.clear();
    store.Set("Guilds", "g", Json::object());
    store.StopListening("Guilds", third);     // its snapshot is already queued
    store.StopListening("BossStatus", first); // the wrong collection leaves it open, with a warning
    Frame();
    // The first still gets this snapshot: its token was given with another collection's name, and
    // such a request closes nothing.
    EXPECT_THAT(calls, ElementsAre("first"));
    EXPECT_TRUE(world.log().Contains("left open"));
    EXPECT_EQ(store.ListenerCount("Guilds"), 1u);
}

TEST_F(LocalDocumentStoreTest, BadWritesAreRefusedLoggedAndChangeNothing) {
    store.Set("Guilds", "g", {{"level", 1}});
    // The subscription follows a valid write and its first snapshot is discarded, so anything
    // received later would come from a write that should have been refused.
    Record("Guilds");
    Frame();
    received.clear();
    // The contents must be an object; an array here and a plain number in the next call are both
    // turned down.
    EXPECT_FALSE(store.Set("Guilds", "g", Json::array({1, 2})));
    EXPECT_FALSE(store.Merge("Guilds", "g", Json(5)));
    EXPECT_FALSE(store.Set("Guilds", "", {{"level", 2}}));
    // A slash is not allowed in a document id, just as an empty id or an empty collection name is
    // not.
    EXPECT_FALSE(store.Set("Guilds", "a/b", {{"level", 2}}));
    EXPECT_FALSE(store.Set("", "g", {{"level", 2}}));
    // Without a callback there is no subscription: the returned token tests false.
    EXPECT_FALSE(store.Listen("Guilds", nullptr));
    Frame();
    EXPECT_THAT(received, IsEmpty());
    EXPECT_EQ(store.Snapshot("Guilds").documents.size(), 1u);
    EXPECT_EQ(store.Snapshot("Guilds").documents[0].data, Json({{"level", 1}}));
    // One error for each of the six refused calls above, the Listen included.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "Document store").size(), 6u);
}

TEST(LocalDocumentStoreSeedTest, MalformedSeedContentIsLoggedAndSkippedAndTheRestIsKept) {
    // Three entries are unusable, giving one warning each: "Broken" is a number, one document has
    // an empty id, and BossStatus is an array. Axe_Rare has no fields but is valid and is kept.
    TestWorld world{WithContent(Json::parse(R"({"documents": {
        "ItemsDropRate": {"Sword_Common": {"remainItems": 1}, "Broken": 7, "": {"x": 1}, "Axe_Rare": {}},
        "BossStatus": [1, 2],
        "Guilds": {"g": {"level": 4}}
    }})"))};
    auto& store = world.documents();
    EXPECT_THAT(Ids(store.Snapshot("ItemsDropRate")), ElementsAre("Sword_Common", "Axe_Rare"));
    EXPECT_THAT(store.Snapshot("BossStatus").documents, IsEmpty());
    EXPECT_THAT(Ids(store.Snapshot("Guilds")), ElementsAre("g"));
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Sandbox content").size(), 3u);

    // Seed returns how many documents it added. Content that is not an object adds none, logs one
    // more warning and leaves the existing documents alone.
    EXPECT_EQ(store.Seed(Json("not an object")), 0u);
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Sandbox content").size(), 4u);
    EXPECT_THAT(Ids(store.Snapshot("Guilds")), ElementsAre("g"));
}

TEST(LocalDocumentStoreLifeTest, QueuedSnapshotsOfADestroyedStoreNeverRunAndItClearsTheCurrentPointer) {
    TestWorld world{WithContent(Json::object())};
    // A separate store on the world's engine, so it can be destroyed while the engine goes on
    // running frames.
    auto store = std::make_unique<LocalDocumentStore>(world.engine());
    platform::docdb::SetCurrentDocumentDatabase(store.get());
    int calls = 0;
    store->Listen("Guilds", [&](const QuerySnapshot&) { ++calls; });
    // Two snapshots are now waiting, one from Listen and one from this write; both have to be
    // dropped with the store.
    store->Set("Guilds", "g", Json::object());
    store.reset();
    EXPECT_EQ(platform::docdb::CurrentDocumentDatabase(), nullptr);
    world.engine().RunFrames(2);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace sandbox_test

namespace sandbox_test {
namespace {

// The documents live in the sandbox's file: a second start on it finds what the first wrote, and the
// content's seed adds only what the file lacks, so a lowered stock stays lowered.
TEST(LocalDocumentStoreFileTest, ASecondStartOnTheFileKeepsTheWritesAndSeedsOnlyWhatIsAbsent) {
    // The process id keeps test runs at the same time out of each other's folder. The removal
    // below clears what an interrupted run may have left under the same name.
    const auto folder =
        std::filesystem::path(::testing::TempDir()) / ("documents-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string file = (folder / "backend.sqlite3").string();
    const Json seed = Json::parse(R"({"ItemsDropRate": {"Axe_Rare": {"remainItems": 37, "totalItems": 120},
                                                        "Sword_Common": {"remainItems": 480}}})");
    TestWorld world{WithContent(Json::object())};
    {
        // The block ends the first start before the second opens the file. The store is declared
        // after the database it uses, so it is destroyed before it.
        sandbox::Database database(file);
        LocalDocumentStore store(world.engine(), database, seed);
        ASSERT_TRUE(store.Merge("ItemsDropRate", "Axe_Rare", {{"remainItems", 36}}));
        ASSERT_TRUE(store.Delete("ItemsDropRate", "Sword_Common"));
        ASSERT_TRUE(store.Set("Guilds", "Dawnwardens", {{"level", 3}}));
    }
    // Axe_Rare is already in the file and must keep its contents, in spite of the 99 given here;
    // Bow_Legendary is new and must be added.
    const Json later = Json::parse(R"({"ItemsDropRate": {"Axe_Rare": {"remainItems": 99},
                                                         "Bow_Legendary": {"remainItems": 3}}})");
    sandbox::Database database(file);
    LocalDocumentStore store(world.engine(), database, later);
    // 36 is from the merge and 120 from the first seed. The check covers the whole document, so
    // the later seed may neither overwrite a field nor add one.
    EXPECT_EQ(store.Read("ItemsDropRate", "Axe_Rare"), Json({{"remainItems", 36}, {"totalItems", 120}}));
    EXPECT_FALSE(store.Read("ItemsDropRate", "Sword_Common")); // deleted, and not in the later seed
    EXPECT_THAT(Ids(store.Snapshot("ItemsDropRate")), ElementsAre("Axe_Rare", "Bow_Legendary"));
    // Guilds is in neither seed, so this document can only come from the file.
    EXPECT_EQ(store.Snapshot("Guilds").documents.at(0).data, Json({{"level", 3}}));
    std::filesystem::remove_all(folder);
}

// Two processes on one file: a write here publishes the collection as the file holds it, with what the
// other one wrote, in first-write order.
TEST(LocalDocumentStoreFileTest, AWritePublishesWhatAnotherStoreOnTheFileWrote) {
    const auto folder =
        std::filesystem::path(::testing::TempDir()) / ("documents-shared-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string file = (folder / "backend.sqlite3").string();
    TestWorld world{WithContent(Json::object())};
    // Two connections to the same file stand for the two processes; the stores share nothing but
    // the file and the engine.
    sandbox::Database mine(file);
    sandbox::Database theirs(file);
    LocalDocumentStore here(world.engine(), mine);
    LocalDocumentStore there(world.engine(), theirs);
    std::vector<std::string> seen;
    // Every snapshot overwrites the list, so after the frames it holds the last one delivered.
    here.Listen("Guilds", [&](const platform::docdb::QuerySnapshot& snapshot) { seen = Ids(snapshot); });
    ASSERT_TRUE(here.Set("Guilds", "Ironhold", {{"level", 1}}));
    ASSERT_TRUE(there.Set("Guilds", "Stonegate", {{"level", 2}}));
    // Written after the other store's guild, so the snapshot of this merge must contain Stonegate.
    // A store that published from its own memory would show Ironhold alone.
    ASSERT_TRUE(here.Merge("Guilds", "Ironhold", {{"level", 3}}));
    world.engine().RunFrames(2);
    EXPECT_THAT(seen, ElementsAre("Ironhold", "Stonegate"));
    // Stonegate sits at index 1 as the second document written; merging into Ironhold did not move
    // that one to the end.
    EXPECT_EQ(here.Snapshot("Guilds").documents.at(1).data, Json({{"level", 2}}));
    std::filesystem::remove_all(folder);
}

// A function's document writes wait for its call: it reads its own writes meanwhile, they apply once the
// call's transaction commits, and a script error or a failing store leaves the documents as they were.
TEST(LocalDocumentStoreFunctionTest, AFunctionsWritesApplyOnlyOnceItsCallCommits) {
    TestWorld world{WithContent(AnnContent())};
    SandboxBackend& sandbox = world.sandbox();
    LocalDocumentStore& store = world.documents();
    ASSERT_TRUE(store.Set("ItemsDropRate", "Axe_Rare", {{"remainItems", 5}}));
    enum class End { Answer, ScriptError, StoreFailure };
    std::optional<Json> seenInside;
    // The successful ending comes last because it changes the documents: both failing rounds must
    // still find the stock at 5.
    for (const End end : {End::ScriptError, End::StoreFailure, End::Answer}) {
        // Registered anew for each round under the same name. The ending is copied into the
        // function, while the other variables are used by reference.
        sandbox.RegisterFunction("Lower", [&, end](sandbox::FunctionContext& context) {
            context.documents->Merge("ItemsDropRate", "Axe_Rare", {{"remainItems", 4}});
            context.documents->Set("Guilds", "New", {{"level", 1}});
            // The function reads back its own pending merge and sees 4, while the store outside
            // must still hold 5 if the call fails.
            seenInside = context.documents->Read("ItemsDropRate", "Axe_Rare");
            // Thrown after both writes were requested, so there is something to discard; the
            // script error below reports its failure by returning instead.
            if (end == End::StoreFailure)
                throw sandbox::StoreError("disk full");
            return end == End::ScriptError ? sandbox::FunctionOutcome::Fail("Refused", "no")
                                           : sandbox::FunctionOutcome::Value(true);
        });
        std::vector<std::string> writes;
        // Keeps only the journal lines about documents, since the sign-in and the function call
        // may write others.
        world.engine().journal().SetSink([&](const std::string& line) {
            if (line.find("\"docdb.") != std::string::npos)
                writes.push_back(line);
        });
        const auto reply = sandbox.ExecuteFunction(SignIn(sandbox), {"Lower", std::nullopt});
        // The sink refers to the list of this round, so it is taken off before that list goes out
        // of scope.
        world.engine().journal().SetSink({});
        EXPECT_EQ(seenInside, Json({{"remainItems", 4}}));
        if (end != End::Answer) {
            EXPECT_EQ(store.Read("ItemsDropRate", "Axe_Rare"), Json({{"remainItems", 5}}));
            EXPECT_FALSE(store.Read("Guilds", "New"));
            // Discarded writes leave no trace in the journal either: a line there stands for a
            // write that was applied.
            EXPECT_THAT(writes, IsEmpty());
            continue;
        }
        ASSERT_TRUE(reply.ok());
        EXPECT_EQ(store.Read("ItemsDropRate", "Axe_Rare"), Json({{"remainItems", 4}}));
        EXPECT_EQ(store.Read("Guilds", "New"), Json({{"level", 1}}));
        // One line per write, in the order the function made them: the merge, then the set.
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_THAT(writes[0], testing::HasSubstr("\"docdb.merge\""));
        EXPECT_THAT(writes[1], testing::HasSubstr("\"docdb.set\""));
    }
}

} // namespace
} // namespace sandbox_test
