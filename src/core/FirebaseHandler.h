#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"
#include "platform/docdb/DocumentDatabase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// The one listener of the realtime document collections shared by all players: the supply of limited
// items ("ItemsDropRate"), the world boss ("BossStatus") and the guilds ("Guilds"). It listens from
// Start for the whole run, keeps the last snapshot of each collection and hands every new one to the
// screens that subscribed; screens never talk to the document database themselves. Snapshots arrive
// on the main thread and listeners are called there, in the order they subscribed. Kept across scenes;
// a later copy destroys its object.
class FirebaseHandler : public engine::Behaviour, public engine::SingleInstance<FirebaseHandler> {
public:
    using ItemsDropCallback = std::function<void(const std::string& itemId, std::int32_t remainItems,
                                                 std::int32_t totalItems, std::int32_t currentHalving)>;
    using SnapshotCallback = std::function<void(const platform::docdb::QuerySnapshot&)>;

    static constexpr const char* kItemsDropRate = "ItemsDropRate";
    static constexpr const char* kBossStatus = "BossStatus";
    static constexpr const char* kGuilds = "Guilds";

    // The collection opened last ("Guilds" once Start has run).
    std::string collectionReference;
    engine::Event<const std::string&, std::int32_t, std::int32_t, std::int32_t> OnItemsDropUpdated;
    engine::Event<const platform::docdb::QuerySnapshot&> OnBossUpdated;
    engine::Event<const platform::docdb::QuerySnapshot&> OnGuildsUpdates;
    // The last snapshot of each collection; none until the first arrives.
    std::optional<platform::docdb::QuerySnapshot> cachedItemsDropQuerySnapShot;
    std::optional<platform::docdb::QuerySnapshot> cachedBossQuerySnapShot;
    std::optional<platform::docdb::QuerySnapshot> cachedGuildsQuerySnapShot;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Subscriptions: each Add returns the token its Remove takes. A screen component may also subscribe
    // one of its methods and unsubscribe by the same owner and method; a destroyed owner is never called.
    engine::EventToken AddListnerToOnItemsDrop(ItemsDropCallback callback);
    void RemoveListnerToOnItemsDrop(engine::EventToken token);
    engine::EventToken AddListnerToOnBossUpdate(SnapshotCallback callback);
    void RemoveListnerToOnBossUpdate(engine::EventToken token);
    engine::EventToken AddListnerToOnGuildssUpdate(SnapshotCallback callback);
    void RemoveListnerToOnGuildsUpdate(engine::EventToken token);

    template <class Owner, class Method>
    engine::EventToken AddListnerToOnItemsDrop(Owner* owner, Method method) {
        return OnItemsDropUpdated.Add(owner, method);
    }
    template <class Owner, class Method> void RemoveListnerToOnItemsDrop(Owner* owner, Method method) {
        OnItemsDropUpdated.Remove(owner, method);
    }
    template <class Owner, class Method>
    engine::EventToken AddListnerToOnBossUpdate(Owner* owner, Method method) {
        return OnBossUpdated.Add(owner, method);
    }
    template <class Owner, class Method> void RemoveListnerToOnBossUpdate(Owner* owner, Method method) {
        OnBossUpdated.Remove(owner, method);
    }
    template <class Owner, class Method>
    engine::EventToken AddListnerToOnGuildssUpdate(Owner* owner, Method method) {
        return OnGuildsUpdates.Add(owner, method);
    }
    template <class Owner, class Method> void RemoveListnerToOnGuildsUpdate(Owner* owner, Method method) {
        OnGuildsUpdates.Remove(owner, method);
    }

    // The first document of the last "ItemsDropRate" snapshot whose id is itemId (exact, case-sensitive);
    // none for an absent id and before the first snapshot.
    std::optional<platform::docdb::DocumentSnapshot> GetDropItemData(const std::string& itemId) const;
    // The last snapshot of the collection; none before the first.
    const std::optional<platform::docdb::QuerySnapshot>& GetBossStatus() const {
        return cachedBossQuerySnapShot;
    }
    const std::optional<platform::docdb::QuerySnapshot>& GetGuildsSnapShot() const {
        return cachedGuildsQuerySnapShot;
    }

    // The service's object, as the first scene holds it.
    static FirebaseHandler& Build(engine::Scene& scene);

private:
    void OnItemsDropSnapshot(const platform::docdb::QuerySnapshot& snapshot);
    void OnBossSnapshot(const platform::docdb::QuerySnapshot& snapshot);
    void OnGuildsSnapshot(const platform::docdb::QuerySnapshot& snapshot);
    engine::EventToken ListenTo(const std::string& collection,
                                void (FirebaseHandler::*handler)(const platform::docdb::QuerySnapshot&));

    platform::docdb::DocumentDatabase* database_ = nullptr;
    struct OpenListener {
        std::string collection;
        engine::EventToken token;
    };
    std::vector<OpenListener> listening_;
};

} // namespace game
