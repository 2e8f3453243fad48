#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Scene;
class Text;
} // namespace engine

namespace platform::docdb {
struct QuerySnapshot;
}

namespace game {

// The picture of one boss, by the id of its "BossStatus" document.
struct BossImages {
    std::string bossName;
    std::string bossImage;
};

// The world boss's panel (the added scene "BossPanel", opened by the town's boss building): the living
// boss's picture and health from the shared "BossStatus" documents, the player's rank and damage on the
// board "BossDamageLevel", the countdown to the next spawn on the server clock, and the start of a boss
// battle for one key. Listens to currency and boss changes from creation to destruction.
class BossPanel : public engine::Behaviour {
public:
    using TimeSpan = engine::SystemClock::duration;

    static constexpr const char* kSceneName = "BossPanel";
    static constexpr const char* kDamageStatistic = "BossDamageLevel";
    static constexpr const char* kNoKeys = "You don't have enough keys";
    static constexpr const char* kBoardFailed = "Connection timeout";
    static constexpr const char* kTimerFormat = "<color=red> {0}: </color> {1}D :{2}H : {3}M :{4}S";

    engine::Handle<engine::Image> bossImage;
    std::vector<BossImages> bossImages;
    engine::Handle<engine::Text> bossTimer;
    engine::Handle<engine::Text> bossHealth;
    engine::Handle<engine::Image> bossHealthImage;
    engine::Handle<engine::Button> startButton;
    engine::Handle<engine::Text> damageDone;
    engine::Handle<engine::Text> ranking;
    TimeSpan firstRemainTime{};
    TimeSpan secondRemainTime{};
    engine::UtcTime serverTime{};
    engine::UtcTime firstSpawn{};
    engine::UtcTime secondSpawn{};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The town's boss button: the sound, the campaign's word and the panel.
    static void OpenBossPanel();
    void StartGame();
    void OnInventoryUpdate();
    void AddListnerToOnBossUpdate(const platform::docdb::QuerySnapshot& snapshot);
    void SetNextSpawn();
    void ClosePanel();

    // The countdown's text for a span (days, hours, minutes, seconds).
    static std::string TimerText(TimeSpan shown);

    static void Build(engine::Scene& scene);

private:
    // Shows every alive document of the snapshot; whether one was alive.
    bool ShowBosses(const platform::docdb::QuerySnapshot& snapshot);
    void ReadRank();
    engine::Routine UpdateTimer();

    engine::EventToken currencyToken_{};
    engine::EventToken bossToken_{};
    bool listeningToBoss_ = false;
};

} // namespace game
