#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/RewardedAdsHandler.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/DailyMissionMaster.h"
#include "missions/QuestManager.h"
#include "world/CampaignManager.h"

#include <fmt/format.h>

#include <chrono>

namespace game {

namespace {

using engine::Json;
using engine::Log;

constexpr const char* kAdvertFailed = "Failed to load the ads, please try again";
// The shortest real time between two questions about the same running quest.
constexpr double kCheckGapSeconds = 1;

bool ReadableQuest(const Json& quest) {
    return quest.is_object() && quest.value("name", Json()).is_string() &&
           quest.value("duration", Json()).is_number_integer() &&
           quest.value("completed", Json()).is_boolean() && quest.value("reward", Json()).is_object();
}

engine::UtcTime ServerNow() {
    if (const GameManager* manager = GameManager::Instance())
        return manager->serverTime;
    return engine::Engine::Current().clock().system().UtcNow();
}

double RealNow() {
    return engine::Engine::Current().clock().realtimeSinceStartup();
}

void SetInteractable(const engine::Handle<engine::Button>& button, bool interactable) {
    if (engine::Button* found = button.Get())
        found->interactable = interactable;
}

// Hours, minutes and seconds components of the time left, without leading zeros: "0:1:30".
std::string TimeLeftText(engine::SystemClock::duration left) {
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(left).count();
    return fmt::format("{}:{}:{}", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
}

} // namespace

std::string QuestManager::DurationText(std::int64_t minutes) {
    const std::string label = engine::Engine::Current().localization().Translate("Duration");
    return fmt::format("{0}\n{1}H :{2}M", label, (minutes / 60) % 24, minutes % 60);
}

void QuestManager::ShowQuestCard(TownQuestCard& card, const Json& quest) {
    if (!ReadableQuest(quest)) {
        Log::Error("A town quest does not read: {}", engine::DumpJson(quest));
        engine::Show(card.card, false);
        return;
    }
    engine::Show(card.card, !quest["completed"].get<bool>());
    engine::Write(card.title,
                  engine::Engine::Current().localization().Translate(quest["name"].get<std::string>()));
    engine::Write(card.durationText, DurationText(quest["duration"].get<std::int64_t>()));
    SetInteractable(card.startButton, false);
    engine::Show(card.timer, false);
}

void QuestManager::BuildTownQuests(const Json& quests) {
    townQuests.clear();
    engine::DestroyChildren(townQuestsParent);
    engine::Object* parent = townQuestsParent.Get();
    if (!parent)
        return;
    if (!quests.is_array()) {
        Log::Error("The town quests are not a list: {}", engine::DumpJson(quests));
        return;
    }
    const engine::Localization& terms = engine::Engine::Current().localization();
    const engine::Handle<QuestManager> self(this);
    for (std::size_t i = 0; i < quests.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        engine::Object& object = parent->AddChild("TownQuest" + std::to_string(i));
        TownQuestCard card;
        card.card = &object;
        engine::Object& slot = object.AddChild("Reward");
        card.rewardIcon = &engine::MakeImage(slot, "Icon", "");
        card.rewardIcon.Get()->described = true;
        card.rewardAmount = &engine::MakeText(slot, "Amount", "");
        card.title = &engine::MakeText(object, "Title", "");
        engine::Button& start = engine::MakeButton(object, "StartButton", "");
        card.startButton = &start;
        card.durationText = &engine::MakeText(start.gameObject(), "Duration", "");
        start.onClick.AddPersistentListener([self, index] {
            if (QuestManager* screen = self.Get())
                screen->StartTownQuest(index);
        });
        engine::Object& timer = object.AddChild("Timer");
        card.timer = &timer;
        card.timerText = &engine::MakeText(timer, "TimeLeft", "");
        engine::Button& claim = engine::MakeButton(object, "ClaimButton", terms.Translate("Claim"));
        claim.gameObject().SetActive(false);
        claim.onClick.AddPersistentListener([self, index] {
            if (QuestManager* screen = self.Get())
                screen->ClaimTownQuest(index);
        });
        card.claimButton = &claim;
        ShowQuestCard(card, quests[i]);
        townQuestNotification = false;
        UpdateNotification();
        if (ReadableQuest(quests[i]))
            for (const auto& [code, amount] : quests[i]["reward"].items()) {
                engine::Picture(card.rewardIcon, GameManager::IconOrGameSprite(code));
                engine::Write(card.rewardAmount,
                              amount.is_string() ? amount.get<std::string>() : amount.dump());
            }
        townQuests.push_back(card);
    }
    CheckIfClaimable();
}

void QuestManager::CheckIfClaimable() {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    lastCheck_ = RealNow();
    const engine::Handle<QuestManager> self(this);
    manager->TownQuestIsClaimable([self](const protocol::TownQuestResult& state) {
        QuestManager* screen = self.Get();
        if (!screen)
            return;
        screen->townQuestResult = state;
        if (state.activeQuest != -1 && !state.reward) {
            screen->StartCountdown();
        } else if (state.activeQuest != -1) {
            if (state.activeQuest < 0 ||
                static_cast<std::size_t>(state.activeQuest) >= screen->townQuests.size()) {
                Log::Error("The running town quest {} has no card", state.activeQuest);
                return;
            }
            TownQuestCard& card = screen->townQuests[static_cast<std::size_t>(state.activeQuest)];
            engine::Show(card.claimButton, true);
            engine::Show(card.timer, false);
            screen->townQuestNotification = true;
            screen->UpdateNotification();
            engine::Show(screen->townNotification, true);
            engine::Show(screen->skipButton, false);
        } else {
            for (TownQuestCard& card : screen->townQuests) {
                SetInteractable(card.startButton, true);
                engine::Show(card.timer, false);
            }
        }
    });
}

void QuestManager::StartCountdown() {
    StopRoutine(countdown_);
    countdown_ = StartRoutine(TownQuestCountdown());
}

engine::Routine QuestManager::TownQuestCountdown() {
    const auto timeLeft = [this] {
        const auto end = engine::FromInvariantText(townQuestResult.endTimeReward);
        return end ? *end - ServerNow() : engine::SystemClock::duration::zero();
    };
    timeToReward = timeLeft();
    while (true) {
        if (timeToReward <= std::chrono::milliseconds{0} || townQuestResult.reward) {
            // A quest due by the clock that the backend has not yet agreed to is asked about again, but
            // not back to back.
            if (lastCheck_ && RealNow() - *lastCheck_ < kCheckGapSeconds)
                co_await engine::WaitForSecondsRealtime{kCheckGapSeconds - (RealNow() - *lastCheck_)};
            CheckIfClaimable();
            co_return;
        }
        co_await engine::WaitForSecondsRealtime{1};
        co_await engine::EndOfFrame{};
        engine::Show(skipButton, !townQuestResult.watchAd);
        timeToReward = timeLeft();
        const auto active = townQuestResult.activeQuest;
        if (active >= 0 && static_cast<std::size_t>(active) < townQuests.size()) {
            TownQuestCard& card = townQuests[static_cast<std::size_t>(active)];
            engine::Show(card.timer, true);
            engine::Write(card.timerText, TimeLeftText(timeToReward));
        }
    }
}

void QuestManager::StartTownQuest(std::int32_t questIndex) {
    SoundManager::PlayEffect("Click");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<QuestManager> self(this);
    manager->StartTownQuest(questIndex, [self](const protocol::TownQuestResult& state) {
        QuestManager* screen = self.Get();
        if (!screen)
            return;
        const std::string message = screen->townQuestResult.errorMessage;
        screen->townQuestResult = state;
        screen->townQuestResult.errorMessage = message;
        screen->StartCountdown();
        for (TownQuestCard& card : screen->townQuests) {
            screen->townQuestNotification = false;
            SetInteractable(card.startButton, false);
            engine::Show(card.timer, false);
        }
        screen->UpdateNotification();
        CampaignManager::RaiseTaskEnded("Quests", "Start");
    });
}

void QuestManager::ApplyClaimedList(const Json& quests) {
    if (!quests.is_array()) {
        Log::Error("The claimed town quests are not a list: {}", engine::DumpJson(quests));
        return;
    }
    if (quests.size() > townQuests.size())
        Log::Error("The claim answered {} town quests for {} cards; the others are left out", quests.size(),
                   townQuests.size());
    for (std::size_t i = 0; i < quests.size() && i < townQuests.size(); ++i) {
        ShowQuestCard(townQuests[i], quests[i]);
        engine::Show(townQuests[i].claimButton, false);
    }
    townQuestNotification = false;
    engine::Show(townNotification, false);
}

void QuestManager::ClaimTownQuest(std::int32_t questIndex) {
    SoundManager::PlayEffect("Buy");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<QuestManager> self(this);
    manager->ClaimTownQuest(questIndex, [self](const Json& quests) {
        QuestManager* screen = self.Get();
        if (!screen)
            return;
        screen->ApplyClaimedList(quests);
        screen->UpdateNotification();
        if (DailyMissionMaster* missions = DailyMissionMaster::instance())
            missions->CheckMissionPanel();
        screen->CheckIfClaimable();
    });
}

void QuestManager::WatchAndSkipTime() {
    const engine::Handle<QuestManager> self(this);
    RewardedAdsHandler::ShowAd(
        [self](const platform::ads::AdPlacement&, const platform::ads::AdInfo&) {
            if (QuestManager* screen = self.Get())
                screen->UserRewarded();
        },
        [self](const platform::ads::AdError&, const platform::ads::AdInfo&) {
            if (QuestManager* screen = self.Get())
                screen->AdFailedLoad();
        });
}

void QuestManager::AdFailedLoad() {
    PlayfabManager::ShowPopup(kAdvertFailed);
    Log::Error("Something went wrong with loading ads from the host");
}

void QuestManager::UserRewarded() {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<QuestManager> self(this);
    manager->HandlerTownQuestAD([self](const protocol::TownQuestResult& state) {
        QuestManager* screen = self.Get();
        if (!screen)
            return;
        screen->townQuestResult.endTimeReward = state.endTimeReward;
        screen->townQuestResult.activeQuest = state.activeQuest;
        screen->townQuestResult.watchAd = state.watchAd;
        screen->townQuestResult.reward = state.reward;
        screen->townQuestResult.error = state.error;
        if (state.activeQuest != -1) {
            screen->townQuestResult = state;
            engine::Show(screen->skipButton, false);
        } else {
            for (TownQuestCard& card : screen->townQuests)
                SetInteractable(card.startButton, true);
        }
    });
}

} // namespace game
