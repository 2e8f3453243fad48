/*
 * Drives the battle HUD's turns, skill panel, latency readout and tips. Awake relays the view
 * manager's unit events to this object's own listeners, and Start launches the endless readout and
 * tip routines. A turn change moves activeProfileUI, which the countdown reads through
 * ActivePlate. A selected unit fills the skill panel, and at full energy two taps highlight and
 * then activate its skill. Splash and info panel share the blockingInput flag.
 */
#include "battle/UIManager.h"

#include "backend/LoginManager.h"
#include "battle/BattleTicks.h"
#include "battle/GameController.h"
#include "battle/UnitView.h"
#include "battle/ViewManager.h"
#include "community/ArenaView.h"
#include "core/LoadingManager.h"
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
#include "net/MainNetworkManager.h"

#include <fmt/format.h>

#include <cmath>
#include <random>

namespace game {

using engine::Fill;
using engine::Handle;
using engine::Log;
using engine::Object;
using engine::Show;
using engine::Write;
using protocol::GameMode;

// ---- Creation and the routines that run from the start ----

void UIManager::Awake() {
    // A second instance stops here, before it subscribes to anything or starts the loading bar.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, false))
        return;
    unitMoveToken = ViewManager::OnUnitMove().Add([this] { onUnitMoved.Raise(); });
    unitAttackToken = ViewManager::OnUnitAttack().Add([this] { onUnitAttacked.Raise(); });
    unitCastSkillToken = ViewManager::OnUnitCastSkill().Add([this] { onUnitCastSkill.Raise(); });
    // A spectator has no result panel.
    gameEndPanels = {{GameMode::Arena, &UIManager::DisplayGameEndArena},
                     {GameMode::Lobby, &UIManager::DisplayGameEndArena},
                     {GameMode::Stage, &UIManager::DisplayGameEndStage},
                     {GameMode::Event, &UIManager::DisplayGameEndEvent},
                     {GameMode::Boss, &UIManager::DisplayGameEndBoss},
                     {GameMode::Underworld, &UIManager::DisplayGameEndUnderWorld},
                     {GameMode::Mine, &UIManager::DisplayGameEndMine},
                     {GameMode::SanctumOfMysteries, &UIManager::DisplayGameEndSOM},
                     {GameMode::Tutorial, &UIManager::DisplayGameTutorial}};
    StartRoutine(LoadingBar());
}

void UIManager::Start() {
    Write(view.gameTurnText, std::to_string(bossTurn));
    // The first emote of a battle goes at once.
    nextEmote = engine::Engine::Current().clock().time();
    latencyRoutine = StartRoutine(Latency());
    tipsRoutine = StartRoutine(ArenaTips());
}

// The lambdas added in Awake capture this, so they have to be removed before the object goes;
// otherwise a later unit move would call into a destroyed object.
void UIManager::OnDestroy() {
    ViewManager::OnUnitMove().Remove(unitMoveToken);
    ViewManager::OnUnitAttack().Remove(unitAttackToken);
    ViewManager::OnUnitCastSkill().Remove(unitCastSkillToken);
    ReleaseInstance();
}

engine::Routine UIManager::LoadingBar() {
    for (int elapsed = 0; elapsed < loadingTimer; ++elapsed) {
        // With loadingTimer at 3 this reports 0, 0.33 and 0.67, one second apart; the loop itself
        // never reports 1. The manager is looked up on each pass, so it may appear or go in
        // between.
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->UpdateProgress(static_cast<float>(elapsed) / static_cast<float>(loadingTimer));
        co_await battle_ticks::Second();
    }
}

engine::Color UIManager::PingColor(int milliseconds) {
    // The highest limit is tested first and both limits are exclusive: 351 is red, 350 yellow, 241
    // yellow and 240 green.
    if (milliseconds > 350)
        return kPingRed;
    if (milliseconds > 240)
        return kPingYellow;
    return kPingGreen;
}

engine::Routine UIManager::Latency() {
    // The link's round trip settles only after a while, so the readout climbs on its own at first.
    for (int tick = 0; tick < kUnmeasuredLatencyTicks; ++tick) {
        // Over 110 ticks of 0.1 s this climbs from 2 ms to 220 ms in about 11 s, leaving the
        // label's colour alone.
        intPing += 2;
        Write(view.ping, fmt::format("{}ms", intPing));
        co_await engine::WaitForSecondsRealtime{kLatencySeconds};
    }
    for (;;) {
        const MainNetworkManager* network = MainNetworkManager::Instance();
        // Converts seconds to whole milliseconds, dropping the fraction: 0.0459 becomes 45.
        // Without a network manager the readout is a green 0 ms.
        intPing = network ? static_cast<int>(std::trunc(network->RoundTripTime() * 1000)) : 0;
        if (engine::Text* ping = view.ping.Get()) {
            ping->text = fmt::format("{}ms", intPing);
            ping->color = PingColor(intPing);
        }
        co_await engine::WaitForSecondsRealtime{kLatencySeconds};
    }
}

std::string UIManager::GetRandomArenaTip() {
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive, hence size minus one: five tips give the indices 0 to 4. The
    // static generator is seeded once, on the first call.
    std::uniform_int_distribution<std::size_t> pick(0, kArenaTips.size() - 1);
    return kArenaTips[pick(generator)];
}

engine::Routine UIManager::ArenaTips() {
    for (;;) {
        if (ArenaView* arena = view.arenaView.Get())
            arena->UpdateTipsTerm(GetRandomArenaTip());
        co_await engine::WaitForSecondsRealtime{kTipSeconds};
        co_await engine::NextFrame{};
    }
}

std::string UIManager::LocalPlayerId() {
    const LoginManager* login = LoginManager::Instance();
    return login ? login->GetPlayerID() : std::string();
}

// ---- Actions ----

void UIManager::AssignSkillButtonAction(Action skillHighlight, Action skillActivate) {
    skillHighlightAction = std::move(skillHighlight);
    skillActivateAction = std::move(skillActivate);
}

void UIManager::OnEndTurnClicked() {
    battle_ticks::PlaySound("Click");
    // Calling an empty std::function throws, so a click before the agent has filled the slot only
    // plays the sound.
    if (endTurnAction)
        endTurnAction();
}

void UIManager::SetInfoPanelOn(bool active) {
    battle_ticks::PlaySound("Click");
    Show(view.infoPanel, active);
    // This is one flag, not a count: the skill splash writes it as well, and the last write holds.
    blockingInput = active;
}

engine::EventToken UIManager::AddOnLocalPlayerEndTurn(std::function<void()> listener) {
    return onLocalPlayerEndTurn.Add(std::move(listener));
}

void UIManager::RemoveOnLocalPlayerEndTurn(engine::EventToken token) {
    onLocalPlayerEndTurn.Remove(token);
}

// ---- Turns ----

ProfileUI* UIManager::ActivePlate() {
    // The index is kept between turns while the plates sit in a public vector, so it is checked
    // again on each use. Callers must handle null.
    if (!activeProfileUI || *activeProfileUI >= view.profileUIs.size())
        return nullptr;
    return &view.profileUIs[*activeProfileUI];
}

void UIManager::SetEndTurnButtonState(bool state, int turnLength) {
    // The outgoing plate has to be cleared before activeProfileUI changes below, or its glow and
    // timer would stay on.
    if (ProfileUI* plate = ActivePlate()) {
        Show(plate->glowPanel, false);
        Write(plate->timerText, "");
        Fill(plate->timerImage, 0);
    }
    // Every turn start and every turn end counts down the remaining turns.
    --bossTurn;
    Write(view.gameTurnText, std::to_string(bossTurn));
    // Raised when state is true and before the new plate is chosen, so a listener that reads
    // ActiveProfileUI still gets the previous one.
    if (state)
        onLocalPlayerEndTurn.Raise();
    const std::string local = LocalPlayerId();
    activeProfileUI.reset();
    for (std::size_t i = 0; i < view.profileUIs.size(); ++i) {
        // True picks the first plate with the local id, false the first with another id. With
        // plates A and B and B local, true gives 1 and false gives 0. If none matches, no plate is
        // active and the countdown runs unseen.
        if ((view.profileUIs[i].playerId == local) == state) {
            activeProfileUI = i;
            break;
        }
    }
    if (engine::Button* endTurn = view.endTurnButton.Get())
        endTurn->interactable = state;
    // Without this stop the old countdown would go on writing its own seconds to the new plate.
    StopRoutine(playerTurnTimer);
    playerTurnTimer = StartRoutine(TurnCountdown(turnLength));
}

engine::Routine UIManager::TurnCountdown(int turnLength) {
    const int total = turnLength;
    // For a length of 30 the fill goes from 30/30 down to 1/30. The last values stay until the
    // next turn change clears them. A length of zero or less skips the loop, so the division never
    // sees zero.
    for (int left = turnLength; left > 0; --left) {
        if (ProfileUI* plate = ActivePlate()) {
            Show(plate->glowPanel, true);
            Write(plate->timerText, std::to_string(left));
            Fill(plate->timerImage, static_cast<float>(left) / static_cast<float>(total));
        }
        co_await battle_ticks::Second();
    }
}

// ---- Skill panel ----

UnitView* UIManager::SelectedUnit() const {
    return selectedUnit.Get();
}

// Fills the panel from the unit's current data. Null empties the selection but leaves pictures and
// bars as they are; ResetSkillButton is what blanks them.
void UIManager::UpdateSkillButton(UnitView* unitView) {
    Show(view.activedText, false);
    // Raised on refreshes and for null too, and before selectedUnit changes, so a listener that
    // calls SelectedUnit gets the earlier unit.
    onUnitSelected.Raise();
    selectedUnit = Handle<UnitView>(unitView);
    if (!unitView)
        return;
    const protocol::UnitData& data = unitView->Data();
    const auto& details = unitView->Details();
    engine::Picture(view.characterImage, details ? details->rectIcon : view.defaultImage);
    Write(view.skillDesc,
          details ? engine::Engine::Current().localization().Translate(details->skillDescription) : "");
    const int energy = unitView->Energy();
    // Energy is measured against 100, so 40 fills the bar to 0.4.
    const float energyFill = static_cast<float>(energy) / 100.0f;
    Fill(view.skillPercentage, energyFill);
    // A record without hit points shows an empty bar.
    Fill(view.healthPerc, data.maxHP > 0 ? static_cast<float>(data.hp) / static_cast<float>(data.maxHP) : 0);
    Write(view.healthText, fmt::format("{} / {}", data.hp, data.maxHP));
    Fill(view.resourcePerc, energyFill);
    Write(view.resourceText, fmt::format("{} / {}", energy, 100));
    if (engine::Animator* animator = view.skillAnimator.Get())
        animator->SetBool("Active", energy == 100);
    if (energy != 100)
        return;
    if (engine::Button* skill = view.skillButton.Get()) {
        // Clearing first keeps repeated refreshes from stacking handlers. A refresh at full energy
        // also takes a half-finished activation back to the first tap.
        skill->onClick.RemoveAllListeners();
        skill->onClick.AddListener(engine::Wire(this, &UIManager::FirstSkillTap));
    }
}

void UIManager::FirstSkillTap() {
    if (skillHighlightAction)
        skillHighlightAction();
    // The highlight action has already run, so if it refreshed the panel, the second-tap state set
    // from here on still wins.
    Show(view.activedText, true);
    if (engine::Button* skill = view.skillButton.Get()) {
        skill->onClick.RemoveAllListeners();
        skill->onClick.AddListener(engine::Wire(this, &UIManager::SecondSkillTap));
    }
    battle_ticks::PlaySound("Click");
}

void UIManager::SecondSkillTap() {
    // Runs before the reset because the reset empties selectedUnit, which the action may still
    // need to read.
    if (skillActivateAction)
        skillActivateAction();
    ResetSkillButton();
    battle_ticks::PlaySound("Click");
}

void UIManager::RefreshSkillButton() {
    UpdateSkillButton(selectedUnit.Get());
}

void UIManager::RefreshSkillButton(const UnitView& unitView) {
    // Compares addresses, so another unit with equal data does not match. If the selected unit is
    // gone the handle gives null, which never equals a reference.
    if (selectedUnit.Get() == &unitView)
        UpdateSkillButton(selectedUnit.Get());
}

void UIManager::ResetSkillButton() {
    Show(view.activedText, false);
    engine::Picture(view.characterImage, view.defaultImage);
    Fill(view.skillPercentage, 0);
    if (engine::Button* skill = view.skillButton.Get())
        skill->onClick.RemoveAllListeners();
    if (engine::Animator* animator = view.skillAnimator.Get())
        animator->SetBool("Active", false);
    // The idle panel shows a full health bar and an empty energy bar, both without text.
    Fill(view.healthPerc, 1);
    Write(view.healthText, "");
    Write(view.resourceText, "");
    Fill(view.resourcePerc, 0);
    selectedUnit.Reset();
}

// Shows the splash at once and hands its ending to the battle controller's queue. Units without
// details or a splash picture return before input is blocked.
void UIManager::DisplaySkillView(const std::optional<protocol::UnitDetails>& unitDetails) {
    if (!unitDetails || unitDetails->splashImage.empty())
        return;
    blockingInput = true;
    engine::Picture(view.skillSplash, unitDetails->splashImage);
    Show(view.skillNameParent, true);
    Write(view.skillName, engine::Engine::Current().localization().Translate(unitDetails->skill));
    // The queued routine is what unblocks input; with no controller nothing would run it, so the
    // block is lifted here.
    if (GameController* controller = GameController::Instance())
        controller->EnqueueVFXSkillsCoroutine(*this, SkillSplashEnd(*unitDetails));
    else
        blockingInput = false;
}

// Takes the details by value: the routine waits in a queue and outlives the caller's reference, so
// it needs its own copy.
engine::Routine UIManager::SkillSplashEnd(protocol::UnitDetails unitDetails) {
    battle_ticks::PlaySound("Skill");
    if (SoundManager* sound = SoundManager::Instance(); sound && !unitDetails.onCastSkillVoiceLine.empty())
        sound->PlayVFXSound(unitDetails.onCastSkillVoiceLine, false);
    co_await engine::WaitForSecondsRealtime{kSplashSeconds};
    co_await engine::NextFrame{};
    Show(view.skillNameParent, false);
    if (SoundManager* sound = SoundManager::Instance(); sound && !unitDetails.onCastSkillEffect.empty())
        sound->PlayVFXSound(unitDetails.onCastSkillEffect, false);
    // Input comes back only after the splash is hidden, 1.5 s and a frame after this routine
    // began.
    blockingInput = false;
}

} // namespace game
