#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Object;
} // namespace engine

namespace game {

class TownBuildingController;
struct TownBuildingRow;

// Locks the town's buildings below their unlock level, once per load of the town (a level-up shows in
// the locks at the next load), and holds the actions the buildings' taps run. One per town scene; the
// first is kept, a later copy destroys itself.
class TownBuildingLockManager : public engine::Behaviour,
                                public engine::SingleInstance<TownBuildingLockManager> {
public:
    // The check of one town load: the building objects of the town's controller, the player's level and
    // the cleared stages as they were at the check.
    class LockSystemController {
    public:
        explicit LockSystemController(TownBuildingController* controller);

        engine::Handle<TownBuildingController> buildingController;
        // Copies of the controller's building objects, in the table's order.
        std::vector<engine::Handle<engine::Object>> buildings;
        std::int32_t level = 0;
        // Stages with a recorded result; kept for the locks to come, no lock reads it yet.
        std::size_t unlockedStages = 0;

        // Reads the player's level and checks every locked building, in the table's order.
        void CheckAllStatus();
        // One building: open at its level (its button tappable; the tags and locks the table names
        // hidden), else untappable with its tag ("Unlock_at" and the level) and its lock shown and, where
        // the table says, a button switched off. A level of 0 is read again first.
        void CheckLockStatus(const TownBuildingRow& row, engine::Object& building);
    };

    static TownBuildingLockManager* Instance() { return SingleInstance::Instance(); }

    std::optional<LockSystemController> controller;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The buildings' actions. Each panel plays "Click" and is added over the town; a panel that is not in
    // the game yet logs a warning and nothing opens.
    static void LoadMapScene();
    static void OpenArenaPanel();
    static void OpenCraftingPanel();
    static void OpenFormation();
    static void OpenHeroPanel();
    static void OpenSkinPanel();
    static void OpenArmoryPanel();
    static void OpenForgePanel();
    static void OpenSettingsPanel();
    static void OpenPanel(const std::string& sceneName);
};

} // namespace game
