#pragma once

#include "community/GuildData.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

#include <functional>
#include <memory>

namespace engine {
class Object;
}

namespace game {

// The town's guild entry: it fetches the player's guild record when the town is built and whenever the
// open panel asks, lights its mark (an invitation for a player in no guild, an application for an
// admin), keeps the chat in the guild's room (and out of it once the player is in no guild) and the
// guild's name in the player's profile, and opens the added panel "GuildPanel". The town keeps the last
// one made.
class GuildPanel : public engine::Behaviour, public engine::SingleInstance<GuildPanel> {
public:
    using RecordAction = std::function<void(const std::shared_ptr<GuildData>&)>;

    static constexpr const char* kGetGuildMembers = "GetGuildMembers";

    // The last fetched record; none before the first answer.
    std::shared_ptr<GuildData> guildData;
    engine::Handle<engine::Object> notificationIcon;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Fetches the record; onSuccess (may be empty) receives it.
    void SetupData(RecordAction onSuccess = {});
    void OpenGuildPanel();
    void OpenGuildLeaderboardPanel();

    // Whether the record lights the mark: an invitation to a player in no guild, an application to an
    // admin.
    static bool MarkShown(const GuildData& data);

    // The mark on the town's guild building, and the entry itself.
    static GuildPanel& Build(engine::Object& building);

private:
    void Open(bool leaderboard);
    // The answer of a fetch: the record, the mark, the chat room and the profile.
    void Receive(const engine::Json& result, const RecordAction& onSuccess);
    void ShowOpenPanel();

    // A panel opened before the first answer waits for it.
    bool waitingToOpen_ = false;
    bool focusLeaderboard_ = false;
};

} // namespace game
