/*
 * Runs the wheel from the day's record to the reward panel. Start reads the record, then the
 * prizes, and shows both together; a once-a-second routine keeps the timer. The three spin buttons
 * all end in Spin, which sets the arrow turning first and asks the backend for the prize
 * afterwards. DisplayReward drops the answer into the shared SpinState, where the waiting
 * SpinAnimation finds it and brings the arrow to its slot. After a spin the record is read again,
 * and that is what brings back the buttons still available.
 */
#include "missions/SpinWheelController.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "core/RewardedAdsHandler.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/RewardController.h"
#include "platform/backend/BackendClient.h"
#include "protocol/ResetTimes.h"
#include "world/TutorialsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace game {

namespace {

using engine::Log;

// Eight slots of kSlotDegrees (45) make the full 360; a change here needs a matching change of
// that angle.
constexpr std::size_t kSlots = 8;

engine::UtcTime UtcNow() {
    return engine::Engine::Current().clock().system().UtcNow();
}

// The forward turn still to go from angle to target, in [0, 360).
float Remaining(float angle, float target) {
    // fmod keeps the sign of its first operand, so a target behind the arrow comes out negative
    // and needs a full turn added. From 1000 to 135 the difference is -865, fmod gives -145, and
    // the result is 215: 1000 + 215 is 135 after three turns.
    float left = std::fmod(target - angle, 360.0f);
    return left < 0 ? left + 360.0f : left;
}

} // namespace

void SpinWheelItemView::Setup(const SpinWheelItem& prize) {
    // The whole prize is kept, not just its picture and text, because Spin copies it to find the
    // slot of the drawn prize.
    item = prize;
    engine::Picture(image, GameManager::IconOrGameSprite(prize.itemType));
    engine::Write(text, fmt::format("x{0}", prize.amount));
}

void SpinWheelView::Setup(const std::vector<SpinWheelItem>& prizes, const SpinDailyProgress& progress) {
    // Stops at the shorter of the two lists; with fewer prizes than slots the remaining slots keep
    // what they showed before.
    for (std::size_t i = 0; i < prizes.size() && i < spinWheelItemViews.size(); ++i)
        spinWheelItemViews[i].Setup(prizes[i]);
    engine::Show(spinButton, !progress.spinedFree);
    engine::Show(adSpin, !progress.watchedAd);
    engine::Show(gemSpin, !progress.spendedGem);
}

void SpinWheelView::Spin(engine::Behaviour& owner) {
    engine::Show(spinButton, false);
    engine::Show(adSpin, false);
    engine::Show(gemSpin, false);
    // An earlier spin is ended before the new one starts, since both would turn the same arrow and
    // wait on the same state. This also clears the old prize, so DisplayReward has to come after
    // Spin, never before it.
    StopSpin();
    // The routine gets its own copy of the slots because it may run on another behaviour and must
    // not refer back into this view.
    std::vector<SpinWheelItem> slots;
    for (const SpinWheelItemView& view : spinWheelItemViews)
        slots.push_back(view.item);
    spinOwner = &owner;
    spinAnimation = owner.StartRoutine(SpinAnimation(arrow, state, std::move(slots)));
}

// Ends the spin without a reward: the awaited prize and the finishing action are dropped and the
// arrow returns to rest. Before the first spin there is no owner, and only the state and the arrow
// are reset. The buttons are left as they are; Setup shows them again.
void SpinWheelView::StopSpin() {
    if (engine::Behaviour* owner = spinOwner.Get())
        owner->StopRoutine(spinAnimation);
    spinAnimation = {};
    state->spinWheelItem.reset();
    state->onFinishSpin = {};
    if (engine::Object* shown = arrow.Get())
        shown->transform().localEulerAngles.z = kRestAngle;
}

void SpinWheelView::DisplayReward(const SpinWheelItem& prize, std::function<void()> onFinish) {
    // Setting the prize is the signal that ends the full-speed loop in SpinAnimation; the action
    // is read much later, after the arrow has stopped.
    state->spinWheelItem = prize;
    state->onFinishSpin = std::move(onFinish);
}

void SpinWheelView::ShowNotification(bool show) {
    engine::Show(notification, show);
}

// The parameters are taken by value so that they live in the coroutine's own frame across its
// waits. The arrow may be destroyed during any wait, so its handle is asked again after each one.
engine::Routine SpinAnimation(engine::Handle<engine::Object> arrow, std::shared_ptr<SpinState> state,
                              std::vector<SpinWheelItem> slots) {
    using View = SpinWheelView;
    state->spinWheelItem.reset();
    float speed = View::kFullSpeed;
    const auto frameTime = [] { return static_cast<float>(engine::Engine::Current().clock().deltaTime()); };
    const auto turn = [&](float degrees) {
        if (engine::Object* shown = arrow.Get())
            shown->transform().localEulerAngles.z += degrees;
    };
    // There is no time limit here: a spin whose prize does not come has to be ended by StopSpin.
    while (!state->spinWheelItem) {
        co_await engine::NextFrame{};
        if (!arrow.Get())
            co_return;
        turn(speed * frameTime());
    }
    for (double slowing = 0; slowing < View::kSlowingSeconds;) {
        co_await engine::NextFrame{};
        if (!arrow.Get())
            co_return;
        const float dt = frameTime();
        turn(speed * dt);
        // The speed drops per frame, not per second, so the speed after two seconds depends on the
        // frame rate: about 400 at 60 frames a second (120 frames of 5 degrees), about 700 at 30.
        // The floor of 200 is reached after 160 frames.
        speed = std::max(speed - View::kSlowingPerFrame, View::kSlowestSpeed);
        slowing += dt;
    }
    // Copied because the state is cleared before the reward panel is opened with this prize.
    const SpinWheelItem prize = *state->spinWheelItem;
    // Code and amount must both match, and among equal prizes the first slot wins. With no match
    // the slot is -1, whose angle of 225 is the same direction as the last slot's -135; the reward
    // opened below is still the drawn prize.
    const auto found = std::find(slots.begin(), slots.end(), prize);
    const int slot = found == slots.end() ? -1 : static_cast<int>(found - slots.begin());
    const float target = View::TargetAngle(slot);
    while (true) {
        co_await engine::NextFrame{};
        engine::Object* shown = arrow.Get();
        if (!shown)
            co_return;
        // The arrow only turns forward, so a value just under 360 means it has barely passed the
        // target. At speed 700 and 30 frames a second one frame turns about 23 degrees, more than
        // twice the 10 degrees the band spans.
        const float left = Remaining(shown->transform().localEulerAngles.z, target);
        // Within the homing band, or within one frame's turn: a slow frame rate can step over the band.
        if (left <= View::kHomingDegrees || left >= 360 - View::kHomingDegrees || left <= speed * frameTime())
            break;
        turn(speed * frameTime());
    }
    // The handle was found in this same frame, with no wait since, so it is used without another
    // test. The jump to the exact angle removes the few degrees left over.
    arrow.Get()->transform().localEulerAngles.z = target;
    SoundManager::PlayEffect("RewardSpin");
    co_await engine::WaitForSeconds{1};
    if (!arrow.Get())
        co_return;
    // The action is moved out of the state before it runs, so it runs once and is not destroyed
    // mid-call if the state is changed meanwhile.
    if (auto finish = std::exchange(state->onFinishSpin, {}))
        finish();
    state->spinWheelItem.reset();
    RewardController::Open(std::make_shared<RewardQueue>(RewardQueue{
        RewardModel{GameManager::IconOrGameSprite(prize.itemType), prize.itemType, prize.amount, false}}));
}

// Yields a fresh record, with all three spins open until the next UTC midnight, in three cases:
// nothing is stored, the text does not read, or the reset time is unreadable or has come. A reset
// time equal to now already counts as come. The new record is only returned, not written back.
SpinDailyProgress SpinWheelController::WorkOut(const std::string* stored) {
    SpinDailyProgress progress;
    bool fresh = true;
    if (stored) {
        if (auto read = engine::ReadRecord<SpinDailyProgress>(*stored)) {
            progress = std::move(read).value();
            fresh = false;
        } else {
            Log::Error("The spin record does not read: {}", read.error());
        }
    }
    const auto reset = engine::FromInvariantText(progress.resetTime);
    if (fresh || !reset || *reset <= UtcNow())
        progress = SpinDailyProgress{false, false, false,
                                     engine::ToInvariantText(protocol::NextUtcMidnight(UtcNow()))};
    return progress;
}

// onRecord runs only when a read succeeds and this screen still exists. With no backend or a
// failed read it is not called, so callers keep what they had.
void SpinWheelController::ReadProgress(std::function<void(SpinDailyProgress)> onRecord) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<SpinWheelController> self(this);
    backend->GetUserReadOnlyData(
        {SpinDailyProgress::kKey},
        [self, onRecord](const platform::backend::UserData& data) {
            if (self.Get())
                onRecord(WorkOut(platform::backend::FindValue(data, SpinDailyProgress::kKey)));
        },
        [](const platform::backend::BackendError& error) {
            Log::Warning("The spin record could not be read: {}", error.message);
        });
}

void SpinWheelController::Start() {
    const engine::Handle<SpinWheelController> self(this);
    ReadProgress([self](SpinDailyProgress progress) {
        PlayfabManager* manager = PlayfabManager::Instance();
        if (!manager)
            return;
        // Asked for inside the record's callback so that prizes and progress arrive at the view in
        // one Setup. The countdown waits for both, since it needs the reset time.
        manager->ExecuteCloudFunction(
            kGetSpinWheelDrops, std::nullopt, [self, progress](const engine::Json& value) {
                SpinWheelController* screen = self.Get();
                const auto reply = PlayfabManager::ReadResponse(value);
                if (!screen || !reply)
                    return;
                auto prizes = engine::JsonHelper::FromJson<SpinWheelItem>(reply->result);
                if (!prizes) {
                    Log::Error("{} answered what are not prizes: {}", kGetSpinWheelDrops, prizes.error());
                    return;
                }
                // Prizes beyond the eighth have no slot view and are dropped.
                if (prizes->size() > kSlots)
                    prizes->resize(kSlots);
                screen->spinWheelData = SpinWheelData{std::move(prizes).value(), progress};
                screen->spinWheelView.Setup(screen->spinWheelData.spinWheelItems, progress);
                screen->spinWheelView.ShowNotification(!progress.spinedFree &&
                                                       TutorialsManager::TutorialsOver());
                // Fills the timer at once, as the routine waits a second before its first tick.
                screen->TickTimer();
                if (!screen->countdown_) {
                    screen->countdown_ = true;
                    screen->StartRoutine(screen->Countdown());
                }
            });
    });
}

// The running spin holds the same SpinState through its shared pointer, so clearing the action
// here reaches it.
void SpinWheelController::OnDestroy() {
    // A spin kept on the game manager ends with its arrow; its action must not reach this screen.
    spinWheelView.state->onFinishSpin = {};
}

void SpinWheelController::UpdateSpinWheel() {
    const engine::Handle<SpinWheelController> self(this);
    ReadProgress([self](SpinDailyProgress progress) {
        SpinWheelController* screen = self.Get();
        if (!screen)
            return;
        // Only the progress is replaced; the prizes from Start stay. Setup then shows the buttons
        // that Spin had hidden, except those whose spin is used.
        screen->spinWheelData.spinDailyProgress = progress;
        screen->spinWheelView.Setup(screen->spinWheelData.spinWheelItems, progress);
        screen->spinWheelView.ShowNotification(!progress.spinedFree && TutorialsManager::TutorialsOver());
    });
}

void SpinWheelController::TickTimer() {
    const auto reset = engine::FromInvariantText(spinWheelData.spinDailyProgress.resetTime);
    // An unreadable reset time counts as no time left, which leads to the fresh record below
    // instead of a stuck timer.
    const auto left = reset ? *reset - UtcNow() : engine::SystemClock::duration::zero();
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(left).count();
    // Minutes are cut off, not rounded, and not padded: 125 minutes read 2H:5M, and the last 59
    // seconds read 0H:0M.
    engine::Write(spinWheelView.timer, fmt::format("{0}H:{1}M", (minutes / 60) % 24, minutes % 60));
    if (left <= engine::SystemClock::duration::zero()) {
        // The day turns over on the device alone, without asking the backend. The text above was
        // written for the old reset time, so the new count appears at the next tick.
        spinWheelData.spinDailyProgress = SpinDailyProgress{
            false, false, false, engine::ToInvariantText(protocol::NextUtcMidnight(UtcNow()))};
        spinWheelView.Setup(spinWheelData.spinWheelItems, spinWheelData.spinDailyProgress);
    }
}

engine::Routine SpinWheelController::Countdown() {
    while (true) {
        co_await engine::WaitForSecondsRealtime{1};
        co_await engine::EndOfFrame{};
        TickTimer();
    }
}

// The flag is tested but not set here; it changes when UpdateSpinWheel reads the record after the
// spin.
void SpinWheelController::FreeSpin() {
    if (spinWheelData.spinDailyProgress.spinedFree) {
        PlayfabManager::ShowPopup(kNoAds);
        return;
    }
    Spin();
}

void SpinWheelController::AdSpin() {
    if (spinWheelData.spinDailyProgress.watchedAd) {
        PlayfabManager::ShowPopup(kNoAds);
        return;
    }
    const engine::Handle<SpinWheelController> self(this);
    const bool shown = RewardedAdsHandler::ShowAd(
        [self](const auto&, const auto&) {
            if (SpinWheelController* screen = self.Get())
                screen->Spin();
        },
        [](const auto&...) { PlayfabManager::ShowPopup(kAdFailed); });
    // With no advert to show, the spin is marked as used in the local copy only, which hides the
    // button until a new record replaces it.
    if (!shown) {
        spinWheelData.spinDailyProgress.watchedAd = true;
        spinWheelView.Setup(spinWheelData.spinWheelItems, spinWheelData.spinDailyProgress);
    }
}

void SpinWheelController::GemSpin() {
    const bool shortOfGems = Profile::GetGem() < kGemSpinPrice;
    if (spinWheelData.spinDailyProgress.spendedGem || shortOfGems) {
        // Lack of gems takes precedence over a used spin: with 199 gems the message is
        // kNotEnoughGems either way, and with 200 or more it is kUsedOnce.
        PlayfabManager::ShowPopup(shortOfGems ? kNotEnoughGems : kUsedOnce);
        return;
    }
    PopupHandler* popup = PopupHandler::Instance();
    if (!popup)
        return;
    const engine::Handle<SpinWheelController> self(this);
    // The spin starts from the confirming action, which may run after the screen is gone, hence
    // the handle. The price is compared above but not taken off here.
    popup->DisplayPopup(
        engine::Engine::Current().localization().Translate(kConfirmTerm),
        [self] {
            if (SpinWheelController* screen = self.Get())
                screen->Spin();
        },
        true);
}

void SpinWheelController::Spin() {
    SoundManager::PlayEffect("Spin");
    GameManager* game = GameManager::Instance();
    // The arrow starts before the request is sent, so it turns at full speed while the answer is
    // awaited. The game manager runs the routine when there is one, otherwise this screen does.
    spinWheelView.Spin(game ? static_cast<engine::Behaviour&>(*game) : *this);
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return spinWheelView.StopSpin();
    const engine::Handle<SpinWheelController> self(this);
    manager->ExecuteCloudFunction(
        kSpinWheel, std::nullopt,
        [self](const engine::Json& value) {
            SpinWheelController* screen = self.Get();
            if (!screen)
                return;
            const auto reply = PlayfabManager::ReadResponse(value);
            if (!reply) {
                // No prize will come, so the waiting loop must be ended here; reading the record
                // again then restores the buttons.
                screen->spinWheelView.StopSpin();
                screen->UpdateSpinWheel();
                return;
            }
            const auto prize = engine::ReadRecord<SpinWheelItem>(reply->result);
            if (!prize) {
                Log::Error("{} answered what is not a prize: {}", kSpinWheel, prize.error());
                screen->spinWheelView.StopSpin();
                screen->UpdateSpinWheel();
                return;
            }
            screen->spinWheelView.DisplayReward(*prize, [self] {
                if (SpinWheelController* again = self.Get())
                    again->UpdateSpinWheel();
            });
        },
        [self] {
            if (SpinWheelController* screen = self.Get())
                screen->spinWheelView.StopSpin();
        },
        false,
        [self] {
            if (SpinWheelController* screen = self.Get())
                screen->spinWheelView.StopSpin();
        });
}

void SpinWheelController::ClosePanel() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void SpinWheelController::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "Spin wheel");
    auto& screen = root.AddComponent<SpinWheelController>();
    SpinWheelView& view = screen.spinWheelView;
    engine::Object& wheel = root.AddChild("Wheel");
    for (std::size_t i = 0; i < kSlots; ++i) {
        engine::Object& slot = wheel.AddChild(fmt::format("Slot{}", i + 1));
        // The slots are laid out with the same TargetAngle that the spin stops at, so picture and
        // stop agree: Slot1 at 180, Slot2 at 135, Slot8 at -135.
        slot.transform().localEulerAngles.z = SpinWheelView::TargetAngle(static_cast<int>(i));
        SpinWheelItemView cell;
        cell.image = &engine::MakeImage(slot, "Image", "");
        cell.image.Get()->described = true;
        cell.text = &engine::MakeText(slot, "Amount", "");
        // The order of this list is the slot order: prize i goes to view i, and the index found by
        // the spin becomes the angle.
        view.spinWheelItemViews.push_back(cell);
    }
    engine::Object& arrow = wheel.AddChild("Arrow");
    arrow.transform().localEulerAngles.z = SpinWheelView::kRestAngle;
    view.arrow = &arrow;
    engine::MakeText(root, "TimerLabel", "New spins in");
    view.timer = &engine::MakeText(root, "Timer", "");
    view.spinButton = &engine::MakeButton(root, "FreeSpin", "Free spin");
    view.spinButton.Get()->onClick.AddPersistentListener(
        engine::Wire(&screen, &SpinWheelController::FreeSpin));
    view.adSpin = &engine::MakeButton(root, "AdSpin", "Spin for an advert");
    view.adSpin.Get()->onClick.AddPersistentListener(engine::Wire(&screen, &SpinWheelController::AdSpin));
    // The label spells out the price, so it has to be changed together with kGemSpinPrice.
    view.gemSpin = &engine::MakeButton(root, "GemSpin", "Spin for 200 gems");
    view.gemSpin.Get()->onClick.AddPersistentListener(engine::Wire(&screen, &SpinWheelController::GemSpin));
    engine::Object& dot = root.AddChild("Notification");
    engine::MakeText(dot, "Dot", "(free spin)");
    dot.SetActive(false);
    view.notification = &dot;
    engine::MakeButton(root, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&screen, &SpinWheelController::ClosePanel));
}

} // namespace game
