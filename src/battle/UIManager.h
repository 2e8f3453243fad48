#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "protocol/ActiveRoomData.h"
#include "protocol/CardData.h"
#include "protocol/Enumerations.h"
#include "protocol/RoomData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Button;
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

class ArenaView;
class PickOrderView;

// One player's plate: so far its turn countdown and whose plate it is.
struct ProfileUI {
    engine::Handle<engine::Image> timerImage; // filled by the time left
    engine::Handle<engine::Text> timerText;
    engine::Handle<engine::Object> glowPanel; // lit while the plate's countdown runs
    std::string playerId;

    const std::string& PlayerID() const { return playerId; }
};

// One button of the emote picker.
struct EmoteButton {
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Image> emoteImage;
};

// The battle interface's widgets, as the battle scene sets them.
struct BattleUIView {
    engine::Handle<engine::Button> endTurnButton;
    engine::Handle<engine::Button> skillButton;
    engine::Handle<engine::Animator> skillAnimator; // boolean "Active"
    engine::Handle<engine::Image> characterImage;
    std::string defaultImage; // the picture with no unit selected
    engine::Handle<engine::Image> skillPercentage;
    engine::Handle<engine::Image> healthPerc;
    engine::Handle<engine::Image> resourcePerc;
    engine::Handle<engine::Text> healthText;
    engine::Handle<engine::Text> resourceText;
    engine::Handle<engine::Object> activedText; // shown after the first skill tap
    engine::Handle<engine::Text> gameTurnText;
    std::vector<ProfileUI> profileUIs; // the first entry is the first plate
    engine::Handle<ArenaView> arenaView;
    engine::Handle<PickOrderView> pickOrderView;
    engine::Handle<engine::Object> cardsPopup;
    engine::Handle<engine::Object> cardsParent;
    std::vector<EmoteButton> emoteButtons;
};

// The battle scene's interface controller. It turns the player's taps into the actions the player's
// agent binds to game-server commands and shows what the agent's calls report: the turn, the lobby
// lists, the first-turn pick and the card choice. It never talks to the game server itself. One per
// battle scene; the first one wins.
//
// This is the part the agent uses; the set-up, the plates' contents, the timers and the result screens
// come with the battle interface.
class UIManager : public engine::Behaviour, public engine::SingleInstance<UIManager> {
public:
    using Action = std::function<void()>;

    BattleUIView view;

    // Action slots, empty until the local agent fills them; each runs without a check of the game state.
    Action endTurnAction;
    Action skillHighlightAction;
    Action skillActivateAction;
    Action playerLoaded;
    Action leaveGame;
    Action nextLevelAction;
    Action restartLevelAction;
    Action watchAd;
    std::function<void(bool)> finishAd;
    std::function<void(int)> pickCard;

    static UIManager* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    protocol::GameMode GameMode() const { return gameMode; }
    bool BlockingInput() const { return blockingInput; }
    void SetBlockingInput(bool block) { blockingInput = block; }

    void AssignPlayerLoaded(Action action) { playerLoaded = std::move(action); }
    void AssignLeaveGame(Action action) { leaveGame = std::move(action); }
    void AssignEndTurnAction(Action action) { endTurnAction = std::move(action); }
    void AssignNextLevelAction(Action action) { nextLevelAction = std::move(action); }
    void AssignRestartLevelAction(Action action) { restartLevelAction = std::move(action); }
    void AssignWatchAdAction(Action action) { watchAd = std::move(action); }
    void AssignFinishAdAction(std::function<void(bool)> action) { finishAd = std::move(action); }
    void AssignChooseCard(std::function<void(int)> action) { pickCard = std::move(action); }
    void AssignSkillButtonAction(Action skillHighlight, Action skillActivate);
    void AssignDisplayEmote(std::function<void(const std::string&)> displayEmote);

    // Handed to the arena lobby and the pick view.
    void AssignCancelMatchmaking(Action action);
    void AssignCreateRoom(std::function<void(const std::string&)> action);
    void AssignJoinRoom(std::function<void(const std::string&, const std::string&)> action);
    void AssignSpecatingRoom(std::function<void(const std::string&)> action);
    void AssignCloseRoom(Action action);
    void AssignChooseRockPaperScissors(std::function<void(int)> action);

    // The matchmaking search in Arena, the rooms lobby in Lobby (the session's game mode).
    void DisplayNeededPanels();

    // A turn change: state is true when the local player's turn begins.
    void SetEndTurnButtonState(bool state, int turnLength);
    void ResetSkillButton();
    void OnEndTurnClicked();

    void DisplayRooms(const std::vector<protocol::RoomData>& rooms);
    void DisplayActiveRooms(const std::vector<protocol::ActiveRoomData>& rooms);
    void DisplayRockPaperScissors();
    // Refused, logged, for a pick index the pick view has no picture for.
    void DisplayRockPaperScissorsResults(int firstIndex, int secondIndex, const std::string& winnerPlayfabId,
                                         bool draw);
    void DisplayCards(const std::vector<protocol::CardData>& cards);
    void SelectCard(int index);

    // The tutorials' list of the local player's turn starts.
    engine::EventToken AddOnLocalPlayerEndTurn(std::function<void()> listener);
    void RemoveOnLocalPlayerEndTurn(engine::EventToken token);

    // State the agent's calls change.
    int BossTurn() const { return bossTurn; }
    int PickOrderTimer() const { return pickOrderTimer; }
    // The plate whose countdown runs; none before the first turn change that found one.
    std::optional<std::size_t> ActiveProfileUI() const { return activeProfileUI; }
    // The cards of the last choice offered.
    const std::vector<protocol::CardData>& OfferedCards() const { return offeredCards; }

    // The interface's canvas with its widgets, lobby and pick view.
    static UIManager& Build(engine::Scene& scene);

private:
    engine::Routine TurnCountdown(int turnLength);
    engine::Routine PickCountdown();
    engine::Routine ClosePick();
    engine::Routine CloseCards();
    ProfileUI* ActivePlate();
    static std::string LocalPlayerId();

    protocol::GameMode gameMode = protocol::GameMode::Arena;
    bool blockingInput = false;
    std::optional<std::size_t> activeProfileUI;
    engine::RoutineHandle playerTurnTimer;
    int bossTurn = 20;
    int pickOrderTimer = 10;
    engine::RoutineHandle pickCountdown;
    engine::RoutineHandle pickClose;
    double nextEmote = 0;
    std::vector<protocol::CardData> offeredCards;
    engine::Event<> onLocalPlayerEndTurn;
};

} // namespace game
