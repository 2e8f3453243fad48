/*
 * Runs the daily login gift from the question whether one is due to the mark on the received day.
 * Start and later Update call GetReward, whose reply reaches OnDue and shows the receive button
 * and, once no tutorial is running, the prize panel. Claiming goes through ChooseLoginGift and
 * TryToGetReward to OnCheckedIn, which moves the counter on and saves it. That counter, the number
 * of gifts received, picks the gift and the days to mark, and resultBody holds the latest timer
 * reply. Replies come back through callbacks that check a handle before touching the object.
 */
#include "missions/ProgressiveRewards.h"

#include "backend/PlayfabManager.h"
#include "core/SoundManager.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/UiBuild.h"
#include "missions/DailyMissionMaster.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/backend/BackendClient.h"
#include "protocol/LoginGifts.h"
#include "world/TutorialsManager.h"

#include <string>

namespace game {

namespace {

using engine::Log;

// The received look of a day button's picture, as the strip's artwork expects it.
constexpr engine::Color kReceivedColour{255, 255, 255, 100};
constexpr std::int32_t kGuildCards = 5;

// Gives none for a reply that is not readable, after logging it under the function's name; the
// callers then leave resultBody as it was.
std::optional<protocol::TimerResultBody> ReadTimerReply(const char* functionName, const engine::Json& value) {
    auto body = engine::ReadRecord<protocol::TimerResultBody>(PlayfabManager::ValueText(value));
    if (!body) {
        Log::Failure("{} answered a reply that could not be read: {}", functionName, body.error());
        return std::nullopt;
    }
    return std::move(body).value();
}

// Needs no ProgressiveRewards, so the loading display also goes when the gift object was destroyed
// during the request.
void HideLoading() {
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->DisplayLoading(false);
}

} // namespace

// Looks at the whole hierarchy, so a panel switched on under a hidden parent counts as not shown;
// so does a missing instance or panel.
bool ProgressiveRewards::PrizePanelShown() {
    const ProgressiveRewards* gifts = instance();
    const engine::Object* panel = gifts ? gifts->prizePanel.Get() : nullptr;
    return panel && panel->activeInHierarchy();
}

void ProgressiveRewards::Awake() {
    if (ClaimInstance(engine::InstancePolicy::KeepFirst, false))
        UpdateDailyRewardNotificator.Add([](bool) {});
}

void ProgressiveRewards::Start() {
    gameObject().SetActive(true);
    // Must be read before the next two calls: OnDue compares this counter with the last gift, and
    // ActivateBorders marks that many days. Without a saved value it is 0 and no day is marked.
    _progressiveDayTracker = engine::Engine::Current().prefs().GetInt(kTrackerPref, 0);
    GetReward();
    ActivateBorders();
    timerBody = {};
}

void ProgressiveRewards::OnDestroy() {
    ReleaseInstance();
}

void ProgressiveRewards::Update() {
    // The backend writes the due time in UTC; it is read so and set against UTC now.
    const auto next = engine::FromInvariantText(resultBody.nextTimeReward);
    // Until a reply brings a readable time there is nothing to count down to; toldNoData_ keeps
    // this from being logged in each frame.
    if (!next) {
        if (!toldNoData_)
            Log::Message("We didn't build up the data yet");
        toldNoData_ = true;
    } else {
        // Zero or less means the time has come: 30 seconds before it nothing is asked, at the
        // exact time the backend is. It is not asked while a gift is already known to be due,
        // while a question is open, or before the pause since the last one has passed.
        timeToReward = *next - engine::Engine::Current().clock().system().UtcNow();
        if (timeToReward <= engine::SystemClock::duration::zero() && !resultBody.reward &&
            !checkingForReward && currentTimeForNextCheck <= 0) {
            currentTimeForNextCheck = timeForNextCheck;
            GetReward();
        }
    }
    // Runs down in each frame and may fall far below zero, which the test for <= 0 allows. With
    // timeForNextCheck at 10, the next question can follow 10 seconds after the last at the
    // earliest.
    currentTimeForNextCheck -= engine::Engine::Current().clock().deltaTime();
}

void ProgressiveRewards::GetReward() {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    // Keeps Update from asking again while the reply is awaited; OnDue takes it back.
    checkingForReward = true;
    // The callbacks can run after this object is gone, so they capture a handle and look it up
    // anew instead of using this.
    const engine::Handle<ProgressiveRewards> self(this);
    manager->IsValidAccess([self] {
        PlayfabManager* access = PlayfabManager::Instance();
        if (!access || !self.Get())
            return;
        access->ExecuteCloudScript(
            "IsRewardable", PlayfabManager::Argument(protocol::TimerBody{kTimerName, 0, 0, 0, 0}),
            [self](const engine::Json& value) {
                ProgressiveRewards* gifts = self.Get();
                if (!gifts)
                    return;
                if (auto reply = ReadTimerReply("IsRewardable", value))
                    gifts->OnDue(*reply);
            },
            [] { Log::Error("The day's gift could not be asked for"); },
            [] { PlayfabManager::ShowPopup(kDeviceTimeError); });
    });
}

// Stores the reply first, so whatever the notificator and the missions' reset call from here
// already finds it. The button needs three things: a gift that is due, a counter not beyond
// kLastGiftCounter, and finished tutorials.
void ProgressiveRewards::OnDue(const protocol::TimerResultBody& reply) {
    resultBody = reply;
    if (reply.reward && _progressiveDayTracker <= kLastGiftCounter && TutorialsManager::TutorialsOver()) {
        engine::Show(receiveButton, true);
        // A second reply can arrive while the first wait is still running; stopping that one
        // leaves a single routine to open the panel.
        StopRoutine(prizeWait_);
        prizeWait_ = StartRoutine(ShowPrizePanelAfterTutorials());
    } else {
        engine::Show(receiveButton, false);
    }
    UpdateDailyRewardNotificator.Raise(reply.reward);
    if (DailyMissionMaster* missions = DailyMissionMaster::instance())
        missions->ResetMissions();
    checkingForReward = false;
}

// Waits as long as a tutorial is in progress; without a TutorialsManager it goes on at once. The
// receive button serves as the sign that the gift is still open, because OnCheckedIn hides it.
engine::Routine ProgressiveRewards::ShowPrizePanelAfterTutorials() {
    co_await engine::WaitWhile{[] {
        const TutorialsManager* tutorials = TutorialsManager::Instance();
        return tutorials && tutorials->TutorialInProgress();
    }};
    // Received meanwhile: nothing is due any more.
    if (engine::Object* button = receiveButton.Get(); button && button->activeSelf())
        engine::Show(prizePanel, true);
}

// The notificator is switched off whatever becomes of the claim.
void ProgressiveRewards::DailyLogin() {
    ChooseLoginGift();
    UpdateDailyRewardNotificator.Raise(false);
}

// Uses the counter before it moves on: with two gifts received it is 2 and stands for the third
// gift. A currency gift's name is kept in rewardCurrency for the effect that OnCheckedIn shows.
void ProgressiveRewards::ChooseLoginGift() {
    SoundManager::PlayEffect("Buy");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    manager->DisplayLoading(true);
    if (const auto currency = protocol::LoginGiftCurrency(_progressiveDayTracker))
        rewardCurrency = std::string(*currency);
    else if (protocol::LoginGiftIsItem(_progressiveDayTracker))
        manager->UpdatePlayerInventory({}, {}, true);
    TryToGetReward();
}

// Makes two requests without waiting for the first one's reply. "Reward24UpdateTimer" only renews
// resultBody, from which Update takes the next due time; "CheckIn" alone decides whether the gift
// counts as received.
void ProgressiveRewards::TryToGetReward() {
    SoundManager::PlayEffect("Buy");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    manager->DisplayLoading(true);
    // The counter moves on only with a granted check-in, so a refused one leaves the strip as it was.
    const std::int32_t counter = _progressiveDayTracker + 1;
    const engine::Handle<ProgressiveRewards> self(this);
    manager->ExecuteCloudScript(
        "Reward24UpdateTimer", PlayfabManager::Argument(protocol::TimerBody{kTimerName, 1, 0, 0, 0}),
        [self](const engine::Json& value) {
            ProgressiveRewards* gifts = self.Get();
            if (auto reply = ReadTimerReply("Reward24UpdateTimer", value); reply && gifts)
                gifts->resultBody = *reply;
        },
        [] { Log::Error("The day's gift timer could not be moved on"); },
        [] { PlayfabManager::ShowPopup(PlayfabManager::kErrorHappened); });
    // Each of the three outcomes hides the loading display, and the reply does so before it is
    // read, so a refusal does not leave it standing.
    manager->ExecuteCloudScript(
        "CheckIn", std::nullopt,
        [self, counter](const engine::Json& value) {
            HideLoading();
            if (!PlayfabManager::ReadResponse(value))
                return; // the refusal is in the pop-up
            if (ProgressiveRewards* gifts = self.Get())
                gifts->OnCheckedIn(counter, PlayfabManager::ValueText(value));
        },
        [] {
            Log::Error("The day's check-in failed");
            HideLoading();
        },
        [] {
            PlayfabManager::ShowPopup(PlayfabManager::kErrorHappened);
            HideLoading();
        });
}

// counter is the new number of gifts, so the day to mark is one less: the first check-in brings 1
// and marks button 0. Saving it lets the next Start mark the same days. Hiding the button also
// stops a waiting ShowPrizePanelAfterTutorials from opening the panel.
void ProgressiveRewards::OnCheckedIn(std::int32_t counter, const std::string& replyText) {
    _progressiveDayTracker = counter;
    MarkDay(static_cast<std::size_t>(counter - 1));
    engine::Prefs& prefs = engine::Engine::Current().prefs();
    prefs.SetInt(kTrackerPref, counter);
    SoundManager::PlayEffect("Click");
    engine::Show(receiveButton, false);
    engine::Show(prizePanel, false);
    Log::Message("Executed:{}", replyText);
    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
        effects->ShowRewardEffect(rewardCurrency);
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->UpdatePlayerInventory({}, {}, true);
}

// index counts from 0, the logged day from 1. A day whose button is gone, or has too few children
// to reach kSecondReceivedChild, is left as it is without a log entry.
void ProgressiveRewards::MarkDay(std::size_t index) {
    if (index >= _rewardButtons.size()) {
        Log::Error("The gift strip has no day {} to mark", index + 1);
        return;
    }
    engine::Object* day = _rewardButtons[index].Get();
    if (!day || day->childCount() <= kSecondReceivedChild)
        return;
    day->child(kReceivedChild).SetActive(true);
    day->child(kSecondReceivedChild).SetActive(true);
    if (auto* picture = day->child(kPictureChild).GetComponent<engine::Image>())
        picture->color = kReceivedColour;
}

// A negative counter marks nothing. One beyond the strip is logged once and cut to the strip's
// length, so MarkDay does not log each surplus day: 9 on a strip of 7 marks buttons 0 to 6.
void ProgressiveRewards::ActivateBorders() {
    const std::size_t marked =
        _progressiveDayTracker > 0 ? static_cast<std::size_t>(_progressiveDayTracker) : 0;
    if (marked > _rewardButtons.size())
        Log::Error("The counter {} lies beyond the gift strip's {} days", marked, _rewardButtons.size());
    for (std::size_t i = 0; i < marked && i < _rewardButtons.size(); ++i)
        MarkDay(i);
}

// Leaves the receive button and the counter alone, so closing the panel does not give up the gift.
void ProgressiveRewards::ClosePrizePanel() {
    SoundManager::PlayEffect("Click");
    engine::Show(prizePanel, false);
}

// Sets "GuildCard1" to "GuildCard5" to "false" in the player's backend data in one update. The
// local prefs of the same names are deleted only once that has succeeded, so after a failure they
// are still there. The callbacks use nothing of this object and may outlive it.
void ProgressiveRewards::UnlockGuildQuestCards() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    std::vector<std::pair<std::string, std::string>> cards;
    for (std::int32_t i = 1; i <= kGuildCards; ++i)
        cards.emplace_back("GuildCard" + std::to_string(i), "false");
    backend->UpdateUserData(
        cards,
        [] {
            engine::Prefs& prefs = engine::Engine::Current().prefs();
            for (std::int32_t i = 1; i <= kGuildCards; ++i)
                prefs.DeleteKey("GuildCard" + std::to_string(i));
        },
        [](const platform::backend::BackendError&) {
            PlayfabManager::ShowPopup("Can not Claim your reward. Please try again later.");
        });
}

} // namespace game
