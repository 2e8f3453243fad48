/*
 * Carries traffic both ways between the player and the game server: targeted calls from the server
 * become changes of the interface and the board, and the player's actions become commands.
 * Handlers are registered at construction, but the turn, highlight and fog ones go through
 * localAgentActions, which OnStartClient empties and then fills only for an agent this client
 * owns. Every command passes through Send, which encodes it, hands it to the networking client and
 * journals it once accepted. highlightedCells joins the two directions: the server's highlights
 * fill it, and a tap becomes a command only for a cell held there.
 */
#include "net/NetworkAgent.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "battle/Cell.h"
#include "battle/GameController.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "net/LinkJournal.h"
#include "net/MainNetworkManager.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/NetworkIdentity.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"

#include <algorithm>

namespace game {

using engine::Json;
using engine::Log;
using engine::Wire;
using platform::netlib::Payload;
using protocol::CellHighlight;
using protocol::Text;
using protocol::Vector2;
using Commands = protocol::NetworkAgentCommands;
using Calls = protocol::NetworkAgentTargetCalls;

namespace {

// Null means the failure is already logged, so callers only skip their display step.
UIManager* Interface(std::string_view call) {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        Log::Failure("{}: there is no battle interface to show it", call);
    return ui;
}

// The present entries of a list of class records; none, logged, when the list or an entry is absent.
template <class T>
std::optional<std::vector<T>> PresentEntries(std::string_view call,
                                             const protocol::List<std::optional<T>>& list) {
    // Absent and empty differ: an empty list passes and yields an empty vector, so the interface
    // is still told that there are no rooms.
    if (!list) {
        Log::Failure("{} carries no list; nothing changed", call);
        return std::nullopt;
    }
    std::vector<T> entries;
    entries.reserve(list->size());
    for (const std::optional<T>& entry : *list) {
        // All or nothing: with a first entry present and a second absent, the copy of the first is
        // dropped too, so the interface never shows part of a list.
        if (!entry) {
            Log::Failure("{} carries an absent entry; nothing changed", call);
            return std::nullopt;
        }
        entries.push_back(*entry);
    }
    return entries;
}

} // namespace

// Registering this early works because the handlers read localAgentActions when a call arrives,
// not when they are registered.
NetworkAgent::NetworkAgent() {
    RegisterTargetCalls();
}

void NetworkAgent::RegisterTargetCalls() {
    // On an agent this client does not own the action stays empty, and calling an empty
    // std::function throws, so each of these handlers tests its action first.
    On(Calls::kClientStartTurn, [this](std::int32_t turnLength) {
        if (localAgentActions.StartTurn)
            localAgentActions.StartTurn(turnLength);
    });
    On(Calls::kClientEndTurn, [this](std::int32_t turnLength) {
        if (localAgentActions.EndTurn)
            localAgentActions.EndTurn(turnLength);
    });
    // The list is checked before the action, so a call without one is logged even on an agent that
    // is not the local one. An empty list is valid and goes through.
    On(Calls::kClientHighlightCells, [this](protocol::List<Vector2> cells, CellHighlight highlight) {
        if (!cells) {
            Log::Failure("ClientHighlightCells carries no cell list; nothing changed");
            return;
        }
        if (localAgentActions.HighlightCells)
            localAgentActions.HighlightCells(*cells, highlight);
    });
    On(Calls::kClientResetHighlight, [this] {
        if (localAgentActions.ResetHighlight)
            localAgentActions.ResetHighlight();
    });
    On(Calls::kClientUpdateFog, [this](bool inside) {
        if (localAgentActions.OnFogUpdate)
            localAgentActions.OnFogUpdate(inside);
    });
    // Uses no state of the agent, so the message is shown whether or not this client owns the
    // agent that received it.
    On(Calls::kClientOnError, [](Text message) {
        if (!message) {
            Log::Failure("ClientOnError carries no message; nothing shown");
            return;
        }
        PlayfabManager::ShowPopup(*message);
    });
    On(Calls::kClientUpdateRooms, [](protocol::List<std::optional<protocol::RoomData>> rooms) {
        // The interface is looked up only once the entries are known to be good, so a refused call
        // leaves one log line rather than two.
        auto entries = PresentEntries(Calls::kClientUpdateRooms.name, rooms);
        UIManager* ui = entries ? Interface(Calls::kClientUpdateRooms.name) : nullptr;
        if (ui)
            ui->DisplayRooms(*entries);
    });
    On(Calls::kClientUpdateActiveRooms, [](protocol::List<std::optional<protocol::ActiveRoomData>> rooms) {
        auto entries = PresentEntries(Calls::kClientUpdateActiveRooms.name, rooms);
        UIManager* ui = entries ? Interface(Calls::kClientUpdateActiveRooms.name) : nullptr;
        if (ui)
            ui->DisplayActiveRooms(*entries);
    });
    On(Calls::kClientDisplayRockPaperScissors, [] {
        if (UIManager* ui = Interface(Calls::kClientDisplayRockPaperScissors.name))
            ui->DisplayRockPaperScissors();
    });
    // The cards themselves cannot be absent in this type, so only the list needs a check and
    // PresentEntries is not used.
    On(Calls::kClientOpenCardSelection, [](protocol::List<protocol::CardData> cards) {
        if (!cards) {
            Log::Failure("ClientOpenCardSelection carries no card list; nothing changed");
            return;
        }
        if (UIManager* ui = Interface(Calls::kClientOpenCardSelection.name))
            ui->DisplayCards(*cards);
    });
    On(Calls::kClientDisplayRockPaperScissorsResults,
       [](std::int32_t firstIndex, std::int32_t secondIndex, Text winnerId, bool draw) {
           // An absent winner is nobody: the local player goes second unless it is a draw.
           if (UIManager* ui = Interface(Calls::kClientDisplayRockPaperScissorsResults.name))
               ui->DisplayRockPaperScissorsResults(firstIndex, secondIndex, winnerId.value_or(""), draw);
       });
}

// The reset comes before the ownership test, so an agent started again keeps no cells, actions or
// ready mark from its earlier start, even if it is now someone else's. Bind runs before the wait,
// so the buttons and local actions are in place by the time the ready report goes out.
void NetworkAgent::OnStartClient() {
    highlightedCells.clear();
    localAgentActions = {};
    readySent = false;
    if (!isOwned())
        return;
    Bind();
    StartRoutine(ReadyWait());
}

void NetworkAgent::Bind() {
    // The values fill AgentActions by position, so their order must follow the order of its
    // members. StartTurn and EndTurn have the same signature: swapping them would still compile
    // and would turn the end-turn button the wrong way round.
    localAgentActions = {Wire(this, &NetworkAgent::StartTurn),      Wire(this, &NetworkAgent::EndTurn),
                         Wire(this, &NetworkAgent::OnCellClicked),  Wire(this, &NetworkAgent::HighlightCells),
                         Wire(this, &NetworkAgent::ResetHighlight), Wire(this, &NetworkAgent::FogUpdate)};
    // The latest local agent owns every button.
    if (UIManager* ui = UIManager::Instance()) {
        ui->AssignPlayerLoaded(Wire(this, &NetworkAgent::PlayerLoaded));
        ui->AssignLeaveGame(Wire(this, &NetworkAgent::LeaveGame));
        ui->AssignEndTurnAction(Wire(this, &NetworkAgent::ServerEndTurn));
        ui->AssignNextLevelAction(Wire(this, &NetworkAgent::ServerNextLevel));
        ui->AssignRestartLevelAction(Wire(this, &NetworkAgent::ServerRestartLevel));
        ui->AssignWatchAdAction(Wire(this, &NetworkAgent::WatchAD));
        ui->AssignFinishAdAction(Wire(this, &NetworkAgent::FinishAD));
        // Takes two actions, highlight first and activate second. Both methods have the same
        // signature, so the compiler would not notice a swap.
        ui->AssignSkillButtonAction(Wire(this, &NetworkAgent::ServerHighlightSkill),
                                    Wire(this, &NetworkAgent::ServerActivateSkill));
        ui->AssignDisplayEmote(Wire(this, &NetworkAgent::ServerDisplayEmote));
        ui->AssignCancelMatchmaking(Wire(this, &NetworkAgent::CancelMatchmaking));
        ui->AssignCreateRoom(Wire(this, &NetworkAgent::CreateRoom));
        ui->AssignJoinRoom(Wire(this, &NetworkAgent::JoinRoom));
        ui->AssignSpecatingRoom(Wire(this, &NetworkAgent::SpectatingRoom));
        ui->AssignCloseRoom(Wire(this, &NetworkAgent::CloseRoom));
        ui->AssignChooseRockPaperScissors(Wire(this, &NetworkAgent::ChooseRockPaperScissors));
        ui->AssignChooseCard(Wire(this, &NetworkAgent::ChooseCard));
        // Comes after the assignments, so the panels appear with their actions already bound.
        ui->DisplayNeededPanels();
    } else {
        Log::Failure("The local agent has no battle interface to bind");
    }
    // Bound apart from the interface: when one of the two is missing, the other still gets its
    // actions.
    if (GameController* controller = GameController::Instance())
        controller->AssignCellClickAction(Wire(this, &NetworkAgent::OnCellClicked));
    else
        Log::Failure("The local agent has no battle controller to take the board's taps");
}

engine::Routine NetworkAgent::ReadyWait() {
    // Never gives up: a lost link destroys the agent, and the wait with it.
    co_await engine::WaitUntil{[] { return *MainNetworkManager::multiplayerSceneLoaded; }};
    // Looked up after the wait, so the ticket is the one held when the battle scene is loaded, not
    // when the agent started.
    const LoginManager* login = LoginManager::Instance();
    if (!login)
        Log::Failure("No login service: the ready report carries no session ticket");
    // The report is made once per start. readySent takes the result of the send, so it stays false
    // when the command was refused.
    readySent = PlayerReady(login ? login->SessionTicket : std::string());
}

// The journal's arguments are given apart from the wire's so that a caller can mask secrets;
// nothing ties the two together, so a command that gains an argument needs both changed. The
// template is defined in this source file, so its callers must stay here too.
template <class Call, class... Args>
bool NetworkAgent::Send(const Call& call, const Json& journalArguments, const Args&... args) {
    // Encoding can fail, and then nothing has reached the networking client yet; the log line
    // names the command and the reason.
    auto payload = call.Encode(args...);
    if (!payload) {
        Log::Failure("Command {} not sent: {}", call.name, payload.error());
        return false;
    }
    if (!SendCommand(call.hash, call.name, Payload(payload->data(), payload->size())))
        return false;
    // Written only after the client accepted the command, so the journal holds no command that was
    // refused.
    LinkJournal::Sent(call.name, journalArguments);
    return true;
}

// Finds the command by its hash only to name it in the log. True means the hash was recognised,
// not that anything ran.
bool NetworkAgent::InvokeCommand(std::uint16_t functionHash) const {
    const auto command =
        std::find_if(Commands::kAll.begin(), Commands::kAll.end(),
                     [functionHash](const auto& named) { return named.hash == functionHash; });
    if (command == Commands::kAll.end())
        return false;
    Log::Error("Command {} called on client.", command->name);
    return true;
}

bool NetworkAgent::PlayerReady(const std::string& sessionTicket) {
    // The ticket goes to the encoder while the journal gets a mask. Text makes it a present value,
    // so even an empty ticket travels as a text and not as an absent one.
    return Send(Commands::kPlayerReady, {{"sessionTicket", LinkJournal::Secret()}}, Text(sessionTicket));
}

// Separate from PlayerReady: this one is run by the interface through the action bound in Bind,
// while the ready report comes from ReadyWait.
bool NetworkAgent::PlayerLoaded() {
    return Send(Commands::kPlayerLoaded, Json::object());
}

// Only tells the server. It neither stops the link nor touches MainNetworkManager's session state.
bool NetworkAgent::LeaveGame() {
    return Send(Commands::kLeaveGame, Json::object());
}

bool NetworkAgent::CancelMatchmaking() {
    return Send(Commands::kCancelMatchmaking, Json::object());
}

bool NetworkAgent::CreateRoom(const std::string& hashPasword) {
    // A room password is a secret of its own players.
    return Send(Commands::kCreateRoom, {{"hashPasword", LinkJournal::Secret()}}, Text(hashPasword));
}

bool NetworkAgent::JoinRoom(const std::string& playerId, const std::string& hashPassword) {
    // The player id is journaled as it is and only the password is masked. Both wire arguments are
    // texts, so their order must be kept by hand: id first, password second.
    return Send(Commands::kJoinRoom, {{"playerId", playerId}, {"hashPassword", LinkJournal::Secret()}},
                Text(playerId), Text(hashPassword));
}

bool NetworkAgent::SpectatingRoom(const std::string& roomGuid) {
    return Send(Commands::kSpectatingRoom, {{"roomGuid", roomGuid}}, Text(roomGuid));
}

bool NetworkAgent::CloseRoom() {
    return Send(Commands::kCloseRoom, Json::object());
}

bool NetworkAgent::ServerEndTurn() {
    return Send(Commands::kServerEndTurn, Json::object());
}

bool NetworkAgent::ServerCellClicked(int row, int column) {
    // The braces fix the wire width and refuse narrowing: where int is wider than 32 bits this
    // would fail to compile instead of cutting the value.
    return Send(Commands::kServerCellClicked, {{"row", row}, {"column", column}}, std::int32_t{row},
                std::int32_t{column});
}

bool NetworkAgent::ServerHighlightSkill() {
    return Send(Commands::kServerHighlightSkill, Json::object());
}

bool NetworkAgent::ServerActivateSkill() {
    return Send(Commands::kServerActivateSkill, Json::object());
}

bool NetworkAgent::ServerNextLevel() {
    return Send(Commands::kServerNextLevel, Json::object());
}

bool NetworkAgent::ServerRestartLevel() {
    return Send(Commands::kServerRestartLevel, Json::object());
}

bool NetworkAgent::WatchAD() {
    return Send(Commands::kWatchAD, Json::object());
}

bool NetworkAgent::FinishAD(bool state) {
    return Send(Commands::kFinishAD, {{"state", state}}, state);
}

bool NetworkAgent::ServerDisplayEmote(const std::string& emote) {
    return Send(Commands::kServerDisplayEmote, {{"emote", emote}}, Text(emote));
}

bool NetworkAgent::ChooseRockPaperScissors(int index) {
    return Send(Commands::kChooseRockPaperScissors, {{"index", index}}, std::int32_t{index});
}

bool NetworkAgent::ChooseCard(int index) {
    return Send(Commands::kChooseCard, {{"index", index}}, std::int32_t{index});
}

void NetworkAgent::OnCellClicked(Cell& cell) {
    // Whatever its mark, a highlighted cell is tappable: the server decides what the tap means.
    const bool tappable =
        std::any_of(highlightedCells.begin(), highlightedCells.end(),
                    [&cell](const engine::Handle<Cell>& held) { return held.Get() == &cell; });
    // A tap leaves highlightedCells as it is, so a second tap on the same cell sends a second
    // command until the server resets the highlight.
    if (tappable)
        ServerCellClicked(cell.Row(), cell.Column());
}

void NetworkAgent::StartTurn(int turnLength) {
    if (UIManager* ui = Interface(Calls::kClientStartTurn.name))
        ui->SetEndTurnButtonState(true, turnLength);
}

// Changes the buttons only. The highlighted cells stay tappable until ResetHighlight runs.
void NetworkAgent::EndTurn(int turnLength) {
    if (UIManager* ui = Interface(Calls::kClientEndTurn.name)) {
        ui->ResetSkillButton();
        ui->SetEndTurnButtonState(false, turnLength);
    }
}

// Keeps the cells the grid returns, not the positions asked for. Calls add up: three cells and
// then two more leave five held until the next reset.
void NetworkAgent::HighlightCells(const std::vector<Vector2>& cells, CellHighlight highlight) {
    for (Cell* cell : GridController::HighlightCells(cells, highlight))
        highlightedCells.emplace_back(cell);
}

// The held cells and the marks on the board must go together; clearing one alone would leave
// marked cells that ignore taps, or unmarked ones that accept them.
void NetworkAgent::ResetHighlight() {
    highlightedCells.clear();
    GridController::ResetHighlight();
}

void NetworkAgent::FogUpdate(bool inside) {
    GridController::OnFogUpdate(inside);
}

// No other behaviour is added ahead of the agent, in keeping with the component index 0 that the
// header states.
NetworkAgent& NetworkAgent::Build(engine::Object& root) {
    root.AddComponent<platform::netlib::NetworkIdentity>();
    return root.AddComponent<NetworkAgent>();
}

} // namespace game
