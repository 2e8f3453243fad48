/*
 * Keeps documents in a SQLite table with a copy in memory, and tells listeners when a collection
 * changes. Read, Ids and the base of a merge come from the table; Snapshot and deliveries come
 * from collections_, the copy. A write is committed to the table first, then put in the copy,
 * which is read again from the table and published. Publishing queues a snapshot on the
 * main-thread queue, and Deliver runs the callbacks from there.
 */
#include "sandbox/docdb/LocalDocumentStore.h"

#include "engine/Engine.h"
#include "engine/Journal.h"
#include "engine/Log.h"
#include "sandbox/backend/Database.h"

#include <algorithm>

namespace sandbox {

using engine::Json;
using platform::docdb::DocumentSnapshot;
using platform::docdb::QuerySnapshot;

namespace {

// The number is an index into kNames, so the names must stay in the order of
// LocalDocumentStore::Operation. The name also ends the journal event, such as docdb.merge.
const char* OperationName(int operation) {
    static const char* const kNames[] = {"set", "merge", "delete"};
    return kNames[operation];
}

} // namespace

LocalDocumentStore::LocalDocumentStore(engine::Engine& engine, Database& database, const Json& seed)
    : engine_(engine), database_(database) {
    Open(seed);
}

LocalDocumentStore::LocalDocumentStore(engine::Engine& engine, const Json& seed)
    : LocalDocumentStore(engine, std::make_unique<Database>(""), seed) {}

// ownDatabase_ is declared before database_ and so is initialised first; the reference is then
// bound to the database just taken over. With the two declarations swapped it would be bound
// through a null pointer.
LocalDocumentStore::LocalDocumentStore(engine::Engine& engine, std::unique_ptr<Database> database,
                                       const Json& seed)
    : engine_(engine), ownDatabase_(std::move(database)), database_(*ownDatabase_) {
    Open(seed);
}

LocalDocumentStore::~LocalDocumentStore() {
    *alive_ = false;
    // If another store has been made current since, it is left in place.
    if (platform::docdb::CurrentDocumentDatabase() == this)
        platform::docdb::SetCurrentDocumentDatabase(nullptr);
}

void LocalDocumentStore::Open(const Json& seed) {
    // The fixed collections come first, so they exist even if the table cannot be read. Load runs
    // before Seed so that memory takes the stored documents in table order and new seed documents
    // go after them, as their positions do.
    for (const char* name : {kItemsDropRate, kBossStatus, kGuilds})
        collections_.push_back(Collection{name, {}});
    try {
        database_.Exec("CREATE TABLE IF NOT EXISTS documents ("
                       " collection TEXT NOT NULL, id TEXT NOT NULL, position INTEGER NOT NULL,"
                       " fields TEXT NOT NULL, PRIMARY KEY (collection, id))");
        Load();
    } catch (const StoreError& error) {
        engine::Log::Failure("Document store: the documents cannot be read ({}); it starts empty",
                             error.what());
    }
    Seed(seed);
}

void LocalDocumentStore::Load() {
    auto rows = database_.Query("SELECT collection, id, fields FROM documents ORDER BY position");
    while (rows.Step()) {
        const std::string name = rows.Text(0);
        const std::string id = rows.Text(1);
        auto fields = engine::ParseJson(rows.Text(2));
        if (!fields || !fields->is_object()) {
            engine::Log::Error("Document store: the stored document {}/{} is no object of fields; left out",
                               name, id);
            continue;
        }
        Put(FindOrAdd(name), id, *fields);
    }
}

engine::EventToken LocalDocumentStore::Listen(const std::string& collection,
                                              platform::docdb::SnapshotListener listener) {
    if (collection.empty() || !listener) {
        engine::Log::Error("Document store: a listener needs a collection name and a callback");
        return {};
    }
    const engine::EventToken token{++nextToken_};
    listeners_.emplace(token.id, Listener{collection, std::move(listener)});
    // Listening to a collection nobody wrote yet sees it empty, as the hosted database answers.
    const std::vector<std::uint64_t> to{token.id};
    // The list limits the delivery to the new listener; without it the collection's other
    // listeners would get the same snapshot again.
    Publish(FindOrAdd(collection), &to);
    return token;
}

void LocalDocumentStore::StopListening(const std::string& collection, engine::EventToken token) {
    auto found = listeners_.find(token.id);
    if (found == listeners_.end())
        return;
    if (found->second.collection != collection) {
        engine::Log::Warning("Document store: listener {} listens to \"{}\", not \"{}\"; left open", token.id,
                             found->second.collection, collection);
        return;
    }
    listeners_.erase(found);
}

// The new list is built aside and moved in after the last row, so a failure halfway leaves the old
// documents in memory whole. A malformed row is left out of the copy but stays in the table.
void LocalDocumentStore::Reload(Collection& collection) {
    std::vector<DocumentSnapshot> documents;
    try {
        auto rows = database_.Query(
            "SELECT id, fields FROM documents WHERE collection = ?1 ORDER BY position", collection.name);
        while (rows.Step()) {
            auto fields = engine::ParseJson(rows.Text(1));
            if (fields && fields->is_object())
                documents.push_back(DocumentSnapshot{rows.Text(0), std::move(fields).value()});
            else
                engine::Log::Error(
                    "Document store: the stored document {}/{} is no object of fields; left out",
                    collection.name, rows.Text(0));
        }
    } catch (const StoreError& error) {
        engine::Log::Warning("Document store: {} cannot be read again ({}); this process's copy is published",
                             collection.name, error.what());
        return;
    }
    collection.documents = std::move(documents);
}

// No row gives none, but a row that does not parse to an object throws. A merge or delete of such
// a document is therefore refused instead of taking it for absent, which in a merge would
// overwrite it with the new fields alone. Set does not come through here and can replace it.
std::optional<Json> LocalDocumentStore::Stored(const std::string& collection, const std::string& id) {
    auto row =
        database_.Query("SELECT fields FROM documents WHERE collection = ?1 AND id = ?2", collection, id);
    if (!row.Step())
        return std::nullopt;
    auto fields = engine::ParseJson(row.Text(0));
    if (!fields || !fields->is_object())
        throw StoreError("the stored document " + collection + "/" + id + " is no object of fields");
    return std::move(fields).value();
}

// The position is one above the highest in the whole table, whatever the collection: with
// positions 1, 2 and 5 a new document gets 6, and in an empty table COALESCE turns the missing
// maximum into 0, which gives 1. The conflict branch sets fields alone, so the old position stays.
void LocalDocumentStore::Store(const std::string& collection, const std::string& id, const Json& fields) {
    // A rewrite keeps its position; a new document goes after every other.
    database_
        .Query("INSERT INTO documents (collection, id, position, fields)"
               " VALUES (?1, ?2, (SELECT COALESCE(MAX(position), 0) + 1 FROM documents), ?3)"
               " ON CONFLICT (collection, id) DO UPDATE SET fields = excluded.fields",
               collection, id, engine::DumpJson(fields))
        .Run();
}

std::vector<std::string> LocalDocumentStore::Ids(const std::string& collection) {
    std::vector<std::string> ids;
    try {
        auto rows =
            database_.Query("SELECT id FROM documents WHERE collection = ?1 ORDER BY position", collection);
        while (rows.Step())
            ids.push_back(rows.Text(0));
    } catch (const StoreError& error) {
        engine::Log::Error("Document store: the ids of {} cannot be read: {}", collection, error.what());
        ids.clear();
    }
    return ids;
}

// A failed read and a missing document give the same answer; the logged error is the one
// difference. The table is asked, so this finds what another process wrote even before the copy in
// memory has it.
std::optional<Json> LocalDocumentStore::Read(const std::string& collection, const std::string& id) {
    try {
        return Stored(collection, id);
    } catch (const StoreError& error) {
        engine::Log::Error("Document store: {}/{} cannot be read: {}", collection, id, error.what());
        return std::nullopt;
    }
}

// Table first, memory second: an error in the try block returns before collections_, the journal
// or the listeners are touched. Set and Merge check the path and fields before they come here;
// Delete does not. True means the transaction was committed, even if the Reload after it fails.
bool LocalDocumentStore::Write(Operation operation, const std::string& collection, const std::string& id,
                               const Json& fields) {
    const char* name = OperationName(static_cast<int>(operation));
    std::optional<Json> written;
    try {
        Database::Transaction transaction(database_);
        if (operation == Operation::Delete) {
            if (!Stored(collection, id))
                return false;
            database_.Query("DELETE FROM documents WHERE collection = ?1 AND id = ?2", collection, id).Run();
        } else {
            written = fields;
            if (operation == Operation::Merge) {
                written = Stored(collection, id).value_or(Json::object());
                MergeDocumentFields(*written, fields);
            }
            Store(collection, id, *written);
        }
        transaction.Commit();
    } catch (const StoreError& error) {
        engine::Log::Error("Document store: {} of {}/{} failed: {}", name, collection, id, error.what());
        return false;
    }
    Collection& target = FindOrAdd(collection);
    // written is empty just for a delete. Changing the copy here still matters although Reload
    // follows: if Reload cannot read the table it returns with the list unchanged, and this step
    // has already made it right.
    if (written)
        Put(target, id, *written);
    else
        std::erase_if(target.documents, [&](const DocumentSnapshot& document) { return document.id == id; });
    // The listeners get the collection as the file holds it, so what another process sharing the file
    // wrote reaches them too.
    Reload(target);
    engine::Journal::Write(std::string("docdb.") + name, {{"collection", collection}, {"id", id}});
    Publish(target);
    return true;
}

bool LocalDocumentStore::Set(const std::string& collection, const std::string& id, const Json& fields) {
    return ValidDocumentWrite(collection, id, fields, "set") && Write(Operation::Set, collection, id, fields);
}

bool LocalDocumentStore::Merge(const std::string& collection, const std::string& id, const Json& fields) {
    return ValidDocumentWrite(collection, id, fields, "merge") &&
           Write(Operation::Merge, collection, id, fields);
}

bool LocalDocumentStore::Delete(const std::string& collection, const std::string& id) {
    return Write(Operation::Delete, collection, id, Json::object());
}

// A document counts when it was stored and put in memory: of four documents, one malformed and one
// already in the table, two are taken. A collection is published once, after its last document,
// and not at all when nothing in it was new.
std::size_t LocalDocumentStore::Seed(const Json& section) {
    if (!section.is_object()) {
        engine::Log::Warning("Sandbox content: \"documents\" is not an object of collections; ignored");
        return 0;
    }
    std::size_t taken = 0;
    for (const auto& [name, documents] : section.items()) {
        if (name.empty() || !documents.is_object()) {
            engine::Log::Warning("Sandbox content: documents of collection \"{}\" are not an object by id; "
                                 "skipped",
                                 name);
            continue;
        }
        Collection& target = FindOrAdd(name);
        bool changed = false;
        for (const auto& [id, fields] : documents.items()) {
            if (id.empty() || id.find('/') != std::string::npos || !fields.is_object()) {
                engine::Log::Warning("Sandbox content: document \"{}\" of \"{}\" is not an object of fields "
                                     "under a valid id; skipped",
                                     id, name);
                continue;
            }
            try {
                // One transaction for each document, so a failure loses that document and the loop
                // goes on with the next.
                Database::Transaction transaction(database_);
                if (Stored(name, id))
                    continue; // written since an earlier start, perhaps lowered: kept as it is
                Store(name, id, fields);
                transaction.Commit();
            } catch (const StoreError& error) {
                engine::Log::Error("Document store: the seed document {}/{} cannot be written: {}", name, id,
                                   error.what());
                continue;
            }
            Put(target, id, fields);
            changed = true;
            ++taken;
        }
        if (changed)
            Publish(target);
    }
    return taken;
}

// Copied from memory, not from the table, so another process's documents show up after the next
// write to this collection here. Read may be ahead of it.
QuerySnapshot LocalDocumentStore::Snapshot(const std::string& collection) const {
    const Collection* found = Find(collection);
    return found ? QuerySnapshot{found->name, found->documents} : QuerySnapshot{collection, {}};
}

std::vector<std::string> LocalDocumentStore::CollectionNames() const {
    std::vector<std::string> names;
    for (const Collection& collection : collections_)
        names.push_back(collection.name);
    return names;
}

std::size_t LocalDocumentStore::ListenerCount(const std::string& collection) const {
    return std::count_if(listeners_.begin(), listeners_.end(),
                         [&](const auto& entry) { return entry.second.collection == collection; });
}

LocalDocumentStore::Collection* LocalDocumentStore::Find(const std::string& name) {
    auto found = std::find_if(collections_.begin(), collections_.end(),
                              [&](const Collection& collection) { return collection.name == name; });
    return found == collections_.end() ? nullptr : &*found;
}

const LocalDocumentStore::Collection* LocalDocumentStore::Find(const std::string& name) const {
    return const_cast<LocalDocumentStore*>(this)->Find(name);
}

DocumentSnapshot* LocalDocumentStore::FindDocument(Collection& collection, const std::string& id) {
    for (DocumentSnapshot& document : collection.documents)
        if (document.id == id)
            return &document;
    return nullptr;
}

void LocalDocumentStore::Put(Collection& collection, const std::string& id, const Json& fields) {
    if (DocumentSnapshot* document = FindDocument(collection, id))
        document->data = fields; // a rewrite keeps its place
    else
        collection.documents.push_back(DocumentSnapshot{id, fields});
}

// The reference points into a vector, and adding another collection may move the elements, so it
// must not be kept past the next FindOrAdd. An entry stays when its last document is deleted.
LocalDocumentStore::Collection& LocalDocumentStore::FindOrAdd(const std::string& name) {
    if (Collection* found = Find(name))
        return *found;
    return collections_.emplace_back(Collection{name, {}});
}

void LocalDocumentStore::Publish(const Collection& collection, const std::vector<std::uint64_t>* to) {
    // Ids are queued rather than callbacks, which lets Deliver notice that a listener has gone.
    // With no listener the collection is not copied at all.
    std::vector<std::uint64_t> listeners;
    if (to) {
        listeners = *to;
    } else {
        for (const auto& [id, listener] : listeners_)
            if (listener.collection == collection.name)
                listeners.push_back(id);
    }
    if (listeners.empty())
        return;
    // One copy of the collection as it is now, shared by every listener it goes to.
    auto snapshot =
        std::make_shared<const QuerySnapshot>(QuerySnapshot{collection.name, collection.documents});
    // A weak pointer does not prolong alive_: it expires with the store's members, so the queued
    // task can test it before it uses this. Capturing the shared pointer would make the test pass
    // after the store is gone.
    std::weak_ptr<bool> alive = alive_;
    engine_.mainThreadQueue()->Post([this, alive, snapshot, listeners = std::move(listeners)] {
        if (!alive.expired())
            Deliver(snapshot, listeners);
    });
}

// Callbacks may stop or add listeners, so the walk is over the queued ids and looks up each one
// afresh, not over the map that may change underneath.
void LocalDocumentStore::Deliver(const std::shared_ptr<const QuerySnapshot>& snapshot,
                                 const std::vector<std::uint64_t>& listeners) {
    std::weak_ptr<bool> alive = alive_;
    for (std::uint64_t id : listeners) {
        auto found = listeners_.find(id);
        if (found == listeners_.end())
            continue; // stopped since the write
        // A copy, so a listener that stops itself while it runs does not free the callback it runs in.
        const platform::docdb::SnapshotListener call = found->second.call;
        call(*snapshot);
        if (alive.expired())
            return; // a listener destroyed the store
    }
}

} // namespace sandbox
