#pragma once

#include "engine/Handle.h"
#include "engine/Json.h"
#include "net/ClientNetworkBehaviour.h"
#include "protocol/Enumerations.h"
#include "protocol/WireTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace game {

class Cell;

// The six local actions that the agent's targeted calls and the board's tap run; bound only on the
// local agent.
struct AgentActions {
    std::function<void(int turnLength)> StartTurn;
    std::function<void(int turnLength)> EndTurn;
    std::function<void(Cell& cell)> OnCellClicked;
    std::function<void(const std::vector<protocol::Vector2>& cells, protocol::CellHighlight highlight)>
        HighlightCells;
    std::function<void()> ResetHighlight;
    std::function<void(bool inside)> OnFogUpdate;
};

// The player's agent: the networked object the game server spawns for each player (the template
// "Battle/NetworkAgent", this behaviour at component index 0). The agent this client owns is its only
// way to tell the server what the player wants: it reports ready once the battle scene is loaded, binds
// the battle interface's buttons to the commands, and makes tappable exactly the cells the server
// highlighted. The server's calls on it drive the turn, the highlights, the fog, error messages, the
// arena rooms, the first-turn pick and the card choice.
class NetworkAgent : public ClientNetworkBehaviour {
public:
    NetworkAgent();

    void OnStartClient() override;

    // The commands. Each returns whether it went to the server; the networking client refuses, with a
    // log line, while the agent is not spawned, not owned by this client or the link is not ready.
    bool PlayerReady(const std::string& sessionTicket);
    bool PlayerLoaded();
    bool LeaveGame();
    bool CancelMatchmaking();
    bool CreateRoom(const std::string& hashPasword);
    bool JoinRoom(const std::string& playerId, const std::string& hashPassword);
    bool SpectatingRoom(const std::string& roomGuid);
    bool CloseRoom();
    bool ServerEndTurn();
    bool ServerCellClicked(int row, int column);
    bool ServerHighlightSkill();
    bool ServerActivateSkill();
    bool ServerNextLevel();
    bool ServerRestartLevel();
    bool WatchAD();
    bool FinishAD(bool state);
    bool ServerDisplayEmote(const std::string& emote);
    bool ChooseRockPaperScissors(int index);
    bool ChooseCard(int index);

    // The local actions.
    // A tap that reached the battle controller: sent only for a cell the server made tappable.
    void OnCellClicked(Cell& cell);
    void StartTurn(int turnLength);
    void EndTurn(int turnLength);
    void HighlightCells(const std::vector<protocol::Vector2>& cells, protocol::CellHighlight highlight);
    void ResetHighlight();
    void FogUpdate(bool inside);

    // The cells highlighted since the last reset, in order; a cell highlighted twice is held twice.
    const std::vector<engine::Handle<Cell>>& HighlightedCells() const { return highlightedCells; }
    const AgentActions& LocalAgentActions() const { return localAgentActions; }
    // The ready report was sent.
    bool ReadySent() const { return readySent; }

    // The server's handler of a command, as this client holds it: there is no server here, so it only
    // guards, logging "Command <name> called on client." and doing nothing. False for a hash that names
    // none of the agent's commands.
    bool InvokeCommand(std::uint16_t functionHash) const;

    // The contents of the template "Battle/NetworkAgent".
    static NetworkAgent& Build(engine::Object& root);

private:
    template <class Call, class... Args>
    bool Send(const Call& call, const engine::Json& journalArguments, const Args&... args);
    void RegisterTargetCalls();
    void Bind();
    engine::Routine ReadyWait();

    std::vector<engine::Handle<Cell>> highlightedCells;
    AgentActions localAgentActions;
    bool readySent = false;
};

} // namespace game
