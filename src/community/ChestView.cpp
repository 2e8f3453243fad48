/*
 * Draws one arena chest slot and runs the countdown of a chest that is opening. Setup resets the
 * slot, fills in picture and buttons by state and, for an opening chest, starts Countdown on the
 * game manager. Countdown rewrites the time and the skip cost about once a second, then swaps the
 * skip button for the claim button. The routine can outlive the slot's view, so it reaches the
 * view through a handle, and both Setup and OnDestroy stop it.
 */
#include "community/ChestView.h"

#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

#include <cmath>

namespace game {

// With 3725.9 seconds left it gives 1 hour, 2 minutes, 5 seconds and a cost of 62 + 1 = 63. The
// added 1 makes a started minute count: 59 seconds cost 1, 60 seconds cost 2.
ChestView::Tick ChestView::TickOf(std::chrono::duration<double> remaining) {
    const double seconds = remaining.count();
    const auto whole = static_cast<std::int64_t>(std::trunc(seconds));
    Tick tick;
    tick.hours = (whole / 3600) % 24;
    tick.minutes = (whole / 60) % 60;
    tick.seconds = whole % 60;
    tick.cost = static_cast<std::int32_t>(std::trunc(seconds / 60)) + 1;
    return tick;
}

// The handle is cleared even when the manager is already gone, so CountingDown then reports false.
void ChestView::StopTimer() {
    if (!timer_.IsRunning())
        return;
    if (GameManager* manager = GameManager::Instance())
        manager->StopRoutine(timer_);
    timer_ = {};
}

void ChestView::OnDestroy() {
    StopTimer();
}

void ChestView::Setup(const std::string& chestId, protocol::ChestState chestState,
                      const std::string& claimTime, IndexAction onOpenClicked, ClaimAction onClaimClicked,
                      SkipAction onSkipClicked, int index) {
    // Everything from the previous drawing goes first, before the early returns below, so a reused
    // slot keeps no old button or listener.
    for (const auto* button : {&openButton, &skipButton, &claimButton}) {
        engine::Show(*button, false);
        if (engine::Button* widget = button->Get())
            widget->onClick.RemoveAllListeners();
    }
    // An old countdown left running would go on writing its time and would later show the claim
    // button on the new chest.
    StopTimer();
    if (chestState == protocol::ChestState::Empty) {
        engine::Picture(chestImage, kEmptyIcon);
        engine::Write(skipCost, "");
        engine::Write(chestRemainTime, "");
        return;
    }
    // The icon sprites are tried first, and the general game sprites when there is none by that
    // id.
    std::string picture = GameManager::IconSprite(chestId);
    if (picture.empty())
        picture = GameManager::GameSprite(chestId);
    engine::Picture(chestImage, picture);

    if (engine::Button* open = openButton.Get())
        open->onClick.AddListener([onOpenClicked, index] {
            if (onOpenClicked)
                onOpenClicked(index);
        });
    engine::Show(openButton, chestState == protocol::ChestState::Idle);
    // Wired for any state but Empty although the button is hidden here: Countdown merely shows it,
    // so its action must already be in place.
    if (engine::Button* claim = claimButton.Get())
        claim->onClick.AddListener([onClaimClicked, index, chestId] {
            if (onClaimClicked)
                onClaimClicked(index, chestId);
        });
    const engine::Handle<ChestView> self(this);
    if (engine::Button* skip = skipButton.Get())
        skip->onClick.AddListener([onSkipClicked, index, self] {
            // The cost is read at the click, not captured at setup, so the player is asked for the
            // amount of the latest tick.
            if (ChestView* view = self.Get(); view && onSkipClicked)
                onSkipClicked(index, view->cost_);
        });
    engine::Show(skipButton, chestState == protocol::ChestState::Opening);
    if (chestState != protocol::ChestState::Opening)
        return;

    // The claim time is read for an opening chest alone. If it cannot be read, no timer starts and
    // the slot stays in the state drawn above.
    const auto moment = engine::FromInvariantText(claimTime);
    if (!moment) {
        engine::Log::Error("Arena chest {}: its claim moment \"{}\" does not read; no countdown", index,
                           claimTime);
        return;
    }
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        engine::Log::Error("Arena chest {}: no game manager runs the countdown", index);
        return;
    }
    timer_ = manager->StartRoutine(Countdown(moment.value()));
}

// A claim moment already past skips the loop and goes straight to the claim button.
engine::Routine ChestView::Countdown(engine::UtcTime claimMoment) {
    const engine::Handle<ChestView> self(this);
    const auto remaining = [claimMoment] {
        return std::chrono::duration<double>(claimMoment -
                                             engine::Engine::Current().clock().system().UtcNow());
    };
    auto left = remaining();
    while (left.count() > 0) {
        // Fetched anew on each pass, because the slot may be destroyed during the waits below.
        ChestView* view = self.Get();
        if (!view)
            co_return;
        // Taken from the clock each time, so late wake-ups do not add up. The loop condition sees
        // the previous pass's value: after a pass with 0.5 seconds left one more runs near -0.5,
        // which truncates to 0H:0M:0S at cost 1.
        left = remaining();
        const Tick tick = TickOf(left);
        engine::Write(view->chestRemainTime,
                      fmt::format("{}H:{}M:{}S", tick.hours, tick.minutes, tick.seconds));
        view->cost_ = tick.cost;
        engine::Write(view->skipCost, std::to_string(tick.cost));
        co_await engine::WaitForSecondsRealtime{1};
        co_await engine::EndOfFrame{};
    }
    if (ChestView* view = self.Get()) {
        engine::Show(view->skipButton, false);
        engine::Show(view->claimButton, true);
    }
}

// The buttons start hidden; Setup shows the one that fits the state.
ChestView& ChestView::Build(engine::Object& root) {
    auto& view = root.AddComponent<ChestView>();
    engine::Image& image = engine::MakeImage(root, "ChestImage", kEmptyIcon);
    image.described = true;
    view.chestImage = &image;
    view.chestRemainTime = &engine::MakeText(root, "ChestRemainTime", "");
    view.skipCost = &engine::MakeText(root, "SkipCost", "");
    view.openButton = &engine::MakeButton(root, "OpenButton", "Open");
    view.skipButton = &engine::MakeButton(root, "SkipButton", "Skip");
    view.claimButton = &engine::MakeButton(root, "ClaimButton", "Claim");
    for (const auto* button : {&view.openButton, &view.skipButton, &view.claimButton})
        engine::Show(*button, false);
    return view;
}

} // namespace game
