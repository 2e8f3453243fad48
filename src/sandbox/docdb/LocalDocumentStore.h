#pragma once

#include "engine/Event.h"
#include "engine/Json.h"
#include "platform/docdb/DocumentDatabase.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

// The document-database stand-in: collections of documents (id -> object of fields) kept in memory for
// one run. Documents keep the order in which they were first written; a rewrite keeps its place, a
// delete followed by a write goes to the end.
//
// Every write (Set, Merge, a Delete that found its document, a seed) takes a snapshot of the whole
// collection and hands it to the collection's listeners through the engine's main-thread queue, so it
// arrives at the start of the next frame, in write order. A new listener gets the current snapshot the
// same way, never inside Listen. A snapshot goes only to listeners that were listening when it was
// taken and still are when it is delivered: StopListening also cancels what was already queued.
//
// The store owns its documents and the listeners it is given; deliveries queued when it is destroyed
// never run. Main thread only.
class LocalDocumentStore final : public platform::docdb::DocumentDatabase {
public:
    static constexpr const char* kItemsDropRate = "ItemsDropRate";
    static constexpr const char* kBossStatus = "BossStatus";
    static constexpr const char* kGuilds = "Guilds";

    // Starts with the three collections of the game, empty, then takes the documents of seed (the
    // sandbox content section "documents": collection -> id -> fields).
    explicit LocalDocumentStore(engine::Engine& engine, const engine::Json& seed = engine::Json::object());
    ~LocalDocumentStore() override;
    LocalDocumentStore(const LocalDocumentStore&) = delete;
    LocalDocumentStore& operator=(const LocalDocumentStore&) = delete;

    engine::EventToken Listen(const std::string& collection,
                              platform::docdb::SnapshotListener listener) override;
    void StopListening(const std::string& collection, engine::EventToken token) override;

    // Writes. A collection that does not exist yet is made by its first write. An empty collection
    // name or id, an id with '/', or fields that are not an object are refused with a logged error and
    // change nothing (false).
    bool Set(const std::string& collection, const std::string& id, const engine::Json& fields);
    // Writes the given fields into the document (objects merged member by member, anything else
    // replaced), making the document when it is absent.
    bool Merge(const std::string& collection, const std::string& id, const engine::Json& fields);
    // False, with nothing delivered, when there is no such document.
    bool Delete(const std::string& collection, const std::string& id);

    // Takes the documents of a "documents" section; anything malformed is logged and skipped, the
    // rest is kept. Returns how many documents were taken.
    std::size_t Seed(const engine::Json& section);

    // The collection as it stands now (empty for an unknown one).
    platform::docdb::QuerySnapshot Snapshot(const std::string& collection) const;
    std::vector<std::string> CollectionNames() const;
    std::size_t ListenerCount(const std::string& collection) const;

private:
    struct Collection {
        std::string name;
        std::vector<platform::docdb::DocumentSnapshot> documents;
    };
    struct Listener {
        std::string collection;
        platform::docdb::SnapshotListener call;
    };

    static bool ValidWrite(const std::string& collection, const std::string& id, const engine::Json& fields,
                           const char* operation);
    Collection* Find(const std::string& name);
    const Collection* Find(const std::string& name) const;
    Collection& FindOrAdd(const std::string& name);
    static platform::docdb::DocumentSnapshot* FindDocument(Collection& collection, const std::string& id);
    static void Put(Collection& collection, const std::string& id, const engine::Json& fields);
    // Queues the collection's current snapshot for its listeners (only those in `to`, when given).
    void Publish(const Collection& collection, const std::vector<std::uint64_t>* to = nullptr);
    void Deliver(const std::shared_ptr<const platform::docdb::QuerySnapshot>& snapshot,
                 const std::vector<std::uint64_t>& listeners);

    engine::Engine& engine_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<Collection> collections_;
    std::map<std::uint64_t, Listener> listeners_; // by token id: ascending is subscription order
    std::uint64_t nextToken_ = 0;
};

} // namespace sandbox
