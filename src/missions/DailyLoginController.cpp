/*
 * Keeps the login screen in step with the stored record. UpdateDailyLogin reads it, and Rebuild
 * corrects it for resets that have passed, joins it with the rewards from the title data, fills
 * the view and restarts both countdowns. A countdown that reaches its reset and a claim that
 * succeeds both put a temporary record in place and go back to UpdateDailyLogin, so there is one
 * path for refreshing the screen. The corrected record lives only in dailyLoginData; nothing here
 * writes it back to the backend.
 */
#include "missions/DailyLoginController.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"
#include "protocol/ResetTimes.h"

#include <fmt/format.h>

#include <chrono>

namespace game {

namespace {

using engine::Log;

engine::UtcTime UtcNow() {
    return engine::Engine::Current().clock().system().UtcNow();
}

std::string Tomorrow() {
    return engine::ToInvariantText(protocol::NextUtcMidnight(UtcNow()));
}

// A time that does not read counts as passed.
engine::UtcTime TimeOf(const std::string& text) {
    return engine::FromInvariantText(text).value_or(engine::UtcTime{});
}

// "{0}H:{1}M": the hours and minutes components of the time left (days are not shown).
std::string HoursAndMinutes(engine::SystemClock::duration left) {
    // The cast drops the seconds, so the last minute reads "0H:0M". With 1 day, 5 hours and 30
    // minutes left there are 1770 minutes: 1770 / 60 is 29, 29 % 24 is 5 and 1770 % 60 is 30,
    // giving "5H:30M". Numbers are not padded.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(left).count();
    return fmt::format("{0}H:{1}M", (minutes / 60) % 24, minutes % 60);
}

} // namespace

void DailyLoginItemView::Setup(const ItemInformation& itemInformation, bool isCollected) const {
    engine::Write(amountText, fmt::format("x{0}", itemInformation.amount));
    engine::Picture(itemImage, GameManager::IconOrGameSprite(itemInformation.itemId));
    engine::Show(collectedMark, isCollected);
}

void DailyLoginView::Setup(const std::vector<ItemInformation>& itemInformations,
                           const DailyLogin& dailyLogin) const {
    // Stops at the shorter of the two lists: rewards beyond the cells are dropped, and cells
    // beyond the rewards keep what they showed before.
    for (std::size_t i = 0; i < itemInformations.size() && i < dailyLoginItemViews.size(); ++i)
        dailyLoginItemViews[i].Setup(itemInformations[i],
                                     dailyLogin.collectedPoints >= static_cast<std::int32_t>(i));
    engine::Show(claimButton, dailyLogin.canCollect);
}

void DailyLoginController::Start() {
    UpdateDailyLogin();
}

void DailyLoginController::UpdateDailyLogin() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<DailyLoginController> self(this);
    backend->GetUserReadOnlyData(
        {DailyLogin::kKey},
        [self](const platform::backend::UserData& data) {
            // A player without a stored record arrives in Rebuild as null, which is not an error
            // there.
            if (DailyLoginController* screen = self.Get())
                screen->Rebuild(platform::backend::FindValue(data, DailyLogin::kKey));
        },
        [](const platform::backend::BackendError& error) {
            Log::Warning("The daily login record could not be read: {}", error.message);
        });
}

void DailyLoginController::Rebuild(const std::string* stored) {
    // Both resets and the weekday are tested against this one reading, so midnight cannot fall
    // between the tests.
    const engine::UtcTime now = UtcNow();
    // The starting point for a missing or unreadable record. Its weekly reset is set to now, so
    // the weekly test below finds it passed and gives it the coming Monday; the claim is open.
    DailyLogin record{Tomorrow(), engine::ToInvariantText(now), 0, true};
    if (stored) {
        if (auto read = engine::ReadRecord<DailyLogin>(*stored))
            record = std::move(read).value();
        else
            Log::Error("The daily login record does not read: {}", read.error());
    }
    // A reset stored for Tuesday 00:00 and read on Tuesday at 09:00 has passed: it moves to
    // Wednesday 00:00 and the claim opens.
    if (TimeOf(record.resetTime) <= now) {
        record.resetTime = Tomorrow();
        record.canCollect = true;
    }
    // The next Monday is counted from now and not from the old reset, so a player who was away for
    // several weeks gets a single reset to a time still ahead.
    if (TimeOf(record.weeklyResetTime) <= now) {
        record.collectedPoints = 0;
        record.weeklyResetTime = engine::ToInvariantText(protocol::NextUtcMonday(now));
    }
    const std::chrono::weekday today{std::chrono::floor<std::chrono::days>(now)};
    // Has to follow the daily reset, which may just have opened the claim: on a UTC Sunday with 5
    // points it is closed again. At 7 points canCollect stays as it was.
    if (today == std::chrono::Sunday && record.collectedPoints != static_cast<std::int32_t>(kDays))
        record.canCollect = false;

    // Stays empty when the title data is missing, empty or unreadable. The view then fills no
    // cells, but the claim button and the timers still work from the record.
    std::vector<ItemInformation> rewards;
    const auto& titleData = LoginManager::titleData();
    if (const auto found = titleData.find(kRewardsKey); found != titleData.end() && !found->second.empty()) {
        if (auto read = engine::JsonHelper::FromJson<ItemInformation>(found->second))
            rewards = std::move(read).value();
        else
            Log::Error("The title data \"{}\" does not read: {}", kRewardsKey, read.error());
    }
    dailyLoginData = DailyLoginData{std::move(record), std::move(rewards)};
    dailyLoginView.Setup(dailyLoginData.itemInformations, dailyLoginData.dailyLogin);
    // The countdowns wait a second before their first write, so the texts are written once here to
    // avoid showing stale values.
    TickDaily();
    TickWeekly();
    // The old pair has to stop first; otherwise each rebuild would add another pair that writes
    // the same texts and asks for its own read at the reset.
    StopRoutine(daily_);
    StopRoutine(weekly_);
    daily_ = StartRoutine(DailyCountdown());
    weekly_ = StartRoutine(WeeklyCountdown());
}

void DailyLoginController::TickDaily() {
    engine::Write(dailyLoginView.timer,
                  HoursAndMinutes(TimeOf(dailyLoginData.dailyLogin.resetTime) - UtcNow()));
}

void DailyLoginController::TickWeekly() {
    engine::Write(dailyLoginView.weeklyTimer,
                  HoursAndMinutes(TimeOf(dailyLoginData.dailyLogin.weeklyResetTime) - UtcNow()));
}

engine::Routine DailyLoginController::DailyCountdown() {
    while (true) {
        co_await engine::WaitForSecondsRealtime{1};
        co_await engine::EndOfFrame{};
        TickDaily();
        // Compares with the clock on each pass instead of counting seconds down, so late or
        // skipped ticks do not shift the reset.
        if (TimeOf(dailyLoginData.dailyLogin.resetTime) <= UtcNow()) {
            dailyLoginData.dailyLogin = DailyLogin{Tomorrow(), "", 0, false};
            UpdateDailyLogin();
            // This countdown ends here; the Rebuild that follows a successful read starts a new
            // one.
            co_return;
        }
    }
}

engine::Routine DailyLoginController::WeeklyCountdown() {
    while (true) {
        co_await engine::WaitForSecondsRealtime{1};
        co_await engine::EndOfFrame{};
        TickWeekly();
        if (TimeOf(dailyLoginData.dailyLogin.weeklyResetTime) <= UtcNow()) {
            dailyLoginData.dailyLogin =
                DailyLogin{"", engine::ToInvariantText(protocol::NextUtcMonday(UtcNow())), 0, false};
            UpdateDailyLogin();
            co_return;
        }
    }
}

void DailyLoginController::OpenPanel() {
    SoundManager::PlayEffect("Popup");
    engine::Show(dailyLoginView.panel, true);
}

void DailyLoginController::ClosePanel() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void DailyLoginController::Claim() {
    // Plays before the backend has answered, so it is heard for a refused claim too.
    SoundManager::PlayEffect("ChestOpen");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<DailyLoginController> self(this);
    manager->ExecuteCloudFunction(kClaimDailyLogin, std::nullopt, [self](const engine::Json& value) {
        const auto reply = PlayfabManager::ReadResponse(value);
        if (!reply)
            return; // the refusal is in the pop-up
        DailyLoginController* screen = self.Get();
        if (!screen)
            return;
        // The result is read only to check its form. A reply that does not read as a reward is
        // logged and the claim still counts, because the backend has already accepted it.
        if (!engine::ReadRecord<ItemInformation>(reply->result))
            Log::Warning("{} granted what is not a day's reward: {}", kClaimDailyLogin, reply->result);
        engine::Show(screen->dailyLoginView.rewardPanel, true);
        // Claimed: the button goes at once, and the cells follow the record the backend wrote.
        screen->dailyLoginData.dailyLogin = DailyLogin{Tomorrow(), "", 0, false};
        engine::Show(screen->dailyLoginView.claimButton, false);
        screen->UpdateDailyLogin();
        if (PlayfabManager* refresh = PlayfabManager::Instance())
            refresh->UpdatePlayerInventory();
    });
}

void DailyLoginController::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::Object& panel = engine::MakePanel(root, "Panel");
    auto& screen = root.AddComponent<DailyLoginController>();
    DailyLoginView& view = screen.dailyLoginView;
    view.panel = &panel;
    engine::MakeText(panel, "Title", "Daily login");
    engine::Object& days = panel.AddChild("Days");
    for (std::size_t i = 0; i < kDays; ++i) {
        engine::Object& day = days.AddChild(fmt::format("Day{}", i + 1));
        DailyLoginItemView cell;
        cell.itemImage = &engine::MakeImage(day, "Image", "");
        cell.itemImage.Get()->described = true;
        cell.amountText = &engine::MakeText(day, "Amount", "");
        engine::Object& mark = day.AddChild("Collected");
        engine::MakeText(mark, "Label", "Collected");
        mark.SetActive(false);
        cell.collectedMark = &mark;
        // The order of these pushes matters: Setup pairs reward i with cell i, so index 0 is
        // "Day1" and index 6 is "Day7".
        view.dailyLoginItemViews.push_back(cell);
    }
    engine::MakeText(panel, "TimerLabel", "Next reward in");
    view.timer = &engine::MakeText(panel, "Timer", "");
    engine::MakeText(panel, "WeeklyTimerLabel", "The week starts again in");
    view.weeklyTimer = &engine::MakeText(panel, "WeeklyTimer", "");
    view.claimButton = &engine::MakeButton(panel, "ClaimButton", "Claim");
    view.claimButton.Get()->onClick.AddPersistentListener(
        engine::Wire(&screen, &DailyLoginController::Claim));
    // Stays hidden until a rebuilt record says the claim is open, so nothing can be claimed before
    // the first read.
    view.claimButton.Get()->gameObject().SetActive(false);
    engine::Object& reward = panel.AddChild("RewardPanel");
    engine::MakeText(reward, "Label", "Reward collected!");
    reward.SetActive(false);
    view.rewardPanel = &reward;
    engine::MakeButton(panel, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&screen, &DailyLoginController::ClosePanel));
}

} // namespace game
