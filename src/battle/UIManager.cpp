#include "battle/UIManager.h"

#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "battle/GameController.h"
#include "battle/UnitView.h"
#include "battle/ViewManager.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "net/MainNetworkManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace game {

using engine::Handle;
using engine::Log;
using engine::Object;
using protocol::GameMode;

namespace {

constexpr int kPickSeconds = 10;
constexpr double kPickResultSeconds = 5;
constexpr double kCardsCloseSeconds = 1.2;
constexpr double kEmoteCooldownSeconds = 60;
constexpr std::size_t kEmoteButtons = 4;

void Show(const Handle<Object>& object, bool active) {
    if (Object* target = object.Get())
        target->SetActive(active);
}

void Fill(const Handle<engine::Image>& image, float amount) {
    if (engine::Image* target = image.Get())
        target->SetFillAmount(amount);
}

void Write(const Handle<engine::Text>& label, std::string text) {
    if (engine::Text* target = label.Get())
        target->text = std::move(text);
}

void PlaySound(const char* name) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound(name, false);
}

// A wait of one second of real time and one frame: a tick of the interface's countdowns.
engine::Routine Tick() {
    co_await engine::WaitForSecondsRealtime{1};
    co_await engine::NextFrame{};
}

} // namespace

void UIManager::Awake() {
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, false))
        return;
    unitMoveToken = ViewManager::OnUnitMove().Add([this] { onUnitMoved.Raise(); });
    unitAttackToken = ViewManager::OnUnitAttack().Add([this] { onUnitAttacked.Raise(); });
    unitCastSkillToken = ViewManager::OnUnitCastSkill().Add([this] { onUnitCastSkill.Raise(); });
}

void UIManager::Start() {
    // The first emote of a battle goes at once.
    nextEmote = engine::Engine::Current().clock().time();
}

void UIManager::OnDestroy() {
    ViewManager::OnUnitMove().Remove(unitMoveToken);
    ViewManager::OnUnitAttack().Remove(unitAttackToken);
    ViewManager::OnUnitCastSkill().Remove(unitCastSkillToken);
    ReleaseInstance();
}

std::string UIManager::LocalPlayerId() {
    const LoginManager* login = LoginManager::Instance();
    return login ? login->GetPlayerID() : std::string();
}

ProfileUI* UIManager::ActivePlate() {
    if (!activeProfileUI || *activeProfileUI >= view.profileUIs.size())
        return nullptr;
    return &view.profileUIs[*activeProfileUI];
}

void UIManager::AssignSkillButtonAction(Action skillHighlight, Action skillActivate) {
    skillHighlightAction = std::move(skillHighlight);
    skillActivateAction = std::move(skillActivate);
}

void UIManager::AssignDisplayEmote(std::function<void(const std::string&)> displayEmote) {
    const protocol::ProfileData profile = Profile::GetProfileData();
    if (!profile.emotes)
        return;
    const GameManager* game = GameManager::Instance();
    for (std::size_t i = 0; i < view.emoteButtons.size() && i < profile.emotes->size(); ++i) {
        const std::string emote = (*profile.emotes)[i].value_or("");
        if (engine::Button* button = view.emoteButtons[i].button.Get()) {
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([self = Handle<UIManager>(this), displayEmote, emote] {
                PlaySound("Click");
                UIManager* ui = self.Get();
                if (!ui)
                    return;
                const double now = engine::Engine::Current().clock().time();
                if (now + engine::kTimeEpsilon < ui->nextEmote) {
                    Log::Error("Stop spamming");
                    return;
                }
                ui->nextEmote = now + kEmoteCooldownSeconds;
                if (displayEmote)
                    displayEmote(emote);
            });
        }
        if (engine::Image* image = view.emoteButtons[i].emoteImage.Get()) {
            const auto icon = game ? game->assetsManager.GetIcon(emote) : std::nullopt;
            image->sprite = icon.value_or("Empty");
        }
    }
}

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
    ArenaView* arena = view.arenaView.Get();
    if (!arena)
        return;
    if (*MainNetworkManager::gameMode == GameMode::Arena)
        arena->DisplayArenaSearch(true);
    else if (*MainNetworkManager::gameMode == GameMode::Lobby)
        arena->DisplayRooms(true);
}

void UIManager::SetEndTurnButtonState(bool state, int turnLength) {
    if (ProfileUI* plate = ActivePlate()) {
        Show(plate->glowPanel, false);
        Write(plate->timerText, "");
        Fill(plate->timerImage, 0);
    }
    // Every turn start and every turn end counts down the remaining turns.
    --bossTurn;
    Write(view.gameTurnText, std::to_string(bossTurn));
    if (state)
        onLocalPlayerEndTurn.Raise();
    const std::string local = LocalPlayerId();
    activeProfileUI.reset();
    for (std::size_t i = 0; i < view.profileUIs.size(); ++i) {
        if ((view.profileUIs[i].playerId == local) == state) {
            activeProfileUI = i;
            break;
        }
    }
    if (engine::Button* endTurn = view.endTurnButton.Get())
        endTurn->interactable = state;
    StopRoutine(playerTurnTimer);
    playerTurnTimer = StartRoutine(TurnCountdown(turnLength));
}

engine::Routine UIManager::TurnCountdown(int turnLength) {
    const int total = turnLength;
    for (int left = turnLength; left > 0; --left) {
        if (ProfileUI* plate = ActivePlate()) {
            Show(plate->glowPanel, true);
            Write(plate->timerText, std::to_string(left));
            Fill(plate->timerImage, static_cast<float>(left) / static_cast<float>(total));
        }
        co_await Tick();
    }
}

void UIManager::ResetSkillButton() {
    Show(view.activedText, false);
    if (engine::Image* image = view.characterImage.Get())
        image->sprite = view.defaultImage;
    Fill(view.skillPercentage, 0);
    if (engine::Button* skill = view.skillButton.Get())
        skill->onClick.RemoveAllListeners();
    if (engine::Animator* animator = view.skillAnimator.Get())
        animator->SetBool("Active", false);
    Fill(view.healthPerc, 1);
    Write(view.healthText, "");
    Write(view.resourceText, "");
    Fill(view.resourcePerc, 0);
    selectedUnit.Reset();
}

void UIManager::OnEndTurnClicked() {
    PlaySound("Click");
    if (endTurnAction)
        endTurnAction();
}

void UIManager::DisplayRooms(const std::vector<protocol::RoomData>& rooms) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->DisplayRooms(rooms);
}

void UIManager::DisplayActiveRooms(const std::vector<protocol::ActiveRoomData>& rooms) {
    if (ArenaView* arena = view.arenaView.Get())
        arena->DisplayActiveRooms(rooms);
}

void UIManager::DisplayRockPaperScissors() {
    StopRoutine(pickClose);
    StopRoutine(pickCountdown);
    if (ArenaView* arena = view.arenaView.Get()) {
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
        co_await Tick();
        --pickOrderTimer;
        if (PickOrderView* pick = view.pickOrderView.Get())
            pick->UpdateTimerBar(static_cast<float>(pickOrderTimer) / kPickSeconds);
    }
}

void UIManager::DisplayRockPaperScissorsResults(int firstIndex, int secondIndex,
                                                const std::string& winnerPlayfabId, bool draw) {
    PickOrderView* pick = view.pickOrderView.Get();
    if (pick && (!pick->IsPick(firstIndex) || !pick->IsPick(secondIndex))) {
        Log::Error("The pick result {} and {} names a pick the pick view does not have", firstIndex,
                   secondIndex);
        return;
    }
    pickOrderTimer = kPickSeconds;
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

void UIManager::DisplayCards(const std::vector<protocol::CardData>& cards) {
    if (Object* parent = view.cardsParent.Get())
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            engine::Destroy(parent->child(i));
    Show(view.cardsPopup, true);
    // The card views that show them come with the battle widgets.
    offeredCards = cards;
}

void UIManager::SelectCard(int index) {
    if (pickCard)
        pickCard(index);
    PlaySound("CardSelect");
    StartRoutine(CloseCards());
}

engine::Routine UIManager::CloseCards() {
    co_await engine::WaitForSecondsRealtime{kCardsCloseSeconds};
    Show(view.cardsPopup, false);
}

engine::EventToken UIManager::AddOnLocalPlayerEndTurn(std::function<void()> listener) {
    return onLocalPlayerEndTurn.Add(std::move(listener));
}

void UIManager::RemoveOnLocalPlayerEndTurn(engine::EventToken token) {
    onLocalPlayerEndTurn.Remove(token);
}

// ---- Set-up and start of play ----

void UIManager::SetupUI(const std::vector<protocol::ProfileData>& profiles, protocol::GameMode mode,
                        int battleLevel) {
    level = battleLevel;
    gameMode = mode;
    *MainNetworkManager::gameMode = mode;
    if (engine::Button* skill = view.skillButton.Get())
        skill->gameObject().SetActive(true);
    activeProfileUI.reset();
    if (!view.profileUIs.empty()) {
        activeProfileUI = 0;
        ProfileUI& first = view.profileUIs[0];
        Show(first.glowPanel, false);
        Write(first.timerText, "");
        Fill(first.timerImage, 0);
    }
    StopRoutine(playerTurnTimer);
    playerTurnTimer = StartRoutine(TurnCountdown(60));

    playersProfiles.clear();
    for (std::size_t i = 0; i < view.profileUIs.size() && i < profiles.size(); ++i) {
        protocol::ProfileData profile = profiles[i];
        ProfileUI& plate = view.profileUIs[i];
        if (profile.playerId.value_or("").empty()) {
            // The computer opponent.
            profile.image = "RedEvilElfMageIcon";
            profile.frame = "DefaultFrame";
            profile.playerName = "Skeleton Master's Minion";
            profile.playerId = "AI";
        } else {
            if (profile.image.value_or("").empty())
                profile.image = "Tamberlow_Icon";
            if (profile.frame.value_or("").empty())
                profile.frame = "DefaultFrame";
        }
        plate.playerId = profile.playerId.value_or("");
        Write(plate.playerName, profile.playerName.value_or(""));
        playersProfiles.push_back(std::move(profile));
    }
}

engine::Routine UIManager::SetGameTimer(int terminateTime) {
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->DisplayLoadingBar(false);
    co_await engine::WaitForSeconds{kDoorOpenSeconds};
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
        if (gameTerminateTime <= 0) {
            Show(view.deathMatchBanner, true);
            co_return;
        }
        Write(view.gameTimerText, std::to_string(gameTerminateTime));
        co_await Tick();
        --gameTerminateTime;
    }
}

// ---- Info rows ----

void UIManager::ShowRow(const UnitInfoRow& info) {
    const protocol::CharacterData& record = *info.record;
    Write(info.name, record.name.value_or(""));
    Write(info.health, fmt::format("{} / {}", record.hp, record.maxHP));
    Write(info.energy, std::to_string(record.energy));
}

void UIManager::AddCharacterInfo(std::shared_ptr<const protocol::CharacterData> characterData,
                                 const std::optional<protocol::UnitDetails>& unitDetails,
                                 const std::string& type, const std::string& playerName) {
    if (type != UnitView::kHeroType || !characterData)
        return;
    const bool ally = playerName.empty() ? characterData->ownerPlayfabId.value_or("") == LocalPlayerId()
                                         : playerName == "Player0";
    Object* parent = ally ? view.allyUnitParent.Get() : view.otherUnitParent.Get();
    UnitInfoRow info;
    info.record = std::move(characterData);
    if (parent) {
        Object& row = parent->AddChild("UnitInfo");
        info.row = Handle<Object>(&row);
        info.name = Handle<engine::Text>(&engine::MakeText(row, "Name", ""));
        info.health = Handle<engine::Text>(&engine::MakeText(row, "Health", ""));
        info.energy = Handle<engine::Text>(&engine::MakeText(row, "Energy", ""));
    }
    ShowRow(info);
    (ally ? playerUnitInfos : otherUnitInfos).push_back(std::move(info));
    cachedUnitDetails.push_back(unitDetails);
}

void UIManager::UpdateCharacterInfo(const protocol::CharacterData& characterData, const std::string& type) {
    if (type != UnitView::kHeroType)
        return;
    for (const auto* rows : {&playerUnitInfos, &otherUnitInfos})
        for (const UnitInfoRow& info : *rows)
            if (info.record.get() == &characterData) {
                ShowRow(info);
                return;
            }
}

// ---- Drops, game end, reset ----

void UIManager::DisplayDrops(const std::vector<protocol::DroppedRewards>& droppedRewards) {
    PlaySound("CurrencyGain");
    for (const protocol::DroppedRewards& reward : droppedRewards) {
        if (reward.amount == 0)
            continue;
        const std::string itemType = reward.itemType.value_or("");
        auto counter = std::find_if(dropInfos.begin(), dropInfos.end(),
                                    [&](const DropCounter& drop) { return drop.itemType == itemType; });
        if (counter == dropInfos.end()) {
            DropCounter drop{itemType, 0, {}};
            if (Object* parent = view.dropsParent.Get())
                drop.text = Handle<engine::Text>(&engine::MakeText(*parent, itemType, "0"));
            dropInfos.push_back(std::move(drop));
            counter = std::prev(dropInfos.end());
        }
        counter->total += reward.amount;
        Write(counter->text, std::to_string(counter->total));
    }
}

engine::Routine UIManager::DisplayGameEnd(std::string respond, protocol::GameMode mode, bool win) {
    *MainNetworkManager::gameEnded = true;
    if (engine::Animator* animator = view.skillAnimator.Get())
        animator->SetBool("Active", false);
    co_await engine::WaitForSeconds{kGameEndSeconds};
    co_await engine::NextFrame{};
    if (engine::Button* skill = view.skillButton.Get())
        skill->gameObject().SetActive(false);
    onGameEnded.Raise();
    // A spectator has no result panel.
    if (mode == GameMode::Spectator)
        co_return;
    gameEndShown = GameEndResult{mode, win, std::move(respond)};
    PlaySound(win ? "Win" : "Lose");
    Show(view.resultPanel, true);
    Write(view.resultText, win ? "Win" : "Lose");
}

void UIManager::Reset() {
    // Cleared at once: the next level's set-up and spawns may follow in the same burst.
    StopRoutine(playerTurnTimer);
    StopRoutine(matchTimer);
    StopRoutine(pickCountdown);
    StopRoutine(pickClose);
    for (const auto* rows : {&playerUnitInfos, &otherUnitInfos})
        for (const UnitInfoRow& info : *rows)
            if (Object* row = info.row.Get())
                engine::Destroy(*row);
    playerUnitInfos.clear();
    otherUnitInfos.clear();
    for (const DropCounter& drop : dropInfos)
        if (engine::Text* text = drop.text.Get())
            engine::Destroy(text->gameObject());
    dropInfos.clear();
    Show(view.resultPanel, false);
    gameEndShown.reset();
    ResetSkillButton();
    if (engine::Button* skill = view.skillButton.Get())
        skill->interactable = true;
}

void UIManager::DisplayEmote(const std::string& emote, const std::string& playerId) {
    for (ProfileUI& plate : view.profileUIs)
        if (plate.playerId == playerId) {
            plate.emote = emote;
            return;
        }
}

void UIManager::DisplayAdPanel() {
    adPanelShown = true;
}

void UIManager::UpdateAdRewards(const std::vector<protocol::DroppedRewards>& droppedRewards) {
    adRewards.insert(adRewards.end(), droppedRewards.begin(), droppedRewards.end());
    adPanelShown = false;
}

// ---- Skill panel ----

UnitView* UIManager::SelectedUnit() const {
    return selectedUnit.Get();
}

void UIManager::UpdateSkillButton(UnitView* unitView) {
    Show(view.activedText, false);
    selectedUnit = Handle<UnitView>(unitView);
    if (!unitView)
        return;
    const protocol::UnitData& data = unitView->Data();
    if (engine::Image* image = view.characterImage.Get())
        image->sprite = unitView->Details() ? unitView->Details()->rectIcon : view.defaultImage;
    const int energy = unitView->Energy();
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
        skill->onClick.RemoveAllListeners();
        skill->onClick.AddListener(engine::Wire(this, &UIManager::FirstSkillTap));
    }
}

void UIManager::FirstSkillTap() {
    if (skillHighlightAction)
        skillHighlightAction();
    Show(view.activedText, true);
    if (engine::Button* skill = view.skillButton.Get()) {
        skill->onClick.RemoveAllListeners();
        skill->onClick.AddListener(engine::Wire(this, &UIManager::SecondSkillTap));
    }
    PlaySound("Click");
}

void UIManager::SecondSkillTap() {
    if (skillActivateAction)
        skillActivateAction();
    ResetSkillButton();
    PlaySound("Click");
}

void UIManager::RefreshSkillButton() {
    UpdateSkillButton(selectedUnit.Get());
}

void UIManager::RefreshSkillButton(const UnitView& unitView) {
    if (selectedUnit.Get() == &unitView)
        UpdateSkillButton(selectedUnit.Get());
}

void UIManager::DisplaySkillView(const std::optional<protocol::UnitDetails>& unitDetails) {
    if (!unitDetails || unitDetails->splashImage.empty())
        return;
    blockingInput = true;
    Show(view.skillNameParent, true);
    if (GameController* controller = GameController::Instance())
        controller->EnqueueVFXSkillsCoroutine(*this, SkillSplashEnd(*unitDetails));
    else
        blockingInput = false;
}

engine::Routine UIManager::SkillSplashEnd(protocol::UnitDetails unitDetails) {
    PlaySound("Skill");
    if (SoundManager* sound = SoundManager::Instance(); sound && !unitDetails.onCastSkillVoiceLine.empty())
        sound->PlayVFXSound(unitDetails.onCastSkillVoiceLine, false);
    co_await engine::WaitForSecondsRealtime{kSplashSeconds};
    co_await engine::NextFrame{};
    Show(view.skillNameParent, false);
    if (SoundManager* sound = SoundManager::Instance(); sound && !unitDetails.onCastSkillEffect.empty())
        sound->PlayVFXSound(unitDetails.onCastSkillEffect, false);
    blockingInput = false;
}

UIManager& UIManager::Build(engine::Scene& scene) {
    Object& root = scene.CreateObject("BattleCanvas");
    root.AddComponent<engine::Canvas>().sortingOrder = 10;
    auto& ui = root.AddComponent<UIManager>();
    BattleUIView& view = ui.view;

    Object& plates = root.AddChild("Plates");
    for (const char* name : {"PlayerOnePlate", "PlayerTwoPlate"}) {
        Object& plate = plates.AddChild(name);
        ProfileUI profile;
        Object& glow = plate.AddChild("GlowPanel");
        glow.SetActive(false);
        profile.glowPanel = Handle<Object>(&glow);
        profile.playerName = Handle<engine::Text>(&engine::MakeText(plate, "PlayerName", ""));
        profile.timerText = Handle<engine::Text>(&engine::MakeText(plate, "TimerText", ""));
        profile.timerImage = Handle<engine::Image>(&engine::MakeBar(plate, "TimerImage", 0));
        view.profileUIs.push_back(profile);
    }
    view.gameTurnText = Handle<engine::Text>(&engine::MakeText(root, "GameTurnText", "20"));

    Object& skillPanel = root.AddChild("SkillPanel");
    view.defaultImage = "DefaultUnit";
    view.characterImage =
        Handle<engine::Image>(&engine::MakeImage(skillPanel, "CharacterImage", view.defaultImage));
    view.healthPerc = Handle<engine::Image>(&engine::MakeBar(skillPanel, "HealthPerc", 1));
    view.healthText = Handle<engine::Text>(&engine::MakeText(skillPanel, "HealthText", ""));
    view.resourcePerc = Handle<engine::Image>(&engine::MakeBar(skillPanel, "ResourcePerc", 0));
    view.resourceText = Handle<engine::Text>(&engine::MakeText(skillPanel, "ResourceText", ""));
    view.skillPercentage = Handle<engine::Image>(&engine::MakeBar(skillPanel, "SkillPercentage", 0));
    auto& skill = engine::MakeButton(skillPanel, "SkillButton", "Skill");
    view.skillButton = Handle<engine::Button>(&skill);
    view.skillAnimator = Handle<engine::Animator>(&skill.gameObject().AddComponent<engine::Animator>());
    Object& actived = engine::MakeText(skillPanel, "ActivedText", "Choose the skill's target").gameObject();
    actived.SetActive(false);
    view.activedText = Handle<Object>(&actived);

    auto& endTurn = engine::MakeButton(root, "EndTurnButton", "End turn");
    endTurn.interactable = false;
    endTurn.onClick.AddPersistentListener(engine::Wire(&ui, &UIManager::OnEndTurnClicked));
    view.endTurnButton = Handle<engine::Button>(&endTurn);

    Object& emotes = root.AddChild("EmoteButtons");
    for (std::size_t i = 0; i < kEmoteButtons; ++i) {
        auto& button = engine::MakeButton(emotes, "Emote" + std::to_string(i + 1), "Emote");
        auto& image = button.gameObject().AddComponent<engine::Image>();
        image.sprite = "Empty";
        view.emoteButtons.push_back({Handle<engine::Button>(&button), Handle<engine::Image>(&image)});
    }

    Object& cards = engine::MakePanel(root, "CardsPopup");
    view.cardsParent = Handle<Object>(&cards.AddChild("Cards"));
    cards.SetActive(false);
    view.cardsPopup = Handle<Object>(&cards);

    Object& skillName = root.AddChild("SkillNameParent");
    skillName.SetActive(false);
    view.skillNameParent = Handle<Object>(&skillName);
    view.gameTimerText = Handle<engine::Text>(&engine::MakeText(root, "GameTimerText", "900"));
    Object& deathMatch = engine::MakeText(root, "DeathMatchBanner", "Death match").gameObject();
    deathMatch.SetActive(false);
    view.deathMatchBanner = Handle<Object>(&deathMatch);
    view.allyUnitParent = Handle<Object>(&root.AddChild("AllyUnits"));
    view.otherUnitParent = Handle<Object>(&root.AddChild("OtherUnits"));
    view.dropsParent = Handle<Object>(&root.AddChild("Drops"));
    Object& result = engine::MakePanel(root, "ResultPanel");
    view.resultText = Handle<engine::Text>(&engine::MakeText(result, "ResultText", ""));
    result.SetActive(false);
    view.resultPanel = Handle<Object>(&result);

    view.arenaView = Handle<ArenaView>(&ArenaView::Build(root));
    view.pickOrderView = Handle<PickOrderView>(&PickOrderView::Build(root));
    return ui;
}

} // namespace game
