/*
 * Runs a shot from the button to the prize. HatShot checks the arrow count, TryToSpin buys the
 * item from the backend, and a good reply picks the picture and code before it starts the Shot
 * coroutine, which plays the animations, names the prize and asks for the inventory again. The
 * steps share _arrow: CheckSpinTickets sets it from the profile's balances, the reply lowers it,
 * and the button follows it once a shot ends or fails. The callbacks hold a handle instead of a
 * bare pointer, since the component may be gone when they run.
 */
#include "missions/DailyArcher.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/SoundManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/backend/BackendClient.h"

namespace game {

namespace {

using engine::Log;

void SetShootable(const engine::Handle<engine::Button>& button, bool shootable) {
    if (engine::Button* shoot = button.Get())
        shoot->interactable = shootable;
}

} // namespace

void DailyArcher::Awake() {
    UpdateDailyArcherNotificator.Add([](bool) {});
    const engine::Handle<DailyArcher> self(this);
    currencyToken_ = Profile::SubscribeToCurrenyUpdate([self] {
        if (DailyArcher* archer = self.Get())
            archer->CheckSpinTickets();
    });
}

void DailyArcher::OnDestroy() {
    // The token is empty when Awake never subscribed; the reset afterwards keeps a second call
    // from unsubscribing twice.
    if (currencyToken_)
        Profile::UnsubscribeFromCurrenyUpdate(*currencyToken_);
    currencyToken_.reset();
}

void DailyArcher::OnEnable() {
    // Turned on without a look at the balance: HatShot still refuses a shot at zero arrows.
    SetShootable(_shootButton, true);
    engine::Show(_rewardPanel, false);
}

void DailyArcher::Start() {
    CheckSpinTickets();
}

void DailyArcher::CheckSpinTickets() {
    const auto balances = Profile::GetVirtualCurreny();
    // The default iterator only gives both branches a value; the next line tests balances first,
    // so it is neither compared nor read. No balances and no entry for the currency both count as
    // 0 arrows.
    const auto found = balances ? balances->find(kArrowCurrency) : Profile::CurrencyMap::const_iterator{};
    _arrow = balances && found != balances->end() ? found->second : 0;
    if (!_arrowText.Get())
        Log::Error("The daily archer has no text for its arrows");
    engine::Write(_arrowText, std::to_string(_arrow));
    // Only the zero case touches the button. A currency update that arrives in the middle of a
    // shot therefore cannot turn it back on early; that is left to the end of the shot.
    if (_arrow != 0) {
        UpdateDailyArcherNotificator.Raise(true);
    } else {
        UpdateDailyArcherNotificator.Raise(false);
        SetShootable(_shootButton, false);
    }
}

void DailyArcher::HatShot() {
    if (_arrow <= 0) {
        PlayfabManager::ShowPopup(kNoArrows);
        return;
    }
    TryToSpin();
    UpdateDailyArcherNotificator.Raise(false);
}

void DailyArcher::TryToSpin() {
    // The panel goes up before anything can fail, so the exit without a backend and both callbacks
    // have to take it down again.
    engine::Show(_loadingPanel, true);
    UpdateDailyArcherNotificator.Raise(false);
    auto* backend = PlayfabManager::Backend();
    if (!backend) {
        engine::Show(_loadingPanel, false);
        return;
    }
    // One shot at a time: the button stays off until the shot's answer.
    SetShootable(_shootButton, false);
    const engine::Handle<DailyArcher> self(this);
    backend->PurchaseItem(
        kCatalog, kItemId, kArrowCurrency, kPrice, "",
        [self](const std::vector<platform::backend::ItemInstance>& items) {
            DailyArcher* archer = self.Get();
            if (!archer)
                return;
            engine::Show(archer->_loadingPanel, false);
            // The prize is read from items[1], so a reply with fewer than two entries ends the
            // shot here. With _arrow at 3 and one item returned, _arrow stays 3, no animation runs
            // and the button comes back on.
            if (items.size() < 2) {
                Log::Error("The archer's shot bought {} items, with no prize among them", items.size());
                SetShootable(archer->_shootButton, archer->_arrow > 0);
                return;
            }
            // The shot has cost its arrow; the currency refresh after the shot confirms the balance.
            archer->_arrow = archer->_arrow > 0 ? archer->_arrow - 1 : 0;
            // Has to come before the coroutine starts, because Shot reads rewardCurrencyCode near
            // its end.
            archer->ChooseTheRewardAnimation(items[1].DisplayName);
            archer->StartRoutine(archer->Shot(items[1].DisplayName));
        },
        [self](const platform::backend::BackendError& error) {
            Log::Warning("The archer's shot was not bought: {}", error.message);
            if (DailyArcher* archer = self.Get()) {
                engine::Show(archer->_loadingPanel, false);
                SetShootable(archer->_shootButton, archer->_arrow > 0);
            }
        });
}

void DailyArcher::ChooseTheRewardAnimation(const std::string& name) {
    // The search is case-sensitive: "old" finds both "Gold" and "gold", while "Rune" does not find
    // "rune".
    const struct {
        const char* part;
        std::size_t sprite;
        const char* code;
    } tests[] = {{"Rune", 1, "RN"}, {"old", 0, "GD"}, {"Gem", 2, "GM"}};
    // The loop does not stop at a match, so the order of the table decides. "Gold Rune" matches
    // "Rune" and then "old", ending with sprite 0 and "GD"; "Gold Gem" ends with sprite 2 and
    // "GM".
    for (const auto& test : tests)
        if (name.find(test.part) != std::string::npos) {
            engine::Picture(_reward, _rewardSprites[test.sprite]);
            rewardCurrencyCode = test.code;
        }
}

// The prize is taken by value because the coroutine outlives the reply whose item list holds the
// name; a reference could dangle after the first wait.
engine::Routine DailyArcher::Shot(std::string prize) {
    SetShootable(_shootButton, false);
    if (engine::Animator* archer = _archer.Get())
        archer->Play("ArcherShoot");
    SoundManager::PlayEffect("Click");
    co_await engine::WaitForSeconds{kShootSeconds};
    if (engine::Animator* hat = _hat.Get())
        hat->Play("HatFlipAnim");
    co_await engine::WaitForSeconds{kFlipSeconds};
    // Written 2.7 seconds after the start (0.3 for the shot, 2.4 for the flip), though _arrow was
    // already lowered when the reply came.
    engine::Write(_arrowText, std::to_string(_arrow));
    if (engine::Object* notice = notificationPanel.Get()) {
        // The panel is normally still hidden here, so the search has to include inactive objects;
        // the text is in place before the panel appears.
        if (auto* text = notice->GetComponentInChildren<engine::Text>(true))
            text->text = " Under the helmet was " + prize + " Come back tommorow!";
        notice->SetActive(true);
    }
    engine::Show(sparx, true);
    engine::Show(sparx, false);
    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
        effects->ShowRewardEffect(rewardCurrencyCode);
    // Reads _arrow afresh, since a currency update may have changed it during the waits.
    SetShootable(_shootButton, _arrow > 0);
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->UpdatePlayerInventory({}, {}, true);
}

void DailyArcher::OpenPrizeWindow() {
    // A toggle: a second call closes the window again. It switches the component's own object with
    // everything under it, while OpenPrizePanel switches only the panel inside.
    gameObject().SetActive(!gameObject().activeSelf());
}

void DailyArcher::OpenPrizePanel() {
    if (engine::Object* panel = _prizePanel.Get())
        panel->SetActive(!panel->activeSelf());
}

DailyArcher& DailyArcher::Build(engine::Object& parent) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Object& root = parent.AddChild("DailyArcher");
    engine::Object& prize = root.AddChild("PrizePanel");
    engine::MakeText(prize, "Title", terms.Translate("Daily_Archer"));
    engine::Text& arrows = engine::MakeText(prize, "Arrows", "0");
    engine::Object& archerObject = prize.AddChild("Archer");
    engine::Animator& archerAnimator = archerObject.AddComponent<engine::Animator>();
    engine::Object& hatObject = prize.AddChild("Helmet");
    engine::Animator& hatAnimator = hatObject.AddComponent<engine::Animator>();
    engine::Object& rewardPanel = prize.AddChild("RewardPanel");
    engine::Image& reward = engine::MakeImage(rewardPanel, "Reward", "Gold");
    reward.described = true;
    rewardPanel.SetActive(false);
    engine::Button& shoot = engine::MakeButton(prize, "ShootButton", terms.Translate("Daily_Archer_Shoot"));
    engine::Object& loading = prize.AddChild("LoadingPanel");
    engine::MakeText(loading, "Label", terms.Translate("Loading"));
    loading.SetActive(false);
    engine::Object& notice = prize.AddChild("NotificationPanel");
    engine::MakeText(notice, "Text", "");
    notice.SetActive(false);
    engine::Object& sparkles = prize.AddChild("Sparx");
    sparkles.SetActive(false);

    auto& archer = root.AddComponent<DailyArcher>();
    // The handles are filled after the component is added, which Awake allows for: it touches none
    // of them.
    archer._arrowText = &arrows;
    archer._archer = &archerAnimator;
    archer._hat = &hatAnimator;
    archer._reward = &reward;
    archer._shootButton = &shoot;
    archer._rewardPanel = &rewardPanel;
    archer._prizePanel = &prize;
    archer._loadingPanel = &loading;
    archer.notificationPanel = &notice;
    archer.sparx = &sparkles;
    shoot.onClick.AddPersistentListener(engine::Wire(&archer, &DailyArcher::HatShot));
    return archer;
}

} // namespace game
