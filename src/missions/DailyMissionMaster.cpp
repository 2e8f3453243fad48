/*
 * Holds the mission states and keeps the town's panel in line with them. A fresh read, a confirmed
 * reset and a mission that becomes ready each change the slots, and their backend replies run
 * CheckForMissions on the current panel. That panel is made on entry into the town and does not
 * exist before the first visit, so the replies test it first. They also go through a handle, since
 * the component may be gone by then.
 */
#include "missions/DailyMissionMaster.h"

#include "backend/PlayfabManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "missions/DailyMissions.h"
#include "platform/backend/BackendClient.h"

#include <string>

namespace game {

namespace {

using engine::Log;

constexpr const char* kTownScene = "Town";

std::string SlotKey(std::size_t slot) {
    return "Mission" + std::to_string(slot);
}

// The scene's daily-missions part, shown or not; null without one.
DailyMissions* FindDailyMissions(const engine::Scene& scene) {
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (auto* missions = scene.root(i).GetComponentInChildren<DailyMissions>(true))
            return missions;
    return nullptr;
}

bool InTown() {
    return engine::Engine::Current().scenes().activeScene().name() == kTownScene;
}

} // namespace

void DailyMissionMaster::Awake() {
    // A copy that fails to claim the instance leaves before it subscribes, so scene changes are
    // not handled twice. Its sceneToken_ stays empty, and OnDestroy then has nothing to remove.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    UpdateDailyMissionNotificator.Add([](bool) {});
    sceneToken_ =
        engine::Engine::Current().scenes().activeSceneChanged.Add(this, &DailyMissionMaster::OnSceneChanged);
}

void DailyMissionMaster::OnDestroy() {
    if (sceneToken_)
        engine::Engine::Current().scenes().activeSceneChanged.Remove(*sceneToken_);
    ReleaseInstance();
}

std::string DailyMissionMaster::Slot(std::int32_t missionNumber) const {
    if (missionNumber < 0 || static_cast<std::size_t>(missionNumber) >= dailyMissions.size())
        return {};
    return dailyMissions[static_cast<std::size_t>(missionNumber)];
}

void DailyMissionMaster::OnSceneChanged(const std::string&, const std::string& next) {
    if (next == kTownScene)
        OnTownEntered();
}

void DailyMissionMaster::OnTownEntered() {
    // The assignment destroys the panel of the previous visit, which was made over that visit's
    // DailyMissions. The search gives null for a scene without one, and the null is handed on as
    // it is.
    missionPanel = std::make_unique<MissionPanel>(
        FindDailyMissions(engine::Engine::Current().scenes().activeScene()), missionReadySprite);
    missionPanel->CheckForMissions();
}

void DailyMissionMaster::CheckMissionPanel() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < kSlots; ++i)
        keys.push_back(SlotKey(i));
    const engine::Handle<DailyMissionMaster> self(this);
    backend->GetUserData(
        keys, std::nullopt,
        [self](const platform::backend::UserData& data) {
            DailyMissionMaster* master = self.Get();
            if (!master)
                return;
            // A slot that the reply does not contain keeps its present state instead of falling
            // back to "InProgress".
            for (std::size_t i = 0; i < kSlots; ++i)
                if (const std::string* value = platform::backend::FindValue(data, SlotKey(i)))
                    master->dailyMissions[i] = *value;
            if (master->missionPanel)
                master->missionPanel->CheckForMissions();
        },
        [](const platform::backend::BackendError& error) {
            Log::Warning("The daily missions could not be read again: {}", error.message);
        });
}

void DailyMissionMaster::ResetMissions() {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<DailyMissionMaster> self(this);
    manager->ExecuteCloudScript("ResetMissions", std::nullopt, [self](const engine::Json& result) {
        Log::Message("MissionsREseted Successfully");
        DailyMissionMaster* master = self.Get();
        // The slots wait for the backend's confirmation, so a reply other than true leaves the
        // missions as they were.
        if (!master || result != engine::Json(true))
            return;
        for (std::string& slot : master->dailyMissions)
            slot = kInProgress;
        if (master->missionPanel)
            master->missionPanel->CheckForMissions();
    });
}

void DailyMissionMaster::MissionReadyToClaim(std::int32_t missionNumber) {
    if (missionNumber < 0 || static_cast<std::size_t>(missionNumber) >= dailyMissions.size())
        return;
    std::string& slot = dailyMissions[static_cast<std::size_t>(missionNumber)];
    if (slot == kReadyToClaim)
        return;
    // Set before the request, so a repeated call stops at the test above even while the reply is
    // pending. Mission number 2 changes dailyMissions[2] and sends the text "2", not a number.
    slot = kReadyToClaim;
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<DailyMissionMaster> self(this);
    manager->ExecuteCloudScript("MarkMissionAsReady", engine::Json(std::to_string(missionNumber)),
                                [self](const engine::Json&) {
                                    DailyMissionMaster* master = self.Get();
                                    // The panel outlives the visit it was made for, so having one
                                    // does not prove that the town is showing. A reply that lands
                                    // in another scene skips the refresh, and the next entry into
                                    // the town runs its own check.
                                    if (master && master->missionPanel && InTown())
                                        master->missionPanel->CheckForMissions();
                                });
}

void DailyMissionMaster::MineADWatched() {
    if (mineAdAvailability == kCompleted)
        return;
    // The local flag changes first, so a second advert in the same session returns early and sends
    // no second write. Without a backend only this flag changes.
    mineAdAvailability = kCompleted;
    if (auto* backend = PlayfabManager::Backend())
        backend->UpdateUserData({{"MineAdWatched", kCompleted}}, {}, {});
}

DailyMissionMaster& DailyMissionMaster::Build(engine::Scene& scene) {
    return scene.CreateObject("DailyMissionMaster").AddComponent<DailyMissionMaster>();
}

} // namespace game
