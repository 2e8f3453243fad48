/*
 * Draws the daily, weekly and battle-pass mission lists and carries out claims and rerolls on
 * them. Start reads the reroll price, subscribes to the timer and mission events and fills the
 * lists; later mission updates return through UpdateMissionsPanel, which redraws the rows from the
 * mission store. A click carries a mission's name, not the mission itself, so a claim looks it up
 * again before acting. Claims and rerolls share one loading panel, raised with the request and
 * lowered from its callbacks. Those callbacks hold a handle to the screen and test it, because an
 * answer may arrive after the screen is gone.
 */
#include "missions/QuestManager.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/MissionsDataHandler.h"
#include "missions/QuestRowBuilder.h"
#include "missions/RewardController.h"
#include "missions/RewardsInterpreter.h"
#include "protocol/CloudBodies.h"
#include "world/CampaignManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace game {

namespace {

std::string Translate(std::string_view term) {
    return engine::Engine::Current().localization().Translate(term);
}

// The shared pop-up; logged when there is none.
void Popup(const std::string& message, std::function<void()> onOk = {}, bool withCancel = false) {
    // Without a pop-up onOk is dropped, not run, so a question that cannot be asked counts as not
    // confirmed.
    if (PopupHandler* popup = PopupHandler::Instance())
        popup->DisplayPopup(message, std::move(onOk), withCancel);
    else
        engine::Log::Error("No pop-up to show: {}", message);
}

// The completed flag stands for a reward already taken, not for a goal reached: a mission at 5/5
// is claimable until the flag is set, and no longer after that.
bool Claimable(const Mission& mission) {
    return mission.TargetComplete() && !mission.completed;
}

// The list of a type by mission name: the first mission of each name, as the store's look-up finds it.
std::unordered_map<std::string_view, std::shared_ptr<Mission>> ByName(MissionType type) {
    // The keys are views into the missions' own name strings. They stay valid because each entry
    // also holds a shared pointer to the mission that owns its string.
    std::unordered_map<std::string_view, std::shared_ptr<Mission>> byName;
    for (const auto& mission : MissionsDataHandler::GetMissions(MissionTypeName(type)))
        if (mission)
            byName.emplace(mission->name, mission);
    return byName;
}

} // namespace

// The reroll price has to be settled before the first UpdateMissionsPanel, because ShowReroll
// decides from it whether a battle-pass row offers a reroll.
void QuestManager::Start() {
    const auto& title = LoginManager::titleData();
    // A missing key leaves costOfReroll empty without a warning. A price of 0 is accepted and
    // makes rerolls free, while -5 is refused like text that is no number.
    if (const auto found = title.find(kRerollCostKey); found != title.end()) {
        const auto cost = RewardsInterpreter::WholeNumber(found->second);
        if (cost && *cost >= 0)
            costOfReroll = cost;
        else
            engine::Log::Warning("The title's {} \"{}\" is no whole number; no rerolls", kRerollCostKey,
                                 found->second);
    }
    if (GameManager* manager = GameManager::Instance())
        timerToken_ = manager->AddListenerToServerTimer(
            [self = engine::Handle<QuestManager>(this)](engine::SystemClock::duration left) {
                if (QuestManager* screen = self.Get())
                    screen->OnServerTimeUpdate(left);
            });
    // The listener is added with this object's pointer, so the token is kept for OnDestroy to take
    // it off again.
    missionToken_ = MissionsDataHandler::OnMissionUpdated().Add(this, &QuestManager::UpdateMissionsPanel);
    UpdateMissionsPanel();
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->CreateTownQuests([self = engine::Handle<QuestManager>(this)](const engine::Json& quests) {
            if (QuestManager* screen = self.Get())
                screen->BuildTownQuests(quests);
        });
}

// The timer token exists only if Start found a GameManager. The manager is looked up again here
// because it may already be gone when the screen is destroyed.
void QuestManager::OnDestroy() {
    if (missionToken_)
        MissionsDataHandler::OnMissionUpdated().Remove(*missionToken_);
    if (timerToken_)
        if (GameManager* manager = GameManager::Instance())
            manager->RemoveListenerToServerTimer(*timerToken_);
}

void QuestManager::ShowMission(const Mission& mission, MissionType listType, QuestRowView& row,
                               engine::Handle<engine::Object>& dot) {
    // A goal of 5 with a progress of 3 reads "3/5". With several goals the last one written stays,
    // and with none the text is left as it was.
    for (const auto& [key, goal] : mission.args)
        engine::Write(row.progress, fmt::format("{0}/{1}", mission.progress, goal));
    const bool claimable = Claimable(mission);
    engine::Show(row.claimButton, claimable);
    if (claimable)
        engine::Show(dot, true);
    // Rows are redrawn on each mission update, so the old listener is cleared first; otherwise one
    // click would claim once per redraw. The name, type and reward are copied into the listener,
    // which therefore does not depend on the mission object staying alive.
    if (engine::Button* claim = row.claimButton.Get()) {
        claim->onClick.RemoveAllListeners();
        engine::Handle<QuestManager> self(this);
        claim->onClick.AddListener([self, name = mission.name, type = std::string(MissionTypeName(listType)),
                                    reward = mission.reward] {
            if (QuestManager* screen = self.Get())
                screen->OnClaimClicked(name, type, reward);
        });
    }
}

// Runs after ShowMission on the same row and adds what only battle-pass rows have. The test on
// costOfReroll asks whether a price exists, not whether it is above zero, so a free reroll still
// shows its button with "x0".
void QuestManager::ShowReroll(const Mission& mission, QuestRowView& row) {
    engine::Write(row.rerollPrice, costOfReroll ? fmt::format("x{0}", *costOfReroll) : std::string());
    engine::Show(row.rerollButton, costOfReroll && !mission.TargetComplete());
    if (engine::Button* reroll = row.rerollButton.Get()) {
        reroll->onClick.RemoveAllListeners();
        engine::Handle<QuestManager> self(this);
        reroll->onClick.AddListener([self, name = mission.name] {
            if (QuestManager* screen = self.Get())
                screen->SetupRerollButton(name);
        });
    }
    // A completed battle-pass row is hidden, not destroyed as in RefreshTab, so it comes back if
    // the mission of that name is open again at a later refresh.
    engine::Show(row.root, !mission.completed);
}

void QuestManager::FillTab(const Tab& tab) {
    *tab.rows = QuestRows{};
    // The row list has been set by now, so the tab counts as filled even when its parent is gone
    // or no mission is open, and later updates go to RefreshTab.
    engine::Object* parent = tab.parent->Get();
    for (const auto& mission : MissionsDataHandler::GetMissions(MissionTypeName(tab.type))) {
        if (!mission || mission->completed || !parent)
            continue;
        QuestRowView row = BuildQuestRow(*parent, *mission, false);
        ShowMission(*mission, tab.type, row, *tab.dot);
        (*tab.rows)->emplace_back(mission->name, std::move(row));
    }
}

// Needs a tab that FillTab has already run on, since the optional list is dereferenced unchecked;
// UpdateMissionsPanel makes that choice. The erase predicate does two jobs: it redraws the rows it
// keeps and destroys the objects of those it drops.
void QuestManager::RefreshTab(const Tab& tab) {
    QuestRows& rows = **tab.rows;
    const auto missions = ByName(tab.type);
    // A claimed mission's row goes; a row whose mission is no longer listed keeps its last display.
    std::erase_if(rows, [&](auto& entry) {
        const auto found = missions.find(entry.first);
        if (found == missions.end())
            return false;
        if (!found->second->completed) {
            ShowMission(*found->second, tab.type, entry.second, *tab.dot);
            return false;
        }
        // The object has to be destroyed before the entry is erased, because the entry holds the
        // handle used to reach it.
        if (engine::Object* root = entry.second.root.Get())
            engine::Destroy(*root);
        return true;
    });
}

// Completed missions get a row here too, unlike in FillTab; ShowReroll then hides it.
void QuestManager::FillBattlePass() {
    battleQuests_ = QuestRows{};
    engine::Object* parent = battleQuestsParent.Get();
    if (!parent)
        return;
    for (const auto& mission : MissionsDataHandler::GetBattlePassMissions()) {
        if (!mission)
            continue;
        battleQuests_->emplace_back(mission->name, BuildQuestRow(*parent, *mission, true));
        // This reference points into the vector and holds only until the next emplace_back, so the
        // row is finished within the same pass.
        QuestRowView& row = battleQuests_->back().second;
        ShowMission(*mission, MissionType::BattlePassMissions, row, battlepassNotification);
        ShowReroll(*mission, row);
    }
}

void QuestManager::RefreshBattlePass() {
    const auto missions = ByName(MissionType::BattlePassMissions);
    for (auto& [name, row] : *battleQuests_) {
        const auto found = missions.find(name);
        if (found == missions.end())
            continue;
        ShowMission(*found->second, MissionType::BattlePassMissions, row, battlepassNotification);
        ShowReroll(*found->second, row);
    }
}

// An unset list means never filled, which differs from a filled list with no rows: the first is
// built, the second only refreshed.
void QuestManager::UpdateMissionsPanel(const std::string&) {
    for (const Tab& tab :
         {Tab{MissionType::Daily, &dailyQuests_, &dailyQuestsParent, &dailyNotification},
          Tab{MissionType::Weekly, &weeklyQuests_, &weeklyQuestsParent, &weeklyNotification}}) {
        if (!*tab.rows)
            FillTab(tab);
        else
            RefreshTab(tab);
    }
    if (!battleQuests_)
        FillBattlePass();
    else
        RefreshBattlePass();
    // Worked out afresh from the store's lists, not from the rows, so the flag falls again once
    // nothing is left to claim. One claimable mission in any of the three lists is enough.
    missionNotification = false;
    for (MissionType type : {MissionType::Daily, MissionType::Weekly, MissionType::BattlePassMissions}) {
        const MissionList& list = MissionsDataHandler::GetMissions(MissionTypeName(type));
        if (std::any_of(list.begin(), list.end(),
                        [](const auto& mission) { return mission && Claimable(*mission); })) {
            missionNotification = true;
            break;
        }
    }
    UpdateNotification();
}

void QuestManager::HideLoading() {
    engine::Show(loadingPanel, false);
}

// The reward shown is the copy bound to the button when the row was last drawn, while the claim
// itself runs on the mission found in the store now. If that look-up fails, neither the loading
// panel nor the reward pop-up appears.
void QuestManager::OnClaimClicked(const std::string& missionName, const std::string& missionType,
                                  const RewardTable& reward) {
    SoundManager::PlayEffect("Buy");
    const auto mission = MissionsDataHandler::GetMission(missionType, missionName);
    if (!mission) {
        engine::Log::Error("No {} mission {} to claim", missionType, missionName);
        return;
    }
    engine::Handle<QuestManager> self(this);
    mission->ClaimRewards(
        [self](const std::string& name) {
            if (QuestManager* screen = self.Get())
                screen->OnRewardsClaimed(name);
        },
        [self] {
            if (QuestManager* screen = self.Get())
                screen->HideLoading();
        });
    engine::Show(loadingPanel, true);
    // Shown before the backend has answered: the claim is the player's to see at once.
    RewardController::Open(RewardsInterpreter::ToRewardModels(reward));
}

void QuestManager::OnRewardsClaimed(const std::string& missionName) {
    HideLoading();
    UpdateMissionsPanel(missionName);
}

// The price is put after the translated question, so a price of 25 ends the message with "25?".
// Cancelling leaves everything as it was, since only the confirm callback leads on to the reroll.
void QuestManager::SetupRerollButton(const std::string& name) {
    if (!costOfReroll)
        return;
    engine::Handle<QuestManager> self(this);
    Popup(
        fmt::format("{0} {1}?", Translate("RerollDetails"), *costOfReroll),
        [self, name] {
            if (QuestManager* screen = self.Get())
                screen->OnRerollBattlePass(name);
        },
        true);
}

void QuestManager::OnRerollBattlePass(const std::string& name) {
    if (!costOfReroll)
        return;
    // A balance equal to the price is enough: with a price of 25, 25 gems go on and 24 bring the
    // pop-up. This spares a request; the backend still has the last word in its reply.
    if (Profile::GetVirtualCurrenyAmount(protocol::CurrencyKeys::GM) < *costOfReroll) {
        Popup(Translate("NotEnoughGems"));
        return;
    }
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        engine::Log::Error("Failed to reroll quest: no request layer");
        return;
    }
    SoundManager::PlayEffect("Buy");
    engine::Show(loadingPanel, true);
    engine::Handle<QuestManager> self(this);
    // Takes any arguments because the same lambda serves as both failure callbacks of the script
    // call.
    const auto failed = [self](const auto&...) {
        engine::Log::Error("Failed to reroll quest");
        if (QuestManager* screen = self.Get())
            screen->HideLoading();
    };
    playfab->ExecuteCloudScript(
        kRerollScript, engine::Json(name),
        [self](const engine::Json& result) {
            // A refusal (too few gems after all, a mission claimed elsewhere) changes nothing.
            const auto reply = engine::ReadRecord<protocol::ResponseBody>(PlayfabManager::ValueText(result));
            // Only a reply that reads as a record and carries an error stops here; any other goes
            // on to the refresh.
            if (reply && reply->error) {
                PlayfabManager::ShowPopup(reply->errorMessage);
                if (QuestManager* screen = self.Get())
                    screen->HideLoading();
                return;
            }
            PlayfabManager* manager = PlayfabManager::Instance();
            if (!manager)
                return;
            // The gems and the missions have both changed on the backend, so both are fetched
            // again. The loading panel stays up until the new missions are drawn, which keeps the
            // old row from being seen as current.
            manager->UpdatePlayerInventory({}, {}, true);
            manager->UpdateMissionsData([self] {
                if (QuestManager* screen = self.Get()) {
                    screen->UpdateMissionsPanel();
                    screen->HideLoading();
                }
            });
        },
        failed, failed);
}

// Either flag alone lights the dot, so this has to be called after a change to one of them.
void QuestManager::UpdateNotification() {
    engine::Show(notifcationButton, townQuestNotification || missionNotification);
}

// Whole days are dropped and fractions of a second cut off. 11109 seconds give 3 hours, 5 minutes
// and 9 seconds, shown as "3hr:5min:9sec" without leading zeros; 27 hours also show as 3hr.
std::string QuestManager::ResetText(engine::SystemClock::duration untilReset) {
    using namespace std::chrono;
    const auto left = duration_cast<seconds>(untilReset);
    // The unit needs its full std::chrono name because the local variable already hides the short
    // one inside its own initialiser.
    const auto hours = duration_cast<std::chrono::hours>(left).count() % 24;
    const auto minutes = duration_cast<std::chrono::minutes>(left).count() % 60;
    const auto secs = left.count() % 60;
    return fmt::format("<color=red> {}: </color>{}hr:{}min:{}sec", Translate("Reset"), hours, minutes, secs);
}

void QuestManager::OnServerTimeUpdate(engine::SystemClock::duration untilReset) {
    engine::Write(dailyQuestResetText, ResetText(untilReset));
}

void QuestManager::OpenTownQuests(bool active) {
    SoundManager::PlayEffect("Popup");
    engine::Show(townQuestsParent, active);
    CampaignManager::RaiseTaskEnded("Quests", "Open");
}

void QuestManager::OpenDailyQuests(bool active) {
    SoundManager::PlayEffect("Popup");
    engine::Show(dailyQuestsParent, active);
    CampaignManager::RaiseTaskEnded("Quests", "Daily");
}

// Called for both directions of the toggle, but the campaign hears only of the opening.
void QuestManager::OpenQuestsMissions(bool active) {
    SoundManager::PlayEffect("Popup");
    engine::Show(missionsSection, active);
    if (active)
        CampaignManager::RaiseTaskEnded("DailyBonus", "Missions");
}

void QuestManager::OpenQuestsDailyLogin(bool active) {
    SoundManager::PlayEffect("Popup");
    if (!active)
        return;
    // Raised before the panel is looked for, so the campaign step counts even when there is no
    // panel to open.
    CampaignManager::RaiseTaskEnded("DailyBonus", "Open");
    // The daily-login panel comes with the daily login itself.
    if (!engine::Engine::Current().scenes().IsRegistered(kDailyLoginPanel)) {
        engine::Log::Warning("The panel {} is not in the game yet; nothing opens", kDailyLoginPanel);
        return;
    }
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Open(kDailyLoginPanel);
}

// Takes no flag and always shows the list, so the caller must leave it out when the tab is
// switched off.
void QuestManager::OpenBattleQuests() {
    SoundManager::PlayEffect("Popup");
    engine::Show(battleQuestsParent, true);
    CampaignManager::RaiseTaskEnded("Quests", "BattlePassMissions");
}

} // namespace game
