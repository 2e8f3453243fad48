#pragma once

#include "engine/Event.h"
#include "engine/Json.h"
#include "platform/docdb/DocumentDatabase.h"
#include "sandbox/docdb/DocumentWriter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

class Database;

// The document-database stand-in: collections of documents (id -> object of fields) in the table
// "documents" of the sandbox's SQLite file, so they last from one run to the next, and in memory for the
// listeners. Documents keep the order in which they were first written; a rewrite keeps its place, a
// delete followed by a write goes to the end. Reads and writes go to the file (inside the caller's
// transaction when one is open, else one of their own), so a write builds on what another process
// sharing the file wrote; each write publishes the collection as the file then holds it, so listeners
// see another process's writes with the next write here.
// A failure of the file is logged and the write refused, changing nothing.
//
// Every write (Set, Merge, a Delete that found its document, a seed) takes a snapshot of the whole
// collection and hands it to the collection's listeners through the engine's main-thread queue, so it
// arrives at the start of the next frame, in write order. A new listener gets the current snapshot the
// same way, never inside Listen. A snapshot goes only to listeners that were listening when it was
// taken and still are when it is delivered: StopListening also cancels what was already queued.
//
// The store owns its documents and the listeners it is given; deliveries queued when it is destroyed
// never run. It holds a reference to the database it is given, which must outlive it. Main thread only.
class LocalDocumentStore final : public platform::docdb::DocumentDatabase, public DocumentWriter {
public:
    static constexpr const char* kItemsDropRate = "ItemsDropRate";
    static constexpr const char* kBossStatus = "BossStatus";
    static constexpr const char* kGuilds = "Guilds";

    // Starts with the three collections of the game, then the documents the database holds, then takes
    // the documents of seed (the sandbox content section "documents": collection -> id -> fields) that
    // it does not hold yet.
    LocalDocumentStore(engine::Engine& engine, Database& database,
                       const engine::Json& seed = engine::Json::object());
    // The same on a database of its own, in memory.
    explicit LocalDocumentStore(engine::Engine& engine, const engine::Json& seed = engine::Json::object());
    ~LocalDocumentStore() override;
    LocalDocumentStore(const LocalDocumentStore&) = delete;
    LocalDocumentStore& operator=(const LocalDocumentStore&) = delete;

    engine::EventToken Listen(const std::string& collection,
                              platform::docdb::SnapshotListener listener) override;
    void StopListening(const std::string& collection, engine::EventToken token) override;

    // DocumentWriter. A collection that does not exist yet is made by its first write. An empty
    // collection name or id, an id with '/', or fields that are not an object are refused with a logged
    // error and change nothing (false). Each write is journalled ("docdb.set", "docdb.merge",
    // "docdb.delete" with the collection and id). Delete answers false, with nothing delivered, when
    // there is no such document.
    std::optional<engine::Json> Read(const std::string& collection, const std::string& id) override;
    std::vector<std::string> Ids(const std::string& collection) override;
    bool Set(const std::string& collection, const std::string& id, const engine::Json& fields) override;
    bool Merge(const std::string& collection, const std::string& id, const engine::Json& fields) override;
    bool Delete(const std::string& collection, const std::string& id) override;

    // Takes the documents of a "documents" section that the store does not hold; anything malformed is
    // logged and skipped, the rest is kept. Returns how many documents were taken.
    std::size_t Seed(const engine::Json& section);

    // The collection as it stands now (empty for an unknown one).
    platform::docdb::QuerySnapshot Snapshot(const std::string& collection) const;
    std::vector<std::string> CollectionNames() const;
    std::size_t ListenerCount(const std::string& collection) const;

private:
    LocalDocumentStore(engine::Engine& engine, std::unique_ptr<Database> database, const engine::Json& seed);
    void Open(const engine::Json& seed);

    struct Collection {
        std::string name;
        std::vector<platform::docdb::DocumentSnapshot> documents;
    };
    struct Listener {
        std::string collection;
        platform::docdb::SnapshotListener call;
    };

    enum class Operation { Set, Merge, Delete };
    // One write to the file and then to memory; false (logged) when the file failed or, for a delete,
    // there was nothing to delete.
    bool Write(Operation operation, const std::string& collection, const std::string& id,
               const engine::Json& fields);
    // The fields the file holds for the document, if any (throws StoreError).
    std::optional<engine::Json> Stored(const std::string& collection, const std::string& id);
    void Store(const std::string& collection, const std::string& id, const engine::Json& fields);
    void Load();
    // The collection's documents as the file holds them now.
    void Reload(Collection& collection);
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
    std::unique_ptr<Database> ownDatabase_; // only when none was given
    Database& database_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<Collection> collections_;
    std::map<std::uint64_t, Listener> listeners_; // by token id: ascending is subscription order
    std::uint64_t nextToken_ = 0;
};

} // namespace sandbox
