/*
 * Relays live snapshots of three document collections to subscribers inside the game. Start opens
 * one listener per collection and records its token; each snapshot that arrives first replaces the
 * cached one and is then raised through the matching event. Item stock is split into one event per
 * document with checked numbers, while boss and guild snapshots are passed on whole. The subscribe
 * methods do not read the cache, so a late subscriber has to ask the getters for the current
 * state. OnDestroy closes the listeners that were recorded.
 */
#include "core/FirebaseHandler.h"

#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"

#include <array>

namespace game {

using platform::docdb::DocumentSnapshot;
using platform::docdb::QuerySnapshot;

void FirebaseHandler::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, true);
}

void FirebaseHandler::Start() {
    // A later copy is destroyed at the end of its first frame and must not open listeners of its own.
    if (Instance() != this)
        return;
    // Kept as a member so that OnDestroy can compare it with the database current at that time.
    database_ = platform::docdb::CurrentDocumentDatabase();
    if (!database_) {
        engine::Log::Error("FirebaseHandler: there is no document database; item stock, boss status and "
                           "guilds stay empty");
        return;
    }
    ListenTo(kItemsDropRate, &FirebaseHandler::OnItemsDropSnapshot);
    ListenTo(kBossStatus, &FirebaseHandler::OnBossSnapshot);
    ListenTo(kGuilds, &FirebaseHandler::OnGuildsSnapshot);
}

// A copy that left Start early still has a null database_ and an empty list, so it closes nothing
// here.
void FirebaseHandler::OnDestroy() {
    // The database may outlive this service (a test's world, a scene rebuilt by hand): its listeners
    // must not call a freed handler. When the database went first it has already cleared itself.
    if (database_ && platform::docdb::CurrentDocumentDatabase() == database_)
        for (const OpenListener& open : listening_)
            database_->StopListening(open.collection, open.token);
    listening_.clear();
    database_ = nullptr;
    ReleaseInstance();
}

engine::EventToken FirebaseHandler::ListenTo(const std::string& collection,
                                             void (FirebaseHandler::*handler)(const QuerySnapshot&)) {
    collectionReference = collection;
    // Through a handle as well, so a snapshot that reaches a handler being torn down is dropped.
    const engine::EventToken token = database_->Listen(collection, engine::Wire(this, handler));
    // A token that tests false means refusal. Only accepted listeners are recorded, so OnDestroy
    // stops just those, and a refused collection does not keep Start from opening the next one.
    if (token)
        listening_.push_back(OpenListener{collection, token});
    else
        engine::Log::Error("FirebaseHandler: the document database refused to listen to \"{}\"", collection);
    return token;
}

void FirebaseHandler::OnItemsDropSnapshot(const QuerySnapshot& snapshot) {
    // Stored before the check for subscribers, so GetDropItemData answers from the newest snapshot
    // even when nobody listens.
    cachedItemsDropQuerySnapShot = snapshot;
    if (OnItemsDropUpdated.Empty())
        return;
    static constexpr std::array<const char*, 3> kFields{"remainItems", "totalItems", "currentHalving"};
    for (const DocumentSnapshot& document : snapshot.documents) {
        // The values follow the order of kFields, which is also the argument order of the event.
        // Fields holding 40, 100 and 2 are raised as (id, 40, 100, 2). If totalItems cannot be
        // read, the loop stops at the second field and bad names it.
        std::array<std::int32_t, 3> values{};
        const char* bad = nullptr;
        for (std::size_t i = 0; i < kFields.size() && !bad; ++i) {
            if (auto value = document.GetInt(kFields[i]))
                values[i] = *value;
            else
                bad = kFields[i];
        }
        // Another client's bad write must not reach the screens as made-up numbers.
        if (bad) {
            engine::Log::Error("FirebaseHandler: item stock \"{}\" has no 32-bit integer \"{}\"; skipped",
                               document.id, bad);
            // Drops this document only: the ones after it are still raised, and the cached
            // snapshot keeps it as it came.
            continue;
        }
        OnItemsDropUpdated.Raise(document.id, values[0], values[1], values[2]);
    }
}

void FirebaseHandler::OnBossSnapshot(const QuerySnapshot& snapshot) {
    cachedBossQuerySnapShot = snapshot;
    // Subscribers get a reference to the cached snapshot, whose content changes with the next one;
    // whoever needs it later must copy it.
    if (!OnBossUpdated.Empty())
        OnBossUpdated.Raise(*cachedBossQuerySnapShot);
}

void FirebaseHandler::OnGuildsSnapshot(const QuerySnapshot& snapshot) {
    cachedGuildsQuerySnapShot = snapshot;
    if (!OnGuildsUpdates.Empty())
        OnGuildsUpdates.Raise(*cachedGuildsQuerySnapShot);
}

engine::EventToken FirebaseHandler::AddListnerToOnItemsDrop(ItemsDropCallback callback) {
    return OnItemsDropUpdated.Add(std::move(callback));
}

void FirebaseHandler::RemoveListnerToOnItemsDrop(engine::EventToken token) {
    OnItemsDropUpdated.Remove(token);
}

engine::EventToken FirebaseHandler::AddListnerToOnBossUpdate(SnapshotCallback callback) {
    return OnBossUpdated.Add(std::move(callback));
}

void FirebaseHandler::RemoveListnerToOnBossUpdate(engine::EventToken token) {
    OnBossUpdated.Remove(token);
}

engine::EventToken FirebaseHandler::AddListnerToOnGuildssUpdate(SnapshotCallback callback) {
    return OnGuildsUpdates.Add(std::move(callback));
}

void FirebaseHandler::RemoveListnerToOnGuildsUpdate(engine::EventToken token) {
    OnGuildsUpdates.Remove(token);
}

// Scans the cached documents in order and returns a copy, which stays valid when a new snapshot
// replaces the cache.
std::optional<DocumentSnapshot> FirebaseHandler::GetDropItemData(const std::string& itemId) const {
    if (!cachedItemsDropQuerySnapShot)
        return std::nullopt;
    for (const DocumentSnapshot& document : cachedItemsDropQuerySnapShot->documents)
        if (document.id == itemId)
            return document;
    return std::nullopt;
}

FirebaseHandler& FirebaseHandler::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("FirebaseHandler");
    return root.AddComponent<FirebaseHandler>();
}

} // namespace game
