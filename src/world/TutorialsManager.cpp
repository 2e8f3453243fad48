#include "world/TutorialsManager.h"

#include "backend/Profile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Statics.h"
#include "platform/backend/BackendClient.h"

#include <fmt/format.h>

namespace game {

namespace {

constexpr const char* kTownScene = "Town";
constexpr const char* kMapScene = "Map";

struct State {
    TutorialsProgress tutorialsProgress;
    std::int32_t currentLevel = 0;
    std::int32_t tutorialProgress = 0;
};

engine::Static<State> state;

// The legacy step, 0 when absent or unreadable.
std::int32_t ReadLegacyStep(const platform::backend::UserData& answer) {
    const std::string* text = platform::backend::FindValue(answer, TutorialsProgress::kLegacyKey);
    if (!text)
        return 0;
    if (auto step = engine::ParseInt32(*text))
        return *step;
    engine::Log::Error("Player data \"{}\" is no whole number; read as 0", TutorialsProgress::kLegacyKey);
    return 0;
}

// The stored record, or a fresh one when absent or unreadable.
TutorialsProgress ReadStoredRecord(const platform::backend::UserData& answer) {
    const std::string* text = platform::backend::FindValue(answer, TutorialsProgress::kKey);
    if (!text)
        return {};
    auto read = engine::ReadRecord<TutorialsProgress>(*text);
    if (!read) {
        engine::Log::Error("Player data \"{}\" does not read ({}); read as absent", TutorialsProgress::kKey,
                           read.error());
        return {};
    }
    TutorialsProgress record = std::move(read).value();
    // A negative counter would skip the first battle and ask for sets that cannot exist.
    if (record.progress < 0) {
        engine::Log::Error("Player data \"{}\" has progress {}; read as 0", TutorialsProgress::kKey,
                           record.progress);
        record.progress = 0;
    }
    return record;
}

// The login-time completion write: its outcome only reaches the log, the login goes on either way.
void StoreRecord(const TutorialsProgress& record) {
    auto* backend = platform::backend::CurrentBackend();
    if (!backend) {
        engine::Log::Error("Tutorial progress not saved: no backend");
        return;
    }
    backend->UpdateUserData({{TutorialsProgress::kKey, engine::WriteRecord(record)}}, {},
                            [](const platform::backend::BackendError& error) {
                                engine::Log::Warning("Tutorial progress not saved: {}", error.name);
                            });
}

void Run(const std::function<void()>& action) {
    if (action)
        action();
}

} // namespace

TutorialsProgress& TutorialsManager::Progress() {
    return state->tutorialsProgress;
}

std::int32_t TutorialsManager::LegacyTutorialProgress() {
    return state->tutorialProgress;
}

std::int32_t TutorialsManager::CurrentLevel() {
    return state->currentLevel;
}

bool TutorialsManager::TutorialsOver() {
    const TutorialsProgress& record = state->tutorialsProgress;
    return record.isCompleted || record.progress > kLastProgress;
}

void TutorialsManager::CalibrateTutorialProgress(const platform::backend::UserData& answer,
                                                 std::function<void()> loadGameplayTutorial,
                                                 std::function<void()> loadTownScene) {
    State& s = *state;
    s.tutorialProgress = ReadLegacyStep(answer);
    s.tutorialsProgress = ReadStoredRecord(answer);

    TutorialsProgress& record = s.tutorialsProgress;
    const bool legacyDone = s.tutorialProgress >= kLegacyCompletedStep && record.progress < 1;
    if (legacyDone || Profile::GetProfileData().level >= kCompletedLevel) {
        record.isCompleted = true;
        StoreRecord(record);
    }

    if (record.isCompleted) {
        Run(loadTownScene);
    } else if (record.progress != 0) {
        Run(loadTownScene);
        // Looked up after the action, which may have replaced the scene the service was built in.
        if (TutorialsManager* manager = Instance())
            manager->SetupTutorials();
        else
            engine::Log::Error("No tutorial service: the town tutorials of progress {} do not start",
                               record.progress);
    } else {
        Run(loadGameplayTutorial);
    }
}

void TutorialsManager::SetCurrentLevel(std::int32_t level) {
    state->currentLevel = level;
}

void TutorialsManager::SetupTutorials() {
    const std::int32_t progress = state->tutorialsProgress.progress;
    const std::int32_t set = progress < 2 ? 1 : progress;
    StartTutorials(fmt::format("Town_{}", set));
    StartTutorials(fmt::format("Map_{}", set));
}

void TutorialsManager::StartTutorials(const std::string& name) {
    requestedTutorials_.push_back(name);
}

void TutorialsManager::Awake() {
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    sceneChangedToken_ =
        engine::Engine::Current().scenes().activeSceneChanged.Add(this, &TutorialsManager::OnSceneChanged);
    levelChangedToken_ = Profile::SubscribeToLevelUpdate([this] { OnLevelUp(); });
}

void TutorialsManager::OnDestroy() {
    if (sceneChangedToken_)
        if (engine::Engine* engine = engine::Engine::CurrentOrNull())
            engine->scenes().activeSceneChanged.Remove(*sceneChangedToken_);
    if (levelChangedToken_)
        Profile::UnsubscribeFromLevelUpdate(*levelChangedToken_);
    ReleaseInstance();
}

void TutorialsManager::OnSceneChanged(const std::string&, const std::string& next) {
    if (next == kTownScene)
        onSceneChangedToTown.Raise();
    else if (next == kMapScene)
        onSceneChangedToMap.Raise();
}

void TutorialsManager::OnLevelUp() {
    const std::int32_t level = Profile::GetProfileData().level;
    if (state->currentLevel > 0 && level > state->currentLevel)
        onLevelUp.Raise(level);
    state->currentLevel = level;
}

TutorialsManager& TutorialsManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("TutorialsManager");
    return root.AddComponent<TutorialsManager>();
}

} // namespace game
