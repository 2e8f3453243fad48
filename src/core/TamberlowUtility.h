#pragma once

#include "core/BossModel.h"
#include "engine/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace game::TamberlowUtility {

// The backend's answer to a hit on a boss: what the hit did and the boss's hit points after it.
struct HitResponseModel {
    struct HitReponse {
        bool dead = false;
        bool killed = false;
        int health = 0;
    };

    HitReponse response;
    BossModel updatedStats;
};

RECORD_JSON(HitResponseModel::HitReponse, dead, killed, health)
RECORD_JSON(HitResponseModel, response, updatedStats)

// The chest scripts of the backend. Each reply is a JSON object whose "status" is 1 on success; the
// callback gets either the error node or the result node, never both. A failure of the call itself, or
// a reply that is not such an object, gives an error node {"status":0,"error":<message>}.
class PlayFabCloudUtility {
public:
    static constexpr const char* kGetChestDatas = "getChestDatas";
    static constexpr const char* kStartChestTimer = "startChestTimer";

    using Callback = std::function<void(const std::optional<engine::Json>& error,
                                        const std::optional<engine::Json>& result)>;

    static void getAllChests(Callback callback);
    static void StartChestTimer(const std::string& chestName, Callback callback);

    // The node a failure is reported with.
    static engine::Json ErrorNode(const std::string& message);
};

} // namespace game::TamberlowUtility
