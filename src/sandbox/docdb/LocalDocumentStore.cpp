#include "sandbox/docdb/LocalDocumentStore.h"

#include "engine/Engine.h"
#include "engine/Journal.h"
#include "engine/Log.h"

#include <algorithm>

namespace sandbox {

using engine::Json;
using platform::docdb::DocumentSnapshot;
using platform::docdb::QuerySnapshot;

namespace {

// Member by member into objects, as a merge write of the hosted database does; anything else replaces.
void MergeInto(Json& target, const Json& fields) {
    for (const auto& [key, value] : fields.items()) {
        auto found = target.find(key);
        if (found != target.end() && found->is_object() && value.is_object())
            MergeInto(*found, value);
        else
            target[key] = value;
    }
}

} // namespace

LocalDocumentStore::LocalDocumentStore(engine::Engine& engine, const Json& seed) : engine_(engine) {
    for (const char* name : {kItemsDropRate, kBossStatus, kGuilds})
        collections_.push_back(Collection{name, {}});
    Seed(seed);
}

LocalDocumentStore::~LocalDocumentStore() {
    *alive_ = false;
    if (platform::docdb::CurrentDocumentDatabase() == this)
        platform::docdb::SetCurrentDocumentDatabase(nullptr);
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

bool LocalDocumentStore::ValidWrite(const std::string& collection, const std::string& id, const Json& fields,
                                    const char* operation) {
    if (collection.empty() || id.empty() || id.find('/') != std::string::npos) {
        engine::Log::Error(
            "Document store: {} refused: collection \"{}\", document \"{}\" is not a valid path", operation,
            collection, id);
        return false;
    }
    if (!fields.is_object()) {
        engine::Log::Error("Document store: {} of {}/{} refused: the fields must be an object, not {}",
                           operation, collection, id, fields.type_name());
        return false;
    }
    return true;
}

bool LocalDocumentStore::Set(const std::string& collection, const std::string& id, const Json& fields) {
    if (!ValidWrite(collection, id, fields, "set"))
        return false;
    Collection& target = FindOrAdd(collection);
    Put(target, id, fields);
    engine::Journal::Write("docdb.set", {{"collection", collection}, {"id", id}});
    Publish(target);
    return true;
}

bool LocalDocumentStore::Merge(const std::string& collection, const std::string& id, const Json& fields) {
    if (!ValidWrite(collection, id, fields, "merge"))
        return false;
    Collection& target = FindOrAdd(collection);
    DocumentSnapshot* document = FindDocument(target, id);
    if (!document)
        document = &target.documents.emplace_back(DocumentSnapshot{id, Json::object()});
    MergeInto(document->data, fields);
    engine::Journal::Write("docdb.merge", {{"collection", collection}, {"id", id}});
    Publish(target);
    return true;
}

bool LocalDocumentStore::Delete(const std::string& collection, const std::string& id) {
    Collection* target = Find(collection);
    if (!target)
        return false;
    const auto removed =
        std::erase_if(target->documents, [&](const DocumentSnapshot& document) { return document.id == id; });
    if (removed == 0)
        return false;
    engine::Journal::Write("docdb.delete", {{"collection", collection}, {"id", id}});
    Publish(*target);
    return true;
}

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
            Put(target, id, fields);
            changed = true;
            ++taken;
        }
        if (changed)
            Publish(target);
    }
    return taken;
}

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

LocalDocumentStore::Collection& LocalDocumentStore::FindOrAdd(const std::string& name) {
    if (Collection* found = Find(name))
        return *found;
    return collections_.emplace_back(Collection{name, {}});
}

void LocalDocumentStore::Publish(const Collection& collection, const std::vector<std::uint64_t>* to) {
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
    std::weak_ptr<bool> alive = alive_;
    engine_.mainThreadQueue()->Post([this, alive, snapshot, listeners = std::move(listeners)] {
        if (!alive.expired())
            Deliver(snapshot, listeners);
    });
}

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
