/*
 * Shows the state of the daily mission slots on the cards and carries out claims.
 * DailyMissionMaster owns the slot states; CheckForMissions reads them and sets cards, buttons and
 * the notification dot to match. A tap on a claim button runs CompleteMission, which marks the
 * slot completed and asks the backend; a granted claim goes on to Claimed, any other outcome makes
 * the slot claimable again. Once the ordinary missions are all claimed, the final mission becomes
 * ready and passes through the same path.
 */
#include "missions/MissionPanel.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/DailyMissionMaster.h"
#include "missions/DailyMissions.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/analytics/AnalyticsClient.h"

#include <utility>

namespace game {

namespace {

using engine::Log;
using Master = DailyMissionMaster;

// These amounts feed the reward notice and the analytics records. The claim request sends only the
// mission number, so a change here alters what is shown and tracked, not what is asked for.
constexpr std::int32_t kGoldPerLevel = 5;
constexpr std::int32_t kFinalGold = 100;
constexpr std::int32_t kFinalRunes = 50;
constexpr std::int32_t kFinalGems = 20;

std::string Translate(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

void TrackSource(const char* currency, std::int32_t amount, std::int32_t missionNumber) {
    if (auto* analytics = platform::analytics::CurrentAnalytics())
        analytics->TrackResource({platform::analytics::ResourceFlow::Source, currency,
                                  static_cast<double>(amount), "Daily Mission",
                                  std::to_string(missionNumber)});
}

void HideLoading() {
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->DisplayLoading(false);
}

// Null when the parent is gone or the slot lies past the last child, so callers must check before
// use.
engine::Object* Card(const engine::Handle<engine::Object>& parent, std::size_t slot) {
    engine::Object* cards = parent.Get();
    return cards && slot < cards->childCount() ? &cards->child(slot) : nullptr;
}

// Finds the button by its position in the card, which has to agree with the order in which
// DailyMissions::Build creates the children.
engine::Button* ClaimButton(engine::Object& card) {
    if (card.childCount() <= DailyMissions::kClaimButtonChild)
        return nullptr;
    return card.child(DailyMissions::kClaimButtonChild).GetComponent<engine::Button>();
}

} // namespace

// Copies the handles used most directly; the complete-all button is not copied but resolved
// through the script in CompleteAll on each use. With a null script the handles stay empty.
MissionPanel::MissionPanel(DailyMissions* missions, std::string readySprite)
    : dailyMisiionScript(missions), missionReadySprite(std::move(readySprite)) {
    if (!missions)
        return;
    missionCardsParent = missions->missionCardsParent;
    completeAllMissionText = missions->completeAllMissionText;
    completeAllMissionRewardCheckMarks = missions->completeAllMissionRewardCheckMarks;
}

engine::Button* MissionPanel::CompleteAll() const {
    const DailyMissions* missions = dailyMisiionScript.Get();
    return missions ? missions->CompleteAllButton.Get() : nullptr;
}

// Safe to repeat after any change of state, since every card is set from its slot's current value.
// A ready slot shows its card and claim button, a completed one hides the card, and any other
// state shows the card without the button.
void MissionPanel::CheckForMissions() {
    Master* master = Master::instance();
    if (!master)
        return;
    bool claimable = false;
    for (std::size_t slot = 0; slot < DailyMissions::kCards; ++slot) {
        const std::string state = master->Slot(static_cast<std::int32_t>(slot));
        engine::Object* card = Card(missionCardsParent, slot);
        engine::Button* claim = card ? ClaimButton(*card) : nullptr;
        if (state == Master::kReadyToClaim) {
            // Set before the card is checked, so the dot still lights for a claimable slot whose
            // card is missing.
            claimable = true;
            if (!card)
                continue;
            card->SetActive(true);
            if (claim) {
                claim->gameObject().SetActive(true);
                // Old listeners go first because this method runs repeatedly; otherwise they would
                // pile up and one tap would call CompleteMission several times.
                claim->onClick.RemoveAllListeners();
                // Captures only the slot number and finds the panel through the master at the tap,
                // so a replaced panel leaves no dangling pointer here.
                claim->onClick.AddListener([number = static_cast<std::int32_t>(slot)] {
                    if (Master* owner = Master::instance(); owner && owner->missionPanel)
                        owner->missionPanel->CompleteMission(number);
                });
            }
        } else if (card) {
            card->SetActive(state != Master::kCompleted);
            if (claim) {
                claim->onClick.RemoveAllListeners();
                claim->gameObject().SetActive(false);
            }
        }
    }
    if (AllMissionsFinished() && master->Slot(kFinalMission) == Master::kReadyToClaim) {
        ShowCompleteAllReward();
        if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
            effects->ShowMissionCompleteNotification();
        claimable = true;
    }
    if (master->Slot(kFinalMission) == Master::kCompleted) {
        engine::Write(completeAllMissionText, Translate("Daily_Mission_Claimed"));
        engine::Show(completeAllMissionRewardCheckMarks, true);
    }
    if (claimable) {
        Log::Message("Mission is Ready");
        master->UpdateDailyMissionNotificator.Raise(true);
    } else {
        // After a reset or a claim elsewhere nothing may be left: the dot goes with it.
        master->UpdateDailyMissionNotificator.Raise(false);
    }
}

// True when exactly one slot is not completed. Both callers also test the state of the final slot,
// which establishes that the open one is the final mission; once that is claimed too, the count
// passes kSlots - 1 and the answer is false again.
bool MissionPanel::AllMissionsFinished() const {
    const Master* master = Master::instance();
    std::size_t completed = 0;
    if (master)
        for (const std::string& slot : master->dailyMissions)
            completed += slot == Master::kCompleted ? 1 : 0;
    Log::Message("Complete Count for missions is {}", completed);
    return completed == Master::kSlots - 1;
}

void MissionPanel::ShowCompleteAllReward() {
    engine::Button* button = CompleteAll();
    if (!button)
        return;
    button->gameObject().SetActive(true);
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([] {
        if (Master* owner = Master::instance(); owner && owner->missionPanel)
            owner->missionPanel->CompleteMission(kFinalMission);
    });
}

// The state check is also the guard against double taps: the first call marks the slot completed
// before sending, so a second one finds it no longer ready and returns.
void MissionPanel::CompleteMission(std::int32_t missionNumber) {
    Master* master = Master::instance();
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!master || !manager || master->Slot(missionNumber) != Master::kReadyToClaim)
        return;
    Log::Message("Trying to Complete Mission Number {}", missionNumber);
    manager->DisplayLoading(true);
    master->CheckMissionStatusFromServer(missionNumber, Master::kCompleted);
    // Until the backend answers, the slot counts as claimed; anything but a granted claim puts it back.
    const auto putBack = [missionNumber] {
        HideLoading();
        Master* owner = Master::instance();
        // The slot is put back only if it still holds the provisional completed state. If
        // something else has changed it in the meantime, such as a reset, that newer state stands.
        if (!owner || owner->Slot(missionNumber) != Master::kCompleted)
            return;
        owner->CheckMissionStatusFromServer(missionNumber, Master::kReadyToClaim);
        if (owner->missionPanel)
            owner->missionPanel->CheckForMissions();
    };
    // The number travels as a JSON string, so slot 2 is sent as "2". A refusal and a missing
    // result only put the slot back here, while the last callback also shows the general error
    // pop-up.
    manager->ExecuteCloudScript(
        missionNumber == kFinalMission ? "GrantFinalMissionReward" : "GrantMissionReward",
        engine::Json(std::to_string(missionNumber)),
        [missionNumber, putBack](const engine::Json& value) {
            if (!PlayfabManager::ReadResponse(value)) {
                putBack(); // the refusal is in the pop-up
                return;
            }
            HideLoading();
            if (Master* owner = Master::instance(); owner && owner->missionPanel)
                owner->missionPanel->Claimed(missionNumber);
        },
        putBack,
        [putBack] {
            PlayfabManager::ShowPopup(PlayfabManager::kErrorHappened);
            putBack();
        });
}

// Runs only after the backend has granted the claim. The ordinary branch leaves the slot as
// CompleteMission set it, while the final one sets it again and calls CheckForMissions to bring up
// the claimed text and check marks.
void MissionPanel::Claimed(std::int32_t missionNumber) {
    Master* master = Master::instance();
    if (!master)
        return;
    RewardUIEffectManager* effects = RewardUIEffectManager::Instance();
    if (missionNumber == kFinalMission) {
        if (effects)
            effects->ShowNotificationForReward(Translate("Missions_Tomorrow"), kFinalGold, kFinalRunes,
                                               kFinalGems, 0);
        TrackSource("GD", kFinalGold, missionNumber);
        TrackSource("GM", kFinalGems, missionNumber);
        TrackSource("RN", kFinalRunes, missionNumber);
        master->CheckMissionStatusFromServer(kFinalMission, Master::kCompleted);
        if (engine::Button* button = CompleteAll()) {
            button->gameObject().SetActive(true);
            button->onClick.RemoveAllListeners();
            button->gameObject().SetActive(false);
        }
        CheckForMissions();
    } else {
        // At level 12 this gives 5 * 12 = 60 gold.
        const std::int32_t gold = kGoldPerLevel * Profile::GetProfileData().level;
        if (effects)
            effects->ShowNotificationForReward(Translate("All_DailyMissions_Done"), gold, 0, 0, 0);
        TrackSource("GD", gold, missionNumber);
    }
    if (effects)
        effects->ShowRewardEffect("GD");
    // The ordinary branch does not call CheckForMissions, so the claimed card has to be hidden
    // here.
    if (engine::Object* card = Card(missionCardsParent, static_cast<std::size_t>(missionNumber)))
        card->SetActive(false);
    master->UpdateDailyMissionNotificator.Raise(false);
    // Catches the claim of the last ordinary mission. Requiring the final slot to be still in
    // progress keeps it from being made ready and announced a second time, or after it has been
    // claimed.
    if (AllMissionsFinished() && master->Slot(kFinalMission) == Master::kInProgress) {
        Log::Message("Final Mission is ready to claim");
        master->MissionReadyToClaim(kFinalMission);
        if (effects)
            effects->ShowMissionCompleteNotification();
    }
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->UpdatePlayerInventory({}, {}, true);
}

} // namespace game
