#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/ProfileData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// The player-data load at login: the drop information, the town shop's stocks, the default hero data,
// the inventory, every user-data key and the statistics "level" and "Trophies" turned into the client's
// local state, a default profile for a player who has none, "ConvertParty" and the heroes; then the
// user-data answer goes to the scene choice. Once per login. The first instance stays across scenes.
class Core : public engine::Behaviour, public engine::SingleInstance<Core> {
public:
    using Loaded = std::function<void(const platform::backend::UserData& answer)>;
    // A step that failed, with what the player is told; retry runs the load again from its start.
    using Failed = std::function<void(const std::string& message, std::function<void()> retry)>;

    static constexpr const char* kDefaultImage = "TamberlowIcon";
    static constexpr const char* kDefaultFrame = "DefaultFrame";

    static Core* Instance() { return SingleInstance::Instance(); }
    // The player's language in the settings' list; -1 until user data "Language" gives one.
    static std::int32_t& languageCode();

    void Awake() override;

    // A new account takes the same path as an existing one.
    void CreateNewPlayer(Loaded onLoaded, Failed onFailed = {});
    void GetUserData(Loaded onLoaded, Failed onFailed = {});

    // The default profile of a player without one: named name, at level and trophies, with playerId.
    static protocol::ProfileData DefaultProfile(const std::string& name, std::int32_t level,
                                                std::int32_t trophies, const std::string& playerId);
    // The walk over the user data, key by key in the answer's order, every rule a key meets.
    static void ApplyUserData(const platform::backend::UserData& data, std::int32_t level,
                              std::int32_t trophies);

    static Core& Build(engine::Scene& scene);

private:
    void UpdateLocalData();
    void GetDataForExistingPlayer();
    void OnStatistics(std::vector<platform::backend::StatisticValue> statistics);
    void ConvertParty();
    void Fail(const std::string& message);

    Loaded onLoaded_;
    Failed onFailed_;
    platform::backend::UserData answer_;
};

} // namespace game
