/*
 * Runs the game's clock, its reset checks and a few shared helpers from one long-lived object.
 * Awake claims the instance and hooks the application events, and Start launches the clock
 * routine. The daily and weekly polls read the last stored script reply through ResetDue; a check
 * then goes through the access test, a cloud script and a reply handler, which stores the answer
 * and starts the resets if one is due. The resets send further scripts, and the timer updates
 * overwrite the stored reply, which lets the polls ask again. Replies arrive later, so callbacks
 * that need the manager hold a handle to it and test it first.
 */
#include "core/GameManager.h"

#include "backend/PlayfabManager.h"
#include "core/LogsReporter.h"
#include "core/PopupHandler.h"
#include "core/RewardedAdsHandler.h"
#include "engine/Application.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "missions/MissionTracker.h"
#include "missions/MissionsDataHandler.h"
#include "platform/backend/BackendClient.h"

#include <chrono>
#include <utility>

namespace game {

using engine::Handle;
using engine::Json;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::ExecuteCloudScriptResult;

namespace {

// A timer script's reply: a record, or its JSON text.
template <class T> std::optional<T> ReadTimerReply(const std::string& functionName, const Json& result) {
    // ValueText brings both forms of reply to text, so a single parse serves them. When the parse
    // fails the caller gets none and leaves its stored reply as it was.
    auto body = engine::ReadRecord<T>(PlayfabManager::ValueText(result));
    if (!body) {
        Log::Failure("{} answered a reply that could not be read: {}", functionName, body.error());
        return std::nullopt;
    }
    return std::move(body).value();
}

// Builds the argument shared by the two daily scripts: the check passes 0 extra days, the update
// passes 1.
protocol::TimerBody DailyTimer(std::int32_t extraDays) {
    return protocol::TimerBody{GameManager::kDailyTimerName, extraDays, 0, 0, 0};
}

} // namespace

GameManager::GameManager() {
    // A manager can be constructed without a running engine; serverTime then keeps its default
    // value.
    if (engine::Engine* current = engine::Engine::CurrentOrNull())
        serverTime = current->clock().system().UtcNow();
}

void GameManager::Awake() {
    // A rejected copy leaves here, before it starts a routine or subscribes to the application
    // events.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    LogsReporter::Setup();
    // The headless engine has no screen to keep awake and runs the frames it is given, so the frame
    // rate and sleep settings of a phone have nothing to set here.
    playFabData = {};
    if (!playTimeTracker.IsRunning())
        playTimeTracker = StartRoutine(PlayTimeReport());
    auto& application = engine::Engine::Current().application();
    focusToken = application.focusChanged.Add(this, &GameManager::OnApplicationFocus);
    pauseToken = application.pauseChanged.Add(this, &GameManager::OnApplicationPause);
}

void GameManager::Start() {
    // Keeps a second copy from running another clock, which would raise its own ticks, and from
    // starting the ad services again.
    if (Instance() != this)
        return;
    StartRoutine(ServerClock());
    RewardedAdsHandler::InitServices();
}

void GameManager::Update() {
    if (engine::Engine::Current().input().GetKeyDown(engine::KeyCode::Escape) &&
        !onEscapeButtonClicked.Empty())
        onEscapeButtonClicked.Raise();
}

void GameManager::OnDestroy() {
    // At shutdown the engine may already be gone, and its events with it, so there is nothing to
    // unsubscribe from in that case.
    if (engine::Engine* current = engine::Engine::CurrentOrNull()) {
        current->application().focusChanged.Remove(focusToken);
        current->application().pauseChanged.Remove(pauseToken);
    }
}

// ---- Server clock ----

GameManager::TimeSpan GameManager::UntilNextUtcMidnight(engine::UtcTime time) {
    // Rounds down to the start of the UTC day and adds one day. At 18:30 this gives the coming
    // midnight and a span of 5 h 30 min; at exactly 00:00 it gives 24 h, so the result is never
    // zero.
    const auto midnight = std::chrono::floor<std::chrono::days>(time) + std::chrono::days{1};
    return midnight - time;
}

engine::Routine GameManager::ServerClock() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime{kClockTickSeconds};
        co_await engine::EndOfFrame{};
        // Advances by counting ticks instead of reading the device clock, so changing the device's
        // time does not move it. SetServerTime may overwrite the value between two ticks, and
        // counting goes on from there.
        serverTime += std::chrono::seconds{1};
        // Resets happen at midnight UTC on the server, so the span is measured on the server clock in
        // UTC, whatever the device's own zone and date.
        resetTimer = UntilNextUtcMidnight(serverTime);
        // resetTimer is set before the event is raised, so a listener that calls GetResetTimer
        // sees the same span it was handed.
        OnServerTimerUpdate.Raise(resetTimer);
    }
}

void GameManager::SetServerTime() {
    auto* backend = PlayfabManager::Backend();
    if (!backend) {
        PlayfabManager::ShowPopup(kServerTimeFailed);
        return;
    }
    // The reply can arrive after this object is destroyed; the handle then yields null and the
    // time is dropped.
    Handle<GameManager> self(this);
    backend->GetTime(
        [self](const engine::UtcTime& time) {
            if (GameManager* manager = self.Get())
                manager->serverTime = time;
        },
        [](const BackendError& error) {
            Log::Failure("The server time could not be read: {}", error.message);
            PlayfabManager::ShowPopup(kServerTimeFailed);
        });
}

void GameManager::OnApplicationFocus(bool focused) {
    auto* backend = platform::backend::CurrentBackend();
    // SetServerTime shows a pop-up when it has no backend or the request fails. Testing for a
    // signed-in backend first keeps a return to the game before login silent.
    if (focused && backend && backend->IsSignedIn())
        SetServerTime();
}

void GameManager::OnApplicationPause(bool paused) {
    RewardedAdsHandler::SetPaused(paused);
}

engine::EventToken GameManager::AddListenerToServerTimer(std::function<void(TimeSpan)> listener) {
    return OnServerTimerUpdate.Add(std::move(listener));
}

void GameManager::RemoveListenerToServerTimer(engine::EventToken token) {
    OnServerTimerUpdate.Remove(token);
}

engine::EventToken GameManager::AddListnerToEscapeButton(std::function<void()> listener) {
    return onEscapeButtonClicked.Add(std::move(listener));
}

void GameManager::RemoveListnerToEscapeButton(engine::EventToken token) {
    onEscapeButtonClicked.Remove(token);
}

// ---- Play time ----

engine::Routine GameManager::PlayTimeReport() {
    // Waits once and then ends, so the routine reports a single hour and not every further one.
    // Awake keeps its handle to avoid starting a second while one runs.
    co_await engine::WaitForSecondsRealtime{kPlayTimeSeconds};
    MissionTracker(TaskType::Profile).UpdateMission("PlayTime", "1");
}

// ---- Daily and weekly resets ----

void GameManager::WithValidAccess(std::function<void()> then) {
    // Without a request layer the action is dropped and only the log tells; the caller gets no
    // sign of it.
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to check the access with");
        return;
    }
    playfab->IsValidAccess(std::move(then));
}

void GameManager::ExecuteTimerScript(const std::string& functionName, std::optional<Json> param,
                                     ScriptReply onReply) {
    auto* backend = PlayfabManager::Backend();
    // Returns without calling onReply, so a caller must not count on an answer to every request.
    if (!backend)
        return;
    platform::backend::ExecuteCloudScriptRequest request;
    request.FunctionName = functionName;
    request.FunctionParameter = std::move(param);
    request.Revision = platform::backend::RevisionSelection::Live;
    request.GeneratePlayStreamEvent = true;
    backend->ExecuteCloudScript(
        request,
        [functionName, onReply](const ExecuteCloudScriptResult& result) {
            // This is an error inside the script, although the request itself went through. The
            // reply is still handed on after logging, so handlers have to test reply.Error
            // themselves. A request that could not be sent reaches the other callback, and onReply
            // is not called at all.
            if (result.Error)
                Log::Failure("{} failed at the backend: {}: {}", functionName, result.Error->Error,
                             result.Error->Message);
            if (onReply)
                onReply(result);
        },
        [functionName](const BackendError& error) {
            Log::Failure("{} could not be sent: {} {}", functionName, error.message, error.DetailsText());
        });
}

void GameManager::CheckDailyTimer() {
    // Two waits lie ahead, the access check and the script's reply, and the manager may be
    // destroyed during either. That is why the handle is resolved again in each callback and no
    // raw pointer is carried across.
    Handle<GameManager> self(this);
    WithValidAccess([self] {
        GameManager* manager = self.Get();
        if (!manager)
            return;
        manager->ExecuteTimerScript("IsRewardable", PlayfabManager::Argument(DailyTimer(0)),
                                    [self](const ExecuteCloudScriptResult& reply) {
                                        GameManager* manager = self.Get();
                                        // ExecuteTimerScript has already logged a script error, so
                                        // it ends quietly here. A reply without an error and
                                        // without a result is the case that shows the pop-up.
                                        if (!manager || reply.Error)
                                            return;
                                        if (!reply.FunctionResult) {
                                            PlayfabManager::ShowPopup(kTimerCheckFailed);
                                            return;
                                        }
                                        auto body = ReadTimerReply<protocol::TimerResultBody>(
                                            "IsRewardable", *reply.FunctionResult);
                                        if (!body)
                                            return;
                                        // Stored before reward is tested, because the poll needs
                                        // both outcomes. If no reset is due, nextTimeReward keeps
                                        // it quiet until that time; if one is due, the set reward
                                        // flag keeps it quiet until ResetDailyTimer's reply
                                        // replaces this record.
                                        manager->resultBody = std::move(*body);
                                        if (!manager->resultBody.reward)
                                            return;
                                        // These four calls start requests and do not wait for each
                                        // other's replies, so no step may depend on an earlier one
                                        // having finished at the backend.
                                        manager->ResetMissions("Daily");
                                        manager->ResetMissions("BattlePassMissions");
                                        manager->ResetDailyTimer();
                                        manager->ResetTownQuests();
                                    });
    });
}

void GameManager::CheckWeeklyTimer() {
    Handle<GameManager> self(this);
    WithValidAccess([self] {
        GameManager* manager = self.Get();
        if (!manager)
            return;
        // Follows the same path as the daily check, but the script takes no argument and its reply
        // is a different record, with reset and nextReset in place of reward and nextTimeReward.
        manager->ExecuteTimerScript(
            "IsWeekEnded", std::nullopt, [self](const ExecuteCloudScriptResult& reply) {
                GameManager* manager = self.Get();
                if (!manager || reply.Error)
                    return;
                if (!reply.FunctionResult) {
                    PlayfabManager::ShowPopup(kTimerCheckFailed);
                    return;
                }
                auto body = ReadTimerReply<protocol::TimerBodyResult>("IsWeekEnded", *reply.FunctionResult);
                if (!body)
                    return;
                // Kept even when no reset is due, since WeeklyPoll reads nextReset and reset from
                // it.
                manager->timerBodyResult = std::move(*body);
                if (!manager->timerBodyResult.reset)
                    return;
                manager->ResetMissions("Weekly");
                manager->ResetWeeklyTimer();
            });
    });
}

void GameManager::ResetMissions(const std::string& missionType) {
    Handle<GameManager> self(this);
    WithValidAccess([self, missionType] {
        GameManager* manager = self.Get();
        if (!manager)
            return;
        // The type's name itself is the argument, not a record.
        manager->ExecuteTimerScript(
            "ResetMissionProgress", Json(missionType), [missionType](const ExecuteCloudScriptResult&) {
                auto* backend = PlayfabManager::Backend();
                if (!backend)
                    return;
                // Asked for only after the script has replied, so the read does not overtake the
                // reset. The mission type serves as script argument, data key and name of the
                // local list to update, and must match in all three.
                backend->GetUserReadOnlyData(
                    {missionType},
                    [missionType](const platform::backend::UserData& data) {
                        // If the backend returns no entry under this key, the local missions stay
                        // as they are.
                        if (const std::string* value = platform::backend::FindValue(data, missionType))
                            MissionsDataHandler::UpdateMissions(missionType, *value);
                    },
                    [](const BackendError& error) {
                        Log::Failure("Could not load the data due to {}", error.message);
                    });
            });
    });
}

void GameManager::ResetDailyTimer() {
    Handle<GameManager> self(this);
    // Sent without an access check of its own: CheckDailyTimer calls this from the reply to a
    // request that already passed one. The one extra day sets this argument apart from the
    // check's.
    ExecuteTimerScript("Reward24UpdateTimer", PlayfabManager::Argument(DailyTimer(1)),
                       [self](const ExecuteCloudScriptResult& reply) {
                           GameManager* manager = self.Get();
                           if (!manager || reply.Error)
                               return;
                           if (!reply.FunctionResult) {
                               PlayfabManager::ShowPopup(kTimerUpdateFailed);
                               return;
                           }
                           // A readable reply replaces the stored one, and with it the reward flag
                           // and next time that DailyPoll looks at. An unreadable one is logged
                           // and changes nothing.
                           if (auto body = ReadTimerReply<protocol::TimerResultBody>("Reward24UpdateTimer",
                                                                                     *reply.FunctionResult))
                               manager->resultBody = std::move(*body);
                       });
}

void GameManager::ResetTownQuests() {
    Handle<GameManager> self(this);
    WithValidAccess([self] {
        // No handler is passed; ExecuteTimerScript tests for an empty one, and errors are still
        // logged there.
        if (GameManager* manager = self.Get())
            manager->ExecuteTimerScript("ResetTownQuests", std::nullopt, {});
    });
}

void GameManager::ResetWeeklyTimer() {
    Handle<GameManager> self(this);
    ExecuteTimerScript("WeeklyReset", std::nullopt, [self](const ExecuteCloudScriptResult& reply) {
        GameManager* manager = self.Get();
        if (!manager || reply.Error)
            return;
        if (!reply.FunctionResult) {
            PlayfabManager::ShowPopup(kTimerUpdateFailed);
            return;
        }
        // Replaces the record whose reset flag was holding WeeklyPoll back, so the poll now goes
        // by the new nextReset.
        if (auto body = ReadTimerReply<protocol::TimerBodyResult>("WeeklyReset", *reply.FunctionResult))
            manager->timerBodyResult = std::move(*body);
    });
}

bool GameManager::ResetDue(const char* which, const std::string& nextReset, bool alreadyDue) const {
    // A reply that said the reset is due stays until the timer update replaces it: asking again
    // meanwhile would only reset twice.
    if (alreadyDue)
        return false;
    // No reply yet (the first check failed or never ran): ask.
    if (nextReset.empty())
        return true;
    auto next = engine::FromInvariantText(nextReset);
    // A time that cannot be read counts as not due: it is logged at each poll, and the backend is
    // not asked.
    if (!next) {
        Log::Failure("The {} reset time \"{}\" cannot be read: {}", which, nextReset, next.error());
        return false;
    }
    // The exact moment counts as due. With the next reset at 00:00:00, a poll at 23:59:30 on the
    // server clock gives false and the one 60 seconds later, at 00:00:30, gives true.
    return *next <= serverTime;
}

engine::Routine GameManager::DailyPoll() {
    for (;;) {
        // The wait comes first, so the earliest check is 60 seconds of game time after the poll
        // starts. Code that needs an answer sooner calls CheckDailyTimer directly.
        co_await engine::WaitForSeconds{kTimerCheckSeconds};
        if (ResetDue("daily", resultBody.nextTimeReward, resultBody.reward))
            CheckDailyTimer();
    }
}

engine::Routine GameManager::WeeklyPoll() {
    for (;;) {
        co_await engine::WaitForSeconds{kTimerCheckSeconds};
        if (ResetDue("weekly", timerBodyResult.nextReset, timerBodyResult.reset))
            CheckWeeklyTimer();
    }
}

void GameManager::StartDailyTimer() {
    // A second poll running beside the first would send the same check twice, and each due reply
    // would start the resets again.
    if (!dailyPoll.IsRunning())
        dailyPoll = StartRoutine(DailyPoll());
}

void GameManager::StartWeeklyTimer() {
    if (!weeklyPoll.IsRunning())
        weeklyPoll = StartRoutine(WeeklyPoll());
}

// ---- Objects ----

engine::Object* GameManager::CreateGO(std::string_view templatePath, engine::Vector3 position,
                                      engine::Vector3 rotation, engine::Object* parent) {
    engine::Engine& current = engine::Engine::Current();
    // The copy wakes only when this scope closes, so its behaviours see where it stands.
    engine::ConstructionScope construction(current.lifecycle());
    engine::Object* copy = current.resources().Instantiate(templatePath, parent);
    if (!copy)
        return nullptr;
    copy->transform().SetPosition(position);
    const engine::Vector3 parentRotation = parent ? parent->transform().eulerAngles() : engine::Vector3{};
    copy->transform().localEulerAngles = rotation - parentRotation;
    return copy;
}

// Leaves the copy where its template puts it and opens no construction scope, as there is no
// position or rotation to set before it wakes.
engine::Object* GameManager::CreateGO(std::string_view templatePath, engine::Object* parent) {
    return engine::Engine::Current().resources().Instantiate(templatePath, parent);
}

// Null is accepted, so the result of a failed CreateGO can be passed straight in.
void GameManager::DestroyGO(engine::Object* object) {
    if (object)
        engine::Destroy(*object);
}

// ---- Scene ----

GameManager& GameManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("GameManager");
    auto& manager = root.AddComponent<GameManager>();
    // The pictures the game knows by name; the currency names are the scene's.
    manager.assetsManager.Load(engine::Engine::Current().resources());
    // Pairs each currency code with the name to display; RS and US are displayed as the codes
    // themselves.
    manager.virtualCurrencies = {
        {"GD", "Gold"},      {"GM", "Gems"},      {"RN", "Magic Runes"},      {"FD", "Food"},
        {"PK", "Boss Keys"}, {"MN", "Pick-axes"}, {"TP", "Transfer Potions"}, {"RS", "RS"},
        {"US", "US"},
    };
    return manager;
}

AssetsManager::Sprite GameManager::IconSprite(std::string_view name) {
    const GameManager* manager = Instance();
    // A missing manager and an unknown name both give an empty sprite, so callers have one case to
    // test.
    return manager ? manager->assetsManager.GetIcon(name).value_or("") : AssetsManager::Sprite();
}

AssetsManager::Sprite GameManager::GameSprite(std::string_view name) {
    const GameManager* manager = Instance();
    return manager ? manager->GetSprite(name).value_or("") : AssetsManager::Sprite();
}

AssetsManager::Sprite GameManager::IconOrGameSprite(std::string_view name) {
    AssetsManager::Sprite icon = IconSprite(name);
    // Falls back whenever the icon comes back empty, for whichever reason. A name present in both
    // catalogues therefore gives the icon.
    return icon.empty() ? GameSprite(name) : icon;
}

} // namespace game
