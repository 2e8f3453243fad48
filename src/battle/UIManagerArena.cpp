// The battle interface's part in arena games: the lobby's buttons and lists, the first-turn pick, the
// card choice and the emotes.
#include "battle/BattleTicks.h"
#include "battle/UIManager.h"

#include "backend/Profile.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "net/MainNetworkManager.h"

namespace game {

using engine::Handle;
using engine::Log;
using engine::Show;
using protocol::GameMode;

namespace {

// Whole seconds, matching the one-second steps of PickCountdown. It is also the divisor of the
// bar, so a pickOrderTimer of 7 fills it to 0.7.
constexpr int kPickSeconds = 10;
constexpr double kPickResultSeconds = 5;
constexpr double kCardsCloseSeconds = 1.2;
// One cooldown covers all the emote buttons, because SendEmote keeps a single nextEmote for the
// whole interface.
constexpr double kEmoteCooldownSeconds = 60;

// The icon of an emote by name, or "Empty" when there is none.
std::string EmoteIcon(const std::string& emote) {
    const GameManager* game = GameManager::Instance();
    // A missing GameManager is treated like an unknown emote: both leave the optional empty, and
    // the fallback name is returned.
    const auto icon = game ? game->assetsManager.GetIcon(emote) : std::nullopt;
    return icon.value_or("Empty");
}

} // namespace

// Like the other Assign methods for the arena and pick views, this hands the action on to the view
// and keeps no copy here. Without a view the action is dropped, so the view has to exist before
// the call.
void UIManager::AssignCancelMatchmaking(Action action) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->AssignCancelMatchmaking(std::move(action));
}

void UIManager::AssignCreateRoom(std::function<void(const std::string&)> action) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->AssignCreateRoom(std::move(action));
}

void UIManager::AssignJoinRoom(std::function<void(const std::string&, const std::string&)> action) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->AssignJoinRoom(std::move(action));
}

void UIManager::AssignSpecatingRoom(std::function<void(const std::string&)> action) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->AssignSpecatingRoom(std::move(action));
}

void UIManager::AssignCloseRoom(Action action) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->AssignCloseRoom(std::move(action));
}

void UIManager::AssignChooseRockPaperScissors(std::function<void(int)> action) {
    if (PickOrderView* pick = view.pickOrderView.Get())
        pick->AssignChooseRockPaperScissors(std::move(action));
}

void UIManager::DisplayNeededPanels() {
    const protocol::GameMode mode = *MainNetworkManager::gameMode;
    if (mode != GameMode::Arena && mode != GameMode::Lobby)
        return;
    // The loading screen would lie over the search and the lobby until the battle starts, and the
    // player could reach neither the cancel button nor the rooms.
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->DisplayLoadingBar(false);
    // The loading bar is already hidden by now, so it goes away even when there is no arena view
    // to show in its place.
    ArenaView* arena = view.arenaView.Get();
    if (!arena)
        return;
    if (mode == GameMode::Arena)
        arena->DisplayArenaSearch(true);
    else
        arena->DisplayRooms(true);
}

void UIManager::DisplayRooms(const std::vector<protocol::RoomData>& rooms) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->DisplayRooms(rooms);
}

void UIManager::DisplayActiveRooms(const std::vector<protocol::ActiveRoomData>& rooms) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->DisplayActiveRooms(rooms);
}

// ---- The first-turn pick ----

void UIManager::DisplayRockPaperScissors() {
    // A ClosePick still waiting from an earlier result would close the pick that opens here, up to
    // five seconds into it.
    StopRoutine(pickClose);
    // Two countdowns running at once would each take one off pickOrderTimer, and the bar would
    // empty at twice the speed.
    StopRoutine(pickCountdown);
    if (ArenaView* arena = view.arenaView.Get()) {
        // Both are hidden without asking for the mode, since DisplayNeededPanels may have opened
        // either one.
        arena->DisplayArenaSearch(false);
        arena->DisplayRooms(false);
    }
    if (PickOrderView* pick = view.pickOrderView.Get())
        pick->DisplayRockPaperScissors(true);
    pickCountdown = StartRoutine(PickCountdown());
}

engine::Routine UIManager::PickCountdown() {
    // Only the bar: when it runs out the server decides.
    while (pickOrderTimer > 0) {
        // The wait comes before the step, so a countdown from 10 first moves the bar after one
        // second, to 0.9. The view is looked up again after each wait because it may have gone in
        // the meantime.
        co_await battle_ticks::Second();
        --pickOrderTimer;
        if (PickOrderView* pick = view.pickOrderView.Get())
            pick->UpdateTimerBar(static_cast<float>(pickOrderTimer) / kPickSeconds);
    }
}

void UIManager::DisplayRockPaperScissorsResults(int firstIndex, int secondIndex,
                                                const std::string& winnerPlayfabId, bool draw) {
    PickOrderView* pick = view.pickOrderView.Get();
    // Both picks are checked before the timer or the routines for a normal result are touched.
    // Without a view there is nothing to check against, and only the timer and the closing routine
    // are set.
    if (pick && (!pick->IsPick(firstIndex) || !pick->IsPick(secondIndex))) {
        // Nothing of it is shown, but the pick is over: the view closes rather than wait for ever.
        Log::Error("The pick result {} and {} names a pick the pick view does not have; the pick view "
                   "closes",
                   firstIndex, secondIndex);
        StopRoutine(pickClose);
        StopRoutine(pickCountdown);
        pick->DisplayRockPaperScissors(false);
        return;
    }
    // Puts the timer back to its full 10, which is where the next PickCountdown takes it up;
    // DisplayRockPaperScissors itself does not set it.
    pickOrderTimer = kPickSeconds;
    // With the earlier routine stopped, the five seconds count from the latest result.
    StopRoutine(pickClose);
    pickClose = StartRoutine(ClosePick());
    if (pick)
        pick->DisplayRockPaperScissorsResults(firstIndex, secondIndex, winnerPlayfabId == LocalPlayerId(),
                                              draw);
}

engine::Routine UIManager::ClosePick() {
    co_await engine::WaitForSecondsRealtime{kPickResultSeconds};
    if (PickOrderView* pick = view.pickOrderView.Get())
        pick->DisplayRockPaperScissors(false);
}

// ---- The card choice ----

void UIManager::DisplayCards(const std::vector<protocol::CardData>& cards) {
    // The cards of an earlier offer go first, or the new ones would be added beside them.
    engine::DestroyChildren(view.cardsParent);
    Show(view.cardsPopup, true);
    offeredCards = cards;
    ShowCards(cards);
}

// Passes the index on to pickCard if one is set. The sound and the delayed closing follow either
// way, so the popup also closes when nobody listens.
void UIManager::SelectCard(int index) {
    if (pickCard)
        pickCard(index);
    battle_ticks::PlaySound("CardSelect");
    StartRoutine(CloseCards());
}

engine::Routine UIManager::CloseCards() {
    co_await engine::WaitForSecondsRealtime{kCardsCloseSeconds};
    Show(view.cardsPopup, false);
}

// ---- Emotes ----

void UIManager::AssignDisplayEmote(std::function<void(const std::string&)> displayEmote) {
    const protocol::ProfileData profile = Profile::GetProfileData();
    // A profile without an emote list leaves the buttons as they were built.
    if (!profile.emotes)
        return;
    // Stops at the shorter of the two lists: with four buttons and six emotes the first four are
    // offered, and with two emotes the last two buttons stay untouched.
    for (std::size_t i = 0; i < view.emoteButtons.size() && i < profile.emotes->size(); ++i) {
        const std::string emote = (*profile.emotes)[i].value_or("");
        if (engine::Button* button = view.emoteButtons[i].button.Get()) {
            // Assigning again replaces the old listener; otherwise one click would send both the
            // old emote and the new one.
            button->onClick.RemoveAllListeners();
            // The callback and the emote name are captured by value because the listener outlives
            // this call. The interface is held by handle, so a click after it has gone only plays
            // the sound.
            button->onClick.AddListener([self = Handle<UIManager>(this), displayEmote, emote] {
                battle_ticks::PlaySound("Click");
                if (UIManager* ui = self.Get())
                    ui->SendEmote(displayEmote, emote);
            });
        }
        engine::Picture(view.emoteButtons[i].emoteImage, EmoteIcon(emote));
    }
}

void UIManager::SendEmote(const std::function<void(const std::string&)>& displayEmote,
                          const std::string& emote) {
    const double now = engine::Engine::Current().clock().time();
    // The tolerance lets a click through that falls on the end of the cooldown but lands a hair
    // early by rounding. After an emote at 30 seconds, one at 89 is refused and one at 90 is sent.
    // A refused click does not lengthen the wait.
    if (now + engine::kTimeEpsilon < nextEmote) {
        Log::Error("Stop spamming");
        return;
    }
    nextEmote = now + kEmoteCooldownSeconds;
    if (displayEmote)
        displayEmote(emote);
}

// Shows the emote on the first plate whose playerId matches. An unknown player changes nothing and
// makes no sound.
void UIManager::DisplayEmote(const std::string& emote, const std::string& playerId) {
    for (ProfileUI& plate : view.profileUIs) {
        if (plate.playerId != playerId)
            continue;
        if (engine::Image* image = plate.emoteImage.Get()) {
            const GameManager* game = GameManager::Instance();
            // An emote without an icon clears the picture here, whereas the buttons fall back to
            // the "Empty" icon.
            image->sprite = (game ? game->assetsManager.GetIcon(emote) : std::nullopt).value_or("");
            if (auto* animator = image->gameObject().GetComponent<engine::Animator>())
                animator->SetTrigger("Play");
        }
        battle_ticks::PlaySound("Emote");
        return;
    }
}

} // namespace game
