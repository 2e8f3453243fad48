// The battle interface from the set-up to the start of play, and its reset between levels: the plates,
// the banner and the pre-match countdown, the mode's dressing, the door and the match timer.
#include "battle/BattleTicks.h"
#include "battle/UIManager.h"

#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/RemoteImageLoader.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/AnimatedImage.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "net/MainNetworkManager.h"
#include "platform/analytics/AnalyticsClient.h"
#include "protocol/EnumNames.h"
#include "world/LevelSelectionLogic.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

using engine::Fill;
using engine::Handle;
using engine::Log;
using engine::Object;
using engine::Show;
using engine::Write;
using protocol::GameMode;

namespace {

// An empty optional means that no sprite is known under the name, or that there is no game
// manager. FillPlate relies on this to tell a built-in picture from one that has to be fetched.
std::optional<std::string> KnownSprite(const std::string& name) {
    const GameManager* game = GameManager::Instance();
    if (!game)
        return std::nullopt;
    return game->GetSprite(name);
}

} // namespace

engine::Routine battle_ticks::Second() {
    // Waits on real time, plus one frame, so each step of a countdown lasts slightly longer than a
    // second.
    co_await engine::WaitForSecondsRealtime{1};
    co_await engine::NextFrame{};
}

// Sounds are optional: without a sound manager the call does nothing, so callers need no check.
void battle_ticks::PlaySound(const char* name) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound(name, false);
}

// ---- The mode's dressing ----

void GameModeItems::Active(const Handle<engine::Image>& background, int level) const {
    if (SoundManager* sound = SoundManager::Instance())
        sound->ChangeBackgoundMusic(engine::Engine::Current().audio().Clip(backgroundMusic));
    Show(gameModeParent, true);
    // Both bounds are inclusive and the first match wins. With ranges 1 to 10 and 11 to 20, level
    // 10 takes the first entry and level 11 the second. For a stage the entry's position also
    // becomes the selected theme, so the order of the list matters.
    const auto chosen =
        std::find_if(gameModeBackgrounds.begin(), gameModeBackgrounds.end(), [level](const auto& entry) {
            return entry.minLevel <= level && level <= entry.maxLevel;
        });
    engine::Picture(background, chosen == gameModeBackgrounds.end() ? "" : chosen->backgroundSprite);
    // The campaign map opens on the chapter of the stage just played.
    if (gameMode == GameMode::Stage)
        LevelSelectionLogic::SelectedTheme() =
            chosen == gameModeBackgrounds.end()
                ? -1
                : static_cast<std::int32_t>(chosen - gameModeBackgrounds.begin());
    for (const Handle<Object>& item : itemsToDeactive)
        Show(item, false);
    // Run last, when the mode's parent is shown and its unwanted items are hidden. Empty actions
    // are skipped.
    for (const auto& action : actionOnActivation)
        if (action)
            action();
}

// ---- Set-up ----

void UIManager::SetupUI(const std::vector<protocol::ProfileData>& profiles, protocol::GameMode mode,
                        int battleLevel) {
    // Stored first, because the start event at the end of this method and the result panels later
    // read these members.
    level = battleLevel;
    gameMode = mode;
    // Undoes DisplayGameEnd, which deactivates the button's object when a battle is over.
    if (engine::Button* skill = view.skillButton.Get())
        skill->gameObject().SetActive(true);
    *MainNetworkManager::gameMode = mode;
    Show(view.bannerObject, true);
    Write(view.bannerText, fmt::format("{}\n{}", protocol::GameModeName(mode), battleLevel));
    Write(view.somLevelText, fmt::format("Level {}", battleLevel));

    // An optional index into the plates. It stays empty when the view has none, so a value always
    // refers to an existing plate.
    activeProfileUI.reset();
    if (!view.profileUIs.empty()) {
        activeProfileUI = 0;
        ProfileUI& first = view.profileUIs[0];
        Show(first.glowPanel, false);
        Write(first.timerText, "");
        Fill(first.timerImage, 0);
    }
    // A countdown left from an earlier set-up is stopped first; two at once would both write to
    // the timer.
    StopRoutine(playerTurnTimer);
    playerTurnTimer = StartRoutine(TurnCountdown(kFirstTurnSeconds));

    // The server sends one profile per plate, in plate order; a short list leaves the other plates.
    if (profiles.size() != view.profileUIs.size())
        Log::Warning("The battle set-up has {} profiles for {} plates", profiles.size(),
                     view.profileUIs.size());
    playersProfiles.clear();
    for (std::size_t i = 0; i < view.profileUIs.size() && i < profiles.size(); ++i) {
        // Copied because FillPlate writes its defaults into the profile. The completed copy is
        // kept, so playersProfiles holds the same names and pictures as the plates.
        protocol::ProfileData profile = profiles[i];
        FillPlate(profile, view.profileUIs[i]);
        playersProfiles.push_back(std::move(profile));
    }

    StartRoutine(PreMatchCountdown(mode));
    // The mode is dressed once, and later set-ups of the same interface skip this. The flag is set
    // even when the view has no entry for the mode, so the search is not repeated.
    if (!gameModeItemsActived) {
        const auto items =
            std::find_if(view.gameModeItems.begin(), view.gameModeItems.end(),
                         [mode](const GameModeItems& entry) { return entry.gameMode == mode; });
        if (items != view.gameModeItems.end())
            items->Active(view.background, battleLevel);
        gameModeItemsActived = true;
    }
    SendBattleStartEvent();
}

void UIManager::FillPlate(protocol::ProfileData& profile, ProfileUI& plate) {
    // A missing id and an empty one are treated alike, and either marks the computer opponent. For
    // a real player the picture and frame are completed separately, so one can be the player's own
    // while the other is the default.
    if (profile.playerId.value_or("").empty()) {
        // The computer opponent.
        profile.image = kComputerImage;
        profile.frame = kDefaultFrame;
        profile.playerName = kComputerName;
        profile.playerId = kComputerPlayerId;
    } else {
        if (profile.image.value_or("").empty())
            profile.image = kDefaultImage;
        if (profile.frame.value_or("").empty())
            profile.frame = kDefaultFrame;
    }
    // The id can be dereferenced because the branches above leave it filled. The same holds for
    // the image and the frame below.
    plate.playerId = *profile.playerId;
    for (const auto& label : plate.playerName)
        Write(label, profile.playerName.value_or(""));
    // Written for a member of a guild only, in brackets: "Owls" appears as "[Owls]".
    if (const std::string guild = profile.guildName.value_or(""); !guild.empty())
        Write(plate.playerGuild, "[" + guild + "]");
    for (const auto& label : plate.playerLevel)
        Write(label, std::to_string(profile.level));

    const std::string& image = *profile.image;
    // The picture is chosen in three steps: a sprite the game knows by that name, then an animated
    // image when the text contains ".gif", and otherwise a still image loaded from the address.
    const auto sprite = KnownSprite(image);
    const auto frame = KnownSprite(*profile.frame);
    // The icon list sets the number of rounds. The lists of animated images and frames may be
    // shorter, so each is checked against its own size before it is indexed.
    for (std::size_t j = 0; j < plate.playerIcon.size(); ++j) {
        const Handle<engine::AnimatedImage> gif =
            j < plate.playerIconGif.size() ? plate.playerIconGif[j] : Handle<engine::AnimatedImage>();
        if (sprite) {
            engine::Picture(plate.playerIcon[j], *sprite);
        } else if (image.find(".gif") != std::string::npos) {
            // Another player's portrait by address: fetched under the loader's limits, the plate's own
            // picture stays when it fails.
            RemoteImageLoader::Play(gif, image);
            engine::Picture(plate.playerIcon[j], view.gifBG);
        } else {
            // The still image goes into the icon, and the animated image beside it is given the
            // empty texture so that it shows no picture of its own.
            RemoteImageLoader::Load(plate.playerIcon[j], image, false);
            if (engine::AnimatedImage* player = gif.Get())
                player->texture = view.emptyBG;
        }
        if (j < plate.playerFrame.size())
            engine::Picture(plate.playerFrame[j], frame.value_or(""));
    }

    // When no rank matches the trophies, the borders keep the picture they have.
    if (const auto rank = RankView::Find(view.rankViews, profile.trophies))
        for (const auto& border : plate.rankBoarder)
            engine::Picture(border, rank->rankIcon);
}

void UIManager::SendBattleStartEvent() const {
    auto* analytics = platform::analytics::CurrentAnalytics();
    if (!analytics)
        return;
    // The values come from the local player's own profile, not from the profiles sent for the
    // plates.
    const protocol::ProfileData local = Profile::GetProfileData();
    const std::string playerId = local.playerId.value_or("");
    const Settings& settings = Settings::Current();
    // A stage reports its level and an arena battle the player's trophies. The other modes send no
    // start event.
    if (gameMode == GameMode::Stage)
        analytics->TrackEvent(settings.stageBattleStartEventToken,
                              {{"stage", std::to_string(level)}, {"playerid", playerId}});
    else if (gameMode == GameMode::Arena)
        analytics->TrackEvent(settings.arenaBattleStartEventToken,
                              {{"trophy", std::to_string(local.trophies)}, {"playerid", playerId}});
}

engine::Routine UIManager::PreMatchCountdown(protocol::GameMode mode) {
    // Only these two modes show the countdown panel, but the count runs in every mode, because its
    // end also hides the banner.
    if (mode == GameMode::Arena || mode == GameMode::Lobby)
        Show(view.preMatchPanel, true);
    // The number is written before each wait, so a count of 3 shows 3, 2 and 1, and the panel
    // closes where 0 would appear.
    for (int left = kPreMatchSeconds; left > 0; --left) {
        Write(view.panelTimer, std::to_string(left));
        co_await battle_ticks::Second();
    }
    Show(view.preMatchPanel, false);
    Show(view.bannerObject, false);
}

// ---- Start of play ----

engine::Routine UIManager::SetGameTimer(int terminateTime) {
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->DisplayLoadingBar(false);
    if (engine::Animator* door = view.doorAnimator.Get())
        door->SetTrigger("Open");
    // The loading picture stays until the door has had time to open, and the match timer starts
    // only after that.
    co_await engine::WaitForSeconds{kDoorOpenSeconds};
    Show(view.doorLoading, false);
    // Set before the timer starts, because MatchTimer reads this member and counts it down in
    // place. A timer that is still running is stopped first, or two would each take a second off.
    gameTerminateTime = terminateTime;
    StopRoutine(matchTimer);
    matchTimer = StartRoutine(MatchTimer());
    // Bound by the local agent before play; an interface without an agent reports nothing.
    if (playerLoaded)
        playerLoaded();
    else
        Log::Error("The start of play has no agent to report PlayerLoaded");
    *MainNetworkManager::gameplayLoaded = true;
}

engine::Routine UIManager::MatchTimer() {
    for (;;) {
        // Tested before the number is written. A time of 3 shows 3, 2 and 1 and then the banner,
        // without a 0; a time of 0 or less brings the banner at once.
        if (gameTerminateTime <= 0) {
            Show(view.deathMatchBanner, true);
            co_return;
        }
        Write(view.gameTimerText, std::to_string(gameTerminateTime));
        co_await battle_ticks::Second();
        --gameTerminateTime;
    }
}

// ---- Reset between levels ----

void UIManager::Reset() {
    Show(view.doorLoading, true);
    if (engine::Animator* door = view.doorAnimator.Get())
        door->SetTrigger("Close");
    // Cleared at once rather than after the door has closed: the next level's set-up and spawns may
    // follow in the same burst, and a late clearing would take their rows and countdown away.
    for (engine::RoutineHandle* routine :
         {&playerTurnTimer, &matchTimer, &latencyRoutine, &tipsRoutine, &pickCountdown, &pickClose})
        StopRoutine(*routine);
    // Done after the routines have stopped, so none of them runs on over the cleared rows.
    ClearRows();
    ResetSkillButton();
    // The arena result switches the button off, so it has to be made usable again here.
    if (engine::Button* skill = view.skillButton.Get())
        skill->interactable = true;
}

} // namespace game
