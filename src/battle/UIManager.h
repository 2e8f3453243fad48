#pragma once

#include "battle/ResultPanels.h"
#include "community/RankView.h"
#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "engine/Vector.h"
#include "protocol/ActiveRoomData.h"
#include "protocol/CardData.h"
#include "protocol/CharacterData.h"
#include "protocol/DroppedRewards.h"
#include "protocol/Enumerations.h"
#include "protocol/ProfileData.h"
#include "protocol/RoomData.h"
#include "protocol/UnitDetails.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AnimatedImage;
class Animator;
class Button;
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

class ArenaView;
class DropInfo;
class PickOrderView;
class UnitInfo;
class UnitView;

// One player's plate. The arrays are widgets that show the same value in several places; the icons, the
// animated icons and the frames go index by index.
struct ProfileUI {
    std::vector<engine::Handle<engine::Text>> playerName;
    std::vector<engine::Handle<engine::Text>> playerTitle;
    engine::Handle<engine::Text> playerGuild;
    std::vector<engine::Handle<engine::Image>> playerIcon;
    std::vector<engine::Handle<engine::Image>> playerFrame;
    std::vector<engine::Handle<engine::AnimatedImage>> playerIconGif;
    std::vector<engine::Handle<engine::Text>> playerLevel;
    std::vector<engine::Handle<engine::Image>> rankBoarder;
    engine::Handle<engine::Image> timerImage; // filled by the time left
    engine::Handle<engine::Text> timerText;
    engine::Handle<engine::Object> glowPanel; // lit while the plate's countdown runs
    engine::Handle<engine::Image> emoteImage; // its animator has the trigger "Play"
    std::string playerId;

    const std::string& PlayerID() const { return playerId; }
};

// One button of the emote picker.
struct EmoteButton {
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Image> emoteImage;
};

// The background of the levels minLevel to maxLevel, both inclusive.
struct GameModeBackgrounds {
    int minLevel = 0;
    int maxLevel = 0;
    std::string backgroundSprite;
};

// The dressing of one game mode's battles: what is shown and hidden, the background by level and the music.
struct GameModeItems {
    protocol::GameMode gameMode = protocol::GameMode::Arena;
    engine::Handle<engine::Object> gameModeParent;
    std::vector<GameModeBackgrounds> gameModeBackgrounds;
    std::vector<engine::Handle<engine::Object>> itemsToDeactive;
    std::vector<std::function<void()>> actionOnActivation;
    std::string backgroundMusic; // a clip name

    // Applies the dressing for a battle at level: the music, the background and the hidden objects. For
    // Stage battles the campaign map remembers the chosen background's index.
    void Active(const engine::Handle<engine::Image>& background, int level) const;
};

// The battle interface's widgets, as the battle scene sets them.
struct BattleUIView {
    // The skill panel.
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
    engine::Handle<engine::Text> skillDesc;
    engine::Handle<engine::Object> activedText; // shown after the first skill tap
    // The skill splash.
    engine::Handle<engine::Image> skillSplash;
    engine::Handle<engine::Object> skillNameParent; // shown while a skill's splash shows
    engine::Handle<engine::Text> skillName;
    // The plates.
    std::vector<ProfileUI> profileUIs; // the first entry is the first plate
    std::vector<RankView> rankViews;
    std::string gifBG;   // behind an animated portrait
    std::string emptyBG; // the animated portrait's surface while it plays nothing
    // Banners and timers.
    engine::Handle<engine::Object> preMatchPanel;
    engine::Handle<engine::Text> panelTimer;
    engine::Handle<engine::Object> bannerObject;
    engine::Handle<engine::Text> bannerText;
    engine::Handle<engine::Text> somLevelText;
    engine::Handle<engine::Text> gameTimerText;
    engine::Handle<engine::Text> gameTurnText;
    engine::Handle<engine::Text> ping;
    engine::Handle<engine::Object> deathMatchBanner;
    // Opening and closing.
    engine::Handle<engine::Object> doorLoading;
    engine::Handle<engine::Animator> doorAnimator; // triggers "Open" and "Close"
    // The dressing.
    engine::Handle<engine::Image> background;
    std::vector<GameModeItems> gameModeItems;
    // The unit rows.
    std::string unitInfoTemplate;
    std::string dropInfoTemplate;
    engine::Handle<engine::Object> allyUnitParent;
    engine::Handle<engine::Object> otherUnitParent;
    engine::Handle<engine::Text> playerOneTab;
    engine::Handle<engine::Text> playerTwoTab;
    engine::Handle<engine::Object> infoPanel;
    // The lobby, the pick, the cards and the emotes.
    engine::Handle<ArenaView> arenaView;
    engine::Handle<PickOrderView> pickOrderView;
    engine::Handle<engine::Object> cardsPopup;
    engine::Handle<engine::Object> cardsParent;
    std::vector<EmoteButton> emoteButtons;
    // The drops, the give-up button and the result panels.
    engine::Handle<engine::Object> dropsParent;
    engine::Handle<engine::Button> giveUpButton;
    ResultPanels results;
};

// A hero's info row, kept up to date from the very record its unit view holds.
struct UnitInfoRow {
    std::shared_ptr<const protocol::CharacterData> record;
    engine::Handle<UnitInfo> info;
};

// An in-battle counter of one dropped reward type.
struct DropCounter {
    std::string itemType;
    engine::Handle<DropInfo> info;
};

// What the result panel shows.
struct GameEndResult {
    protocol::GameMode gameMode = protocol::GameMode::Arena;
    bool win = false;
    std::string respond;
};

// The battle scene's interface controller. It turns the player's taps into the actions the player's
// agent binds to game-server commands and shows what the agent's calls report: the turn, the lobby
// lists, the first-turn pick and the card choice. It never talks to the game server itself. One per
// battle scene; the first one wins.
//
// Beside what the agent uses it holds the battle's set-up (mode, level, plates with their portraits,
// the banner, the pre-match countdown and the mode's dressing), the opening and the match timer, the
// latency readout, the heroes' info rows, the skill panel and splash, the lobby's tips, the in-battle
// drop counters and a plain result panel; the result screens of each game mode come with the results.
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

    // Seconds of game time the door takes to open at the start of play.
    static constexpr double kDoorOpenSeconds = 1.3;
    static constexpr double kSplashSeconds = 1.5;
    static constexpr double kGameEndSeconds = 0.5;
    static constexpr double kLatencySeconds = 0.1;
    static constexpr double kTipSeconds = 5;
    // Ticks of the latency readout before it shows the measured round trip.
    static constexpr int kUnmeasuredLatencyTicks = 110;
    static constexpr int kPreMatchSeconds = 5;
    static constexpr int kFirstTurnSeconds = 60;
    static constexpr const char* kComputerPlayerId = "AI";
    static constexpr const char* kComputerName = "Skeleton Master's Minion";
    static constexpr const char* kComputerImage = "RedEvilElfMageIcon";
    static constexpr const char* kDefaultImage = "Tamberlow_Icon";
    static constexpr const char* kDefaultFrame = "DefaultFrame";
    static constexpr std::array<const char*, 5> kArenaTips{"Arena_Tip_1", "Arena_Tip_2", "Arena_Tip_3",
                                                           "Arena_Tip_4", "Arena_Tip_5"};
    // The readout's colours: red above 350 ms, yellow above 240 ms, green otherwise.
    static constexpr engine::Color kPingRed{1, 0, 0, 1};
    static constexpr engine::Color kPingYellow{1, 0.92156863f, 0.015686275f, 1};
    static constexpr engine::Color kPingGreen{0, 1, 0, 1};
    static engine::Color PingColor(int milliseconds);

    protocol::GameMode GameMode() const { return gameMode; }
    int Level() const { return level; }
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

    // Set-up of the battle: mode, level and the players' plates, in plate order; a profile without a
    // player id is the computer.
    void SetupUI(const std::vector<protocol::ProfileData>& playersProfiles, protocol::GameMode mode,
                 int level);
    // The start of play: the door opens, the match timer starts, the agent reports PlayerLoaded.
    engine::Routine SetGameTimer(int gameTerminateTime);
    // A hero's info row on its side; other unit types get none.
    void AddCharacterInfo(std::shared_ptr<const protocol::CharacterData> characterData,
                          const std::optional<protocol::UnitDetails>& unitDetails, const std::string& type,
                          const std::string& playerName);
    // Refreshes the row of this very record, if it has one.
    void UpdateCharacterInfo(const protocol::CharacterData& characterData, const std::string& type);
    void DisplayDrops(const std::vector<protocol::DroppedRewards>& droppedRewards);
    // The game-end routine, built and not started: the battle controller queues it.
    engine::Routine DisplayGameEnd(std::string respond, protocol::GameMode mode, bool win);
    // The result panel of each mode, run by the game-end routine.
    void DisplayGameEndArena(const std::string& respond, bool win);
    void DisplayGameEndStage(const std::string& respond, bool win);
    void DisplayGameEndEvent(const std::string& respond, bool win);
    void DisplayGameEndBoss(const std::string& respond, bool win);
    void DisplayGameEndUnderWorld(const std::string& respond, bool win);
    void DisplayGameEndMine(const std::string& respond, bool win);
    void DisplayGameEndSOM(const std::string& respond, bool win);
    void DisplayGameTutorial(const std::string& respond, bool win);
    // The panels' buttons.
    void OnWatchAdClicked();
    void OnNextLevelClicked();
    void OnRestartLevelClicked();
    void OnGiveupClicked();
    void OnQuitGameClicked();
    // Clears the HUD for the next level.
    void Reset();
    void DisplayEmote(const std::string& emote, const std::string& playerId);
    void DisplayAdPanel();
    void UpdateAdRewards(const std::vector<protocol::DroppedRewards>& droppedRewards);

    // The skill panel shows unitView (none empties the selection).
    void UpdateSkillButton(UnitView* unitView);
    void RefreshSkillButton();
    // Only when unitView is the unit shown.
    void RefreshSkillButton(const UnitView& unitView);
    // The skill splash of a unit with a splash picture; its end waits in the skills queue.
    void DisplaySkillView(const std::optional<protocol::UnitDetails>& unitDetails);
    // The info panel's open and close buttons: input to the board is blocked while it is open.
    void SetInfoPanelOn(bool active);
    // One of the lobby's tip terms, each as likely.
    static std::string GetRandomArenaTip();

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

    // The tutorials' lists of the player's steps.
    engine::EventToken AddOnLocalPlayerEndTurn(std::function<void()> listener);
    void RemoveOnLocalPlayerEndTurn(engine::EventToken token);
    engine::EventToken AddOnUnitSelected(std::function<void()> listener) {
        return onUnitSelected.Add(std::move(listener));
    }
    void RemoveOnUnitSelected(engine::EventToken token) { onUnitSelected.Remove(token); }

    engine::EventToken AddOnUnitMoved(std::function<void()> listener) {
        return onUnitMoved.Add(std::move(listener));
    }
    void RemoveOnUnitMoved(engine::EventToken token) { onUnitMoved.Remove(token); }
    engine::EventToken AddOnUnitAttacked(std::function<void()> listener) {
        return onUnitAttacked.Add(std::move(listener));
    }
    void RemoveOnUnitAttacked(engine::EventToken token) { onUnitAttacked.Remove(token); }
    engine::EventToken AddOnUnitCastSkill(std::function<void()> listener) {
        return onUnitCastSkill.Add(std::move(listener));
    }
    void RemoveOnUnitCastSkill(engine::EventToken token) { onUnitCastSkill.Remove(token); }
    engine::EventToken AddOnGameEnd(std::function<void()> listener) {
        return onGameEnded.Add(std::move(listener));
    }
    void RemoveOnGameEnd(engine::EventToken token) { onGameEnded.Remove(token); }

    // State of the set-up, the timers, the rows and the result.
    const std::vector<protocol::ProfileData>& PlayersProfiles() const { return playersProfiles; }
    int GameTerminateTime() const { return gameTerminateTime; }
    UnitView* SelectedUnit() const;
    const std::vector<UnitInfoRow>& PlayerUnitInfos() const { return playerUnitInfos; }
    const std::vector<UnitInfoRow>& OtherUnitInfos() const { return otherUnitInfos; }
    const std::vector<std::optional<protocol::UnitDetails>>& CachedUnitDetails() const {
        return cachedUnitDetails;
    }
    const std::vector<DropCounter>& DropInfos() const { return dropInfos; }
    // The counters of a stage or event result panel that the advert doubling adds to.
    const std::vector<DropCounter>& DropInfosEndGame() const { return dropInfosEndGame; }
    const std::optional<GameEndResult>& GameEndShown() const { return gameEndShown; }

    // State the agent's calls change.
    int BossTurn() const { return bossTurn; }
    int IntPing() const { return intPing; }
    bool GameModeItemsActived() const { return gameModeItemsActived; }
    int PickOrderTimer() const { return pickOrderTimer; }
    // The plate whose countdown runs; none before the first turn change that found one.
    std::optional<std::size_t> ActiveProfileUI() const { return activeProfileUI; }
    // The cards of the last choice offered.
    const std::vector<protocol::CardData>& OfferedCards() const { return offeredCards; }

    // The interface's canvas with its widgets, lobby and pick view.
    static UIManager& Build(engine::Scene& scene);
    // The signed-in player's backend id: the owner id of the local player's units.
    static std::string LocalPlayerId();

private:
    engine::Routine LoadingBar();
    engine::Routine Latency();
    engine::Routine ArenaTips();
    engine::Routine PreMatchCountdown(protocol::GameMode mode);
    void FillPlate(protocol::ProfileData& profile, ProfileUI& plate);
    // The card views of a choice, under the cards' parent.
    void ShowCards(const std::vector<protocol::CardData>& cards);
    void SendEmote(const std::function<void(const std::string&)>& displayEmote, const std::string& emote);
    void SendBattleStartEvent() const;
    // Takes the rows, the counters and the result panels away.
    void ClearRows();
    // A counter from template under parent, its total shown at once.
    static engine::Handle<DropInfo> AddCounter(const std::string& dropTemplate,
                                               const engine::Handle<engine::Object>& parent,
                                               const std::string& icon, int amount, const std::string& type);
    // The panel's counters of a drop list: the game sprite of each type, else its icon.
    static void ShowDrops(const std::vector<protocol::DroppedRewards>& drops, const std::string& dropTemplate,
                          const engine::Handle<engine::Object>& parent);
    void ShowStageResult(const std::string& respond, bool win, bool stage);
    void ShowSanctumTiers(const std::string& entryText);
    void RaiseMineClose() const;
    // The rewarded advert of the offer; its reward or failure goes to the server.
    void ShowRewardedAdvert();
    engine::Routine TurnCountdown(int turnLength);
    engine::Routine PickCountdown();
    engine::Routine ClosePick();
    engine::Routine CloseCards();
    ProfileUI* ActivePlate();
    engine::Routine MatchTimer();
    engine::Routine SkillSplashEnd(protocol::UnitDetails unitDetails);
    void FirstSkillTap();
    void SecondSkillTap();

    protocol::GameMode gameMode = protocol::GameMode::Arena;
    bool blockingInput = false;
    std::optional<std::size_t> activeProfileUI;
    engine::RoutineHandle playerTurnTimer;
    int bossTurn = 20;
    int pickOrderTimer = 10;
    int loadingTimer = 3;
    int intPing = 0;
    bool gameModeItemsActived = false;
    engine::RoutineHandle latencyRoutine;
    engine::RoutineHandle tipsRoutine;
    engine::RoutineHandle pickCountdown;
    engine::RoutineHandle pickClose;
    double nextEmote = 0;
    std::vector<protocol::CardData> offeredCards;
    engine::Event<> onLocalPlayerEndTurn;
    engine::Event<> onUnitSelected;
    engine::Event<> onUnitMoved;
    engine::Event<> onUnitAttacked;
    engine::Event<> onUnitCastSkill;
    engine::Event<> onGameEnded;
    engine::EventToken unitMoveToken;
    engine::EventToken unitAttackToken;
    engine::EventToken unitCastSkillToken;

    int level = 0;
    std::vector<protocol::ProfileData> playersProfiles;
    int gameTerminateTime = 900;
    engine::RoutineHandle matchTimer;
    engine::Handle<UnitView> selectedUnit;
    std::vector<UnitInfoRow> playerUnitInfos;
    std::vector<UnitInfoRow> otherUnitInfos;
    std::vector<std::optional<protocol::UnitDetails>> cachedUnitDetails;
    std::vector<DropCounter> dropInfos; // in the order the counters were made
    std::vector<DropCounter> dropInfosEndGame;
    std::map<protocol::GameMode, void (UIManager::*)(const std::string&, bool)> gameEndPanels;
    std::optional<GameEndResult> gameEndShown;
};

} // namespace game
