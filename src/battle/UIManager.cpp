#include "battle/UIManager.h"

#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "core/GameManager.h"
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
    ClaimInstance(engine::InstancePolicy::KeepFirst, false);
}

void UIManager::Start() {
    // The first emote of a battle goes at once.
    nextEmote = engine::Engine::Current().clock().time();
}

void UIManager::OnDestroy() {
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

    view.arenaView = Handle<ArenaView>(&ArenaView::Build(root));
    view.pickOrderView = Handle<PickOrderView>(&PickOrderView::Build(root));
    return ui;
}

} // namespace game
