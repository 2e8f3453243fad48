/*
 * Locks town buildings by player level and opens the panels behind them. On Start the kept
 * instance finds the scene's building controller, copies its building handles and checks each one
 * against the table row at the same index. The check reads the level once and sets button, tag and
 * lock to match. The static Open methods need no instance; they go through OpenPanel, which asks
 * the loading service to open the named scene.
 */
#include "world/TownBuildingLockManager.h"

#include "backend/Profile.h"
#include "core/AccountInformation.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "heroes/ArmoryManager.h"
#include "heroes/CraftingController.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/MergeController.h"
#include "heroes/SkinsManager.h"
#include "heroes/TeamSelection.h"
#include "world/Data.h"
#include "world/HubScenes.h"
#include "world/TownBuildingController.h"
#include "world/TownBuildings.h"

namespace game {

namespace {

constexpr const char* kUnlockAtTerm = "Unlock_at";

engine::Object* Child(engine::Object& building, const char* name) {
    // An empty name in the table means the building has no such child, so no search is made.
    return *name ? building.Find(name) : nullptr;
}

void SetShown(engine::Object* object, bool shown) {
    if (object)
        object->SetActive(shown);
}

// The town's controller, wherever the scene builder put it.
TownBuildingController* FindController(const engine::Scene& scene) {
    // Roots are searched in scene order and the first controller found is used.
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (auto* controller = scene.root(i).GetComponentInChildren<TownBuildingController>(true))
            return controller;
    return nullptr;
}

} // namespace

TownBuildingLockManager::LockSystemController::LockSystemController(TownBuildingController* controller)
    : buildingController(controller) {
    // Without a controller the list stays empty, and CheckAllStatus then has nothing to go
    // through.
    if (controller)
        buildings = controller->buildings;
    unlockedStages = Data::levelProcessDictionary().size();
}

void TownBuildingLockManager::LockSystemController::CheckAllStatus() {
    level = Profile::GetProfileData().level;
    const auto& rows = TownBuildings();
    // Rows and buildings are matched by index alone, so both must keep the same order; the shorter
    // list ends the loop. A row with an unlock level of 0 or less is left as it was built.
    for (std::size_t i = 0; i < rows.size() && i < buildings.size(); ++i)
        if (engine::Object* building = buildings[i].Get(); building && rows[i].lock.unlockLevel > 0)
            CheckLockStatus(rows[i], *building);
}

void TownBuildingLockManager::LockSystemController::CheckLockStatus(const TownBuildingRow& row,
                                                                    engine::Object& building) {
    // Level 0 stands for not read yet, which lets this method be called without CheckAllStatus
    // before it.
    if (level == 0)
        level = Profile::GetProfileData().level;
    const BuildingLock& lock = row.lock;
    engine::Object* tag = Child(building, lock.tag);
    engine::Object* lockChild = Child(building, lock.lock);
    engine::Button* button = building.GetComponentInChildren<engine::Button>(true);
    // Checked before anything changes, so a building without a button keeps its tag and lock as
    // they are.
    if (!button) {
        engine::Log::Error("The town's {} has no button to lock", row.name);
        return;
    }
    // Reaching the level is enough: with an unlock level of 5, a player at 5 gets in and one at 4
    // does not.
    if (level >= lock.unlockLevel) {
        button->interactable = true;
        // The table decides whether tag and lock vanish; without the flag they are left as they
        // stand, not shown.
        if (lock.hideTagWhenOpen)
            SetShown(tag, false);
        if (lock.hideLockWhenOpen)
            SetShown(lockChild, false);
        return;
    }
    button->interactable = false;
    // Tag and text are both optional. For level 5 the text is the translated term, a space and
    // "5".
    if (engine::Text* text = tag ? tag->GetComponentInChildren<engine::Text>(true) : nullptr)
        text->text = engine::Engine::Current().localization().Translate(kUnlockAtTerm) + " " +
                     std::to_string(lock.unlockLevel);
    SetShown(tag, true);
    SetShown(lockChild, true);
    // Goes further than interactable: the table can also disable the building's own button or the
    // one inside its tag. Other values of switchOff disable nothing more.
    if (lock.switchOff == LockSwitch::Button)
        button->SetEnabled(false);
    else if (lock.switchOff == LockSwitch::TagButton)
        if (engine::Button* tagButton = tag ? tag->GetComponentInChildren<engine::Button>(true) : nullptr)
            tagButton->SetEnabled(false);
}

void TownBuildingLockManager::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, false);
}

void TownBuildingLockManager::Start() {
    // A later copy may still reach Start, and only the kept instance may run the check.
    if (Instance() != this)
        return;
    // Once per town load: a level reached while the town is open shows at its next load.
    controller.emplace(FindController(gameObject().scene()));
    // Logged but not fatal, since the check runs over an empty list.
    if (!controller->buildingController.Get())
        engine::Log::Error("The town has no building controller; no building is locked");
    controller->CheckAllStatus();
}

void TownBuildingLockManager::OnDestroy() {
    ReleaseInstance();
}

void TownBuildingLockManager::LoadMapScene() {
    // Unlike OpenPanel, this loads a scene through LoadScene, without a registration check or a
    // click sound.
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->LoadScene(std::string(kMapScene), true);
    else
        engine::Log::Error("No loading service to take the player to the map");
}

void TownBuildingLockManager::OpenPanel(const std::string& sceneName) {
    // Tested before the sound, so a tap on a panel that does not exist stays silent.
    if (!engine::Engine::Current().scenes().IsRegistered(sceneName)) {
        engine::Log::Warning("The panel {} is not in the game yet; nothing opens", sceneName);
        return;
    }
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Open(sceneName);
    else
        engine::Log::Error("No loading service to open {}", sceneName);
}

void TownBuildingLockManager::OpenArenaPanel() {
    // The name is written out here, while the other panels take theirs from a class constant;
    // OpenPanel only warns if no scene is registered under it.
    OpenPanel("ArenaPanel");
}

void TownBuildingLockManager::OpenCraftingPanel() {
    OpenPanel(CraftingController::kSceneName);
}

void TownBuildingLockManager::OpenFormation() {
    OpenPanel(TeamSelection::kSceneName);
}

void TownBuildingLockManager::OpenHeroPanel() {
    // Uses kPanelName, as the settings panel does, where the others use kSceneName; either way it
    // must be a registered scene name.
    OpenPanel(HeroStoreManager::kPanelName);
}

void TownBuildingLockManager::OpenSkinPanel() {
    OpenPanel(SkinsManager::kSceneName);
}

void TownBuildingLockManager::OpenArmoryPanel() {
    OpenPanel(ArmoryManager::kSceneName);
}

void TownBuildingLockManager::OpenForgePanel() {
    OpenPanel(MergeController::kSceneName);
}

void TownBuildingLockManager::OpenSettingsPanel() {
    OpenPanel(AccountInformation::kPanelName);
}

} // namespace game
