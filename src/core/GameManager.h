#pragma once

#include "core/AssetsManager.h"
#include "core/ThemeManager.h"
#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/SingleInstance.h"
#include "engine/Vector.h"
#include "protocol/PlayerRecords.h"
#include "protocol/TimerRecords.h"
#include "world/CampaignChapter.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace platform::backend {
struct ExecuteCloudScriptResult;
}

namespace game {

// The display name of a currency code ("GD" -> "Gold"), as the scene sets it.
struct VirtualCurrency {
    std::string code;
    std::string displayName;
};

// What the game manager keeps of the title data and the campaign: the player's chapters as last read
// and the VIP level table.
struct PlayFabData {
    std::vector<CampaignChapter> campaignChapters;
    std::vector<protocol::VIP> vips;

    // The first chapter named chapterName, or none (also before any chapter list was stored).
    std::optional<CampaignChapter> GetCampaignChapter(const std::string& chapterName) const {
        for (const CampaignChapter& chapter : campaignChapters)
            if (chapter.name == chapterName)
                return chapter;
        return std::nullopt;
    }
};

// The client's first service, alive for the whole run and the host of routines that must outlive a
// screen (StartRoutine). It keeps the server clock: the backend's time, read at login and on regained
// focus, advanced one second per real second, with a tick that tells listeners the time left until the
// next UTC midnight. It asks the backend whether the daily or the weekly reset is due, has it reset the
// missions, town quests and timers, and polls for that every 60 seconds of game time. It reports one
// hour of play to the missions, forwards the back button, creates and destroys objects, and holds the
// sprite catalogue, the seasonal theme, the VIP table, the campaign chapters and the currency names.
//
// The backend decides whether a reset is due; the polls only decide when to ask: when no reply is
// stored yet, or when the stored reply's next reset time (UTC, invariant form) has passed on the server
// clock and the reply did not already say the reset is due. Backend errors go to the log.
class GameManager : public engine::Behaviour, public engine::SingleInstance<GameManager> {
public:
    using TimeSpan = engine::SystemClock::duration;

    static constexpr double kClockTickSeconds = 1;   // real time
    static constexpr double kPlayTimeSeconds = 3600; // real time
    static constexpr double kTimerCheckSeconds = 60; // game time
    static constexpr const char* kDailyTimerName = "DailyReset";
    static constexpr const char* kServerTimeFailed = "Check your connection please, something went wrong!";
    static constexpr const char* kTimerCheckFailed =
        "An error happened, please make sure your device timer is set correctly!";
    static constexpr const char* kTimerUpdateFailed = "An error happened";

    AssetsManager assetsManager;
    // The server clock, UTC: the device's UTC time until the first SetServerTime.
    engine::UtcTime serverTime{};
    std::vector<VirtualCurrency> virtualCurrencies;

    GameManager();

    static GameManager* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Reads the backend's time into the server clock; a failure shows the pop-up and keeps the clock.
    void SetServerTime();
    engine::EventToken AddListenerToServerTimer(std::function<void(TimeSpan untilReset)> listener);
    void RemoveListenerToServerTimer(engine::EventToken token);
    engine::EventToken AddListnerToEscapeButton(std::function<void()> listener);
    void RemoveListnerToEscapeButton(engine::EventToken token);

    void CheckDailyTimer();
    // Starts the daily poll, unless it runs already.
    void StartDailyTimer();
    void CheckWeeklyTimer();
    void StartWeeklyTimer();
    // missionType: "Daily", "Weekly", "BattlePassMissions", "Achievement".
    void ResetMissions(const std::string& missionType);
    void ResetTownQuests();
    void ResetDailyTimer();
    void ResetWeeklyTimer();

    // A copy of the registered template at the world position and rotation (degrees) under parent (null:
    // the scene's root); null, with an error logged, for an unknown template.
    engine::Object* CreateGO(std::string_view templatePath, engine::Vector3 position,
                             engine::Vector3 rotation, engine::Object* parent);
    engine::Object* CreateGO(std::string_view templatePath, engine::Object* parent);
    void DestroyGO(engine::Object* object);

    std::optional<AssetsManager::Sprite> GetSprite(std::string_view spriteName) const {
        return assetsManager.GetGameSprite(spriteName);
    }
    // The picture of an icon, or of a game sprite, of the running game manager; "" without one of
    // that name or without a game manager.
    static AssetsManager::Sprite IconSprite(std::string_view name);
    static AssetsManager::Sprite GameSprite(std::string_view name);
    // The icon of that name, else the game sprite ("" for neither).
    static AssetsManager::Sprite IconOrGameSprite(std::string_view name);
    void SetWalletImages(std::vector<protocol::Icon> images) {
        assetsManager.SetWalletImages(std::move(images));
    }
    const std::vector<protocol::Icon>& GetWalletImages() const { return assetsManager.GetWalletImages(); }
    void FillCampaign(std::vector<CampaignChapter> chapters) {
        playFabData.campaignChapters = std::move(chapters);
    }
    const std::vector<CampaignChapter>& GetCampaignChapters() const { return playFabData.campaignChapters; }
    std::optional<CampaignChapter> GetCampaignChapter(const std::string& chapterName) const {
        return playFabData.GetCampaignChapter(chapterName);
    }
    void FillVips(std::vector<protocol::VIP> vips) { playFabData.vips = std::move(vips); }
    const std::vector<protocol::VIP>& GetVipLevels() const { return playFabData.vips; }
    void SetThemes(Theme value) { theme = std::move(value); }
    // None until the title data brought one.
    const std::optional<Theme>& GetThemes() const { return theme; }
    const std::vector<VirtualCurrency>& VirtualCurrencies() const { return virtualCurrencies; }

    // The span of the last clock tick.
    TimeSpan GetResetTimer() const { return resetTimer; }
    // The last replies of the daily and the weekly timer scripts.
    const protocol::TimerResultBody& GetResultBody() const { return resultBody; }
    const protocol::TimerBodyResult& GetTimerBodyResult() const { return timerBodyResult; }
    bool DailyPollRunning() const { return dailyPoll.IsRunning(); }
    bool WeeklyPollRunning() const { return weeklyPoll.IsRunning(); }

    // From time to the next UTC midnight after it (a whole day at midnight itself).
    static TimeSpan UntilNextUtcMidnight(engine::UtcTime time);

    // The service as the first scene holds it, with the currency names.
    static GameManager& Build(engine::Scene& scene);

private:
    using ScriptReply = std::function<void(const platform::backend::ExecuteCloudScriptResult&)>;

    engine::Routine ServerClock();
    engine::Routine PlayTimeReport();
    engine::Routine DailyPoll();
    engine::Routine WeeklyPoll();
    // Whether a poll should ask: see the class comment. which names the timer in the log.
    bool ResetDue(const char* which, const std::string& nextReset, bool alreadyDue) const;

    void OnApplicationFocus(bool focused);
    void OnApplicationPause(bool paused);

    // A legacy script on the live revision, recorded in the player's event stream, as the timers call
    // them. Script errors and transport failures are logged; onReply gets every reply that arrived.
    void ExecuteTimerScript(const std::string& functionName, std::optional<engine::Json> param,
                            ScriptReply onReply);
    // Runs then() once the access check passed.
    static void WithValidAccess(std::function<void()> then);

    std::optional<Theme> theme;
    PlayFabData playFabData;
    TimeSpan resetTimer{};
    engine::Event<TimeSpan> OnServerTimerUpdate;
    engine::Event<> onEscapeButtonClicked;
    engine::RoutineHandle playTimeTracker;
    engine::RoutineHandle dailyPoll;
    engine::RoutineHandle weeklyPoll;
    protocol::TimerResultBody resultBody;
    protocol::TimerBodyResult timerBodyResult;
    engine::EventToken focusToken;
    engine::EventToken pauseToken;
};

} // namespace game
