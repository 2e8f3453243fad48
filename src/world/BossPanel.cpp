/*
 * Drives the boss screen from pushed boss snapshots, currency changes and answers requested from
 * the backend. Awake subscribes, Start draws what is already cached and asks for the rank and the
 * server time, and OnDestroy ends the subscriptions. The time answer sets two spawn moments and
 * starts UpdateTimer, which counts on locally and asks for the time again when a spawn is reached.
 * The start button obeys two separate rules: a living boss makes it visible, and a held key makes
 * it clickable.
 */
#include "world/BossPanel.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/FirebaseHandler.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"
#include "platform/docdb/DocumentDatabase.h"
#include "protocol/GameServerRecords.h"
#include "protocol/ResetTimes.h"
#include "shops/ExchangeManager.h"
#include "world/BattleStart.h"
#include "world/CampaignManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace game {

namespace {

using engine::Log;

// A boss the panel can show: alive, with a whole health above 0 to divide by.
struct ShownBoss {
    std::int64_t current = 0;
    std::int64_t full = 0;
};

// A missing or non-boolean alive field counts as not alive and is passed over silently, while a
// living boss without a usable health is logged. Types are tested before values are read, so a
// malformed document is rejected rather than converted.
std::optional<ShownBoss> AliveBoss(const platform::docdb::DocumentSnapshot& document) {
    const engine::Json* alive = document.Field("aliveTest");
    if (!alive || !alive->is_boolean() || !alive->get<bool>())
        return std::nullopt;
    const engine::Json* health = document.Field("health");
    if (!health || !health->is_number_integer() || health->get<std::int64_t>() <= 0) {
        Log::Error("The boss document {} has no health above 0; it is not shown", document.id);
        return std::nullopt;
    }
    // Current health is optional: when it is missing or not an integer it reads as 0, so a boss
    // with 500 health shows "0/500" and an empty bar.
    const engine::Json* current = document.Field("currentHealth");
    ShownBoss boss;
    boss.full = health->get<std::int64_t>();
    boss.current = current && current->is_number_integer() ? current->get<std::int64_t>() : 0;
    return boss;
}

} // namespace

void BossPanel::Awake() {
    const engine::Handle<BossPanel> self(this);
    currencyToken_ = Profile::SubscribeToCurrenyUpdate([self] {
        if (BossPanel* panel = self.Get())
            panel->OnInventoryUpdate();
    });
    if (FirebaseHandler* handler = FirebaseHandler::Instance()) {
        bossToken_ =
            handler->AddListnerToOnBossUpdate([self](const platform::docdb::QuerySnapshot& snapshot) {
                if (BossPanel* panel = self.Get())
                    panel->AddListnerToOnBossUpdate(snapshot);
            });
        // Records that a listener was really added, so OnDestroy does not remove one with a token
        // that was never handed out.
        listeningToBoss_ = true;
    }
}

void BossPanel::Start() {
    // Draws the last known snapshot at once, so the panel need not wait for the next boss change.
    if (const FirebaseHandler* handler = FirebaseHandler::Instance())
        if (const auto& cached = handler->GetBossStatus())
            ShowBosses(*cached);
    OnInventoryUpdate();
    ReadRank();
    SetNextSpawn();
}

void BossPanel::OnDestroy() {
    Profile::UnsubscribeFromCurrenyUpdate(currencyToken_);
    // The handler is looked up again because it may be gone by the time the panel is destroyed.
    if (listeningToBoss_)
        if (FirebaseHandler* handler = FirebaseHandler::Instance())
            handler->RemoveListnerToOnBossUpdate(bossToken_);
    listeningToBoss_ = false;
}

void BossPanel::OpenBossPanel() {
    SoundManager::PlayEffect("Popup");
    // Raised before the loading manager is looked up, so the campaign hears of it even when the
    // panel can't be opened.
    CampaignManager::RaiseTaskEnded("Boss", "Open");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Open(kSceneName);
    else
        Log::Error("No loading service to open {}", kSceneName);
}

// Every living document writes to the same widgets, so with several alive the health of the last
// one in the snapshot stays on display. This method only turns the start button on; hiding it is
// left to the caller.
bool BossPanel::ShowBosses(const platform::docdb::QuerySnapshot& snapshot) {
    bool anyAlive = false;
    for (const auto& document : snapshot.documents) {
        const auto boss = AliveBoss(document);
        if (!boss)
            continue;
        anyAlive = true;
        engine::Write(bossHealth, fmt::format("{}/{}", boss->current, boss->full));
        engine::Show(startButton, true);
        // The division is done in double and narrowed afterwards, which keeps large health values
        // more exact. 250 of 1000 gives a fill of 0.25.
        engine::Fill(bossHealthImage, static_cast<float>(static_cast<double>(boss->current) /
                                                         static_cast<double>(boss->full)));
        const auto picture = std::find_if(bossImages.begin(), bossImages.end(), [&](const BossImages& entry) {
            return entry.bossName == document.id;
        });
        if (picture != bossImages.end())
            engine::Picture(bossImage, picture->bossImage);
        else
            Log::Warning("The boss {} has no picture; the one shown stays", document.id);
    }
    return anyAlive;
}

void BossPanel::AddListnerToOnBossUpdate(const platform::docdb::QuerySnapshot& snapshot) {
    // ShowBosses runs first, as the argument; its result then hides the button when no boss in the
    // snapshot is alive.
    engine::Show(startButton, ShowBosses(snapshot));
}

void BossPanel::ReadRank() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<BossPanel> self(this);
    // One row is requested, so the first row of the answer is the one used for the player.
    backend->GetLeaderboardAroundPlayer(
        kDamageStatistic, 1,
        [self](const std::vector<platform::backend::PlayerLeaderboardEntry>& rows) {
            BossPanel* panel = self.Get();
            if (!panel)
                return;
            // A player who never fought the boss may have no row yet: the texts stay as they are.
            if (rows.empty()) {
                Log::Message("The boss board has no row of the player yet");
                return;
            }
            // Positions count from zero, so position 0 is shown as rank 1.
            engine::Write(panel->ranking, std::to_string(rows.front().Position + 1));
            engine::Write(panel->damageDone, std::to_string(rows.front().StatValue));
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("The boss board could not be read: {}", error.message);
            PlayfabManager::ShowPopup(kBoardFailed);
        });
}

// Called by Start, and again by UpdateTimer just before it ends, so these two calls keep a single
// countdown running. If the time can't be read, no countdown is started and the timer text stays
// as it was.
void BossPanel::SetNextSpawn() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<BossPanel> self(this);
    backend->GetTime(
        [self](const engine::UtcTime& time) {
            BossPanel* panel = self.Get();
            if (!panel)
                return;
            // The clock and both spawns must be set before the routine starts, because its first
            // tick subtracts one from the other.
            panel->serverTime = time;
            // Counted from the server clock's own UTC date, so the device's zone plays no part.
            const protocol::BossSpawnTimes spawns = protocol::BossSpawnsFrom(time);
            panel->firstSpawn = spawns.tuesday;
            panel->secondSpawn = spawns.friday;
            panel->StartRoutine(panel->UpdateTimer());
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("An error happened: {}", error.message);
        });
}

std::string BossPanel::TimerText(TimeSpan shown) {
    using namespace std::chrono;
    // Fractions of a second are dropped. A span of 93784 seconds gives 1 day, 26 % 24 = 2 hours,
    // 1563 % 60 = 3 minutes and 4 seconds.
    const auto total = duration_cast<seconds>(shown).count();
    const std::string reset = engine::Engine::Current().localization().Translate("Reset");
    return fmt::format(fmt::runtime(kTimerFormat), reset, total / 86400, total / 3600 % 24, total / 60 % 60,
                       total % 60);
}

engine::Routine BossPanel::UpdateTimer() {
    // Waits before the first tick because the loop starts by adding a second, which must have
    // passed by then.
    co_await engine::WaitForSecondsRealtime{1};
    co_await engine::EndOfFrame{};
    while (true) {
        serverTime += std::chrono::seconds{1};
        firstRemainTime = firstSpawn - serverTime;
        secondRemainTime = secondSpawn - serverTime;
        const TimeSpan zero = TimeSpan::zero();
        // Picks the nearer spawn that is still ahead. With the first 6 days away and the second 2,
        // the second is shown; once the second has passed, the first is. If both have passed, the
        // first is taken, and its span of zero or less ends the loop below.
        const bool first =
            (firstRemainTime > zero && firstRemainTime < secondRemainTime) || secondRemainTime <= zero;
        const TimeSpan shown = first ? firstRemainTime : secondRemainTime;
        // Clamped so that a spawn already passed reads as zero and not as a negative time.
        engine::Write(bossTimer, TimerText(std::max(shown, zero)));
        if (shown <= zero) {
            // The new server time also corrects any drift of the local count. This routine has to
            // end here: the answer starts another, and two together would advance serverTime twice
            // a second.
            SetNextSpawn();
            co_return;
        }
        co_await engine::WaitForSecondsRealtime{1};
    }
}

void BossPanel::OnInventoryUpdate() {
    // Only clickability changes here; whether the button is visible depends on the boss snapshots.
    if (engine::Button* button = startButton.Get())
        button->interactable = Profile::GetBossKey() > 0;
}

void BossPanel::StartGame() {
    SoundManager::PlayEffect("Click");
    // The keys are checked again on the click, so the battle request does not rely on the button's
    // state being current.
    if (Profile::GetBossKey() <= 0) {
        PlayfabManager::ShowPopup(kNoKeys);
        return;
    }
    StartFirstLevelBattle(protocol::GameMode::Boss);
}

void BossPanel::ClosePanel() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void BossPanel::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "World boss");
    // The root stays inactive while the component is added and its handles are filled, and is
    // activated as the last step, so the panel is not switched on half built.
    root.SetActive(false);
    auto& panel = root.AddComponent<BossPanel>();
    // The first text must equal the boss document's id exactly, since ShowBosses compares the two
    // to find the picture.
    panel.bossImages = {{"Frost Wyrm", "FrostWyrm"}};
    panel.bossImage = &engine::MakeImage(root, "BossImage", "");
    panel.bossHealth = &engine::MakeText(root, "BossHealth", "");
    panel.bossHealthImage = &engine::MakeBar(root, "BossHealthBar", 0);
    panel.bossTimer = &engine::MakeText(root, "BossTimer", "");
    engine::MakeText(root, "RankingLabel", "Rank");
    // The dash, like the "0" for damage below, is what the player sees until the board returns a
    // row.
    panel.ranking = &engine::MakeText(root, "Ranking", "-");
    engine::MakeText(root, "DamageLabel", "Damage");
    panel.damageDone = &engine::MakeText(root, "DamageDone", "0");
    panel.startButton = &engine::MakeButton(root, "StartButton", "Start");
    panel.startButton.Get()->onClick.AddPersistentListener(engine::Wire(&panel, &BossPanel::StartGame));
    // Shown once a living boss is known.
    panel.startButton.Get()->gameObject().SetActive(false);
    engine::MakeButton(root, "GetKeysButton", "Get boss keys").onClick.AddPersistentListener([] {
        ExchangeManager::OpenAtTab(ExchangeManager::Tab::Boss);
    });
    engine::MakeButton(root, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&panel, &BossPanel::ClosePanel));
    root.SetActive(true);
}

} // namespace game
