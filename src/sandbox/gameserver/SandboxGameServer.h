#pragma once

#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Routine.h"
#include "platform/netlib/NetTypes.h"
#include "platform/netlib/Server.h"
#include "platform/netlib/ServerAuthenticator.h"
#include "sandbox/gameserver/Battle.h"
#include "sandbox/gameserver/BattleScript.h"
#include "sandbox/gameserver/BattleSessions.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {
class SandboxBackend;
}

namespace sandbox::gameserver {

class ArenaMatch;
class BattleEmotes;
class BattleRules;

// The sandbox's battle server: the game's side of the battle link on a platform::netlib::Server, on
// loopback. What it and the game client agree on:
//
// - Transport: netlib over ENet on 127.0.0.1, on a port of its own (0 at Start: any free port; port()
//   tells which). The backend's "StartGameDev" and "ReconnectDev" answer this address and port.
// - Transport limits: kMaxConnections links at once; a link that has not been accepted within
//   kAuthenticationSeconds is closed (netlib's authentication time-out).
// - Authentication: the client sends protocol::AuthRequestMessage {PlayerSessionId, PlayerId} (id
//   0x1AAF) right after connecting; the server answers protocol::AuthResponseMessage {Code, Message}
//   (id 0x4B2F). Code 100 accepts (then netlib's Accept); any other code refuses (then netlib's Reject,
//   which closes the link once the answer has arrived). Accepted is a session that the backend issued to
//   that PlayerId and that is not finished; a session held by another live connection moves to the new
//   one, whose earlier link is closed (a reconnect whose old link the server has not seen drop yet).
//   Refusals: kUnknownSessionCode, kOtherPlayerCode, kFinishedSessionCode, kMalformedRequestCode,
//   kNoBattleSceneCode, each with its message below.
// - Battle scene by the session's game mode, as the netlib online scene (BattleScenes.h): "Tutorial
//   Phase 1" for Tutorial; "Arena" for Arena, Lobby and Spectator; "Dungeon" for Underworld;
//   "EventLevel" for Event; "Stage" for Stage, Boss, Mine and SanctumOfMysteries.
// - Objects: once the client reports ready in that scene, the battle hub as the scene object at path
//   "NetworkHub" (no owner; one hub serves every battle of the server, spawned with the first) and the
//   player's agent from the template "Battle/NetworkAgent", owned by that connection. The game's
//   behaviour (NetworkHub, NetworkAgent) is component index 0 on both.
// - Commands (protocol::NetworkAgentCommands) arrive on the agent, only from its owner (netlib checks).
//   PlayerReady's session ticket must be a valid backend session of the admitted player, else the link
//   is closed; other commands before it are ignored with a warning. PlayerLoaded marks the session
//   opened. Targeted calls go out on the agent (protocol::NetworkAgentTargetCalls) and on the hub
//   (protocol::NetworkHubTargetCalls).
// - After PlayerReady a battle plays by its script (scripted mode) when one was set for it or for every
//   battle; otherwise by the server's own rules (BattleRules.h): the set-up, the spawns and the match
//   timer at once, the first turn after PlayerLoaded, then turns until a win or a loss, after which the
//   session is finished as ended. A script given to a battle the rules play takes it over.
// - Tutorial (TutorialBattle.h): a new player's first battle (game mode Tutorial, level 1) is the
//   content's "tutorialBattle" board with its allied team as it stands (not the player's heroes), with no
//   turn time-out, played along that section's fixed path of inputs, over which the client lays its
//   dialogue and counts the highlight calls. A turn command that is not the path's next input is refused
//   with the warning "Game server refused <input> of connection <n>: the tutorial expects <next>" and
//   changes nothing; a click on a cell marked Skill stands for activateSkill. LeaveGame stays a give-up.
//   Without a usable section (logged as an error) a Tutorial battle plays as any other.
// - Arena and Lobby (ArenaMatch.h) begin before the rules, against sandbox players the server plays:
//   - Arena: the player searches for ArenaMatch::kSearchSeconds (3 s), then meets Lobby::Rival()
//     ("SandboxRival", image "RedEvilElfMageIcon", frame "DefaultFrame"). CancelMatchmaking while
//     searching finishes the session as left and closes the link; later it is refused (logged).
//   - Lobby: ClientUpdateRooms (RoomData {playerName, numberOfPlayers 1, playerId} of the standing rooms
//     of the content's "lobby" section, and the player's own) and ClientUpdateActiveRooms (ActiveRoomData
//     {roomGuid, playerOneName, playerTwoName, numberOfPlayers 2}). CreateRoom(password) adds the
//     player's room and sends both lists again; kRoomFillSeconds (5 s) later the rival joins it. JoinRoom
//     (ownerId, password) meets that owner. SpectatingRoom(roomGuid) shows a running room as a battle of
//     the game mode Spectator (SpectatedBattle.h), a side's turn every second, ending in ClientWinEndGame
//     (winner in the arena result text, game mode Spectator) and the session finished as ended; the
//     spectator's commands other than LeaveGame are ignored. CloseRoom, and LeaveGame before the battle
//     or while watching, finish the session as left (the link closes).
//   - Errors, as ClientOnError texts, with nothing changed: "Room not found" (empty or unknown owner id,
//     unknown room guid), "You cannot join your own room", "Wrong password", "You have a room already".
//   - First-turn pick: ClientDisplayRockPaperScissors; ChooseRockPaperScissors(0 Rock, 1 Paper,
//     2 Scissors; others refused) against the rival's pick round % 3 (a first Rock meets Rock);
//     ClientDisplayRockPaperScissorsResults(player's pick, rival's pick, winner's id or "", draw). No pick
//     within 11 s is the rival's win, sent with the pick that loses to the rival's. A draw's next round
//     and a decided pick's battle come 5 s after the result, the winner moving first (the rival's first
//     turn: ClientEndTurn after PlayerLoaded).
//   - Cards: the player's first turn opens with ClientOpenCardSelection (Bronze 5, Silver 10, Gold 15
//     attack power, "Card_Attack_Desc", the player's hero names); the first ChooseCard of an offered index
//     applies, later ones are refused; nothing is sent back.
// - Emotes (BattleEmotes.h), while the rules play a battle: ServerDisplayEmote(emote) comes back as the
//   hub's ClientDisplayEmote(emote, sender's player id); empty or over 64 characters is refused. An arena
//   or lobby rival answers the first one 2 s later with "Emote_Laugh" under its own id.
// - Endings (BattleResults.h, BattleRewards.h, LevelFlow.h): the backend's writes first, then the end
//   call, then the session finished as ended (the link stays for what follows). Records, by game mode:
//   - Arena, Lobby: ClientWinEndGame(text, mode) on a win and on a loss, the text
//     {"winnerPlayfabId":<winner>,"chestName":"WoodenChest" on the player's win or "","winnerTrophies":30,
//     "loserTrophies":20,"error":false,"errorMessage":"","playerOnedamage":{...},"playerTwodamage":{...}},
//     each damage summary {"totalDamage","playerName","playerId","unitDamages":[{"unitInfo":{"unitName":
//     <hero name>,"skinId":"","weaponId":"","neckaclesId":"","ringId":"","attack","defense","hp"},
//     "damage":<dealt by that unit this battle>}]}, one row per unit of that side.
//   - Stage, Event: {"droppedRewards":[{"itemType":"GD","amount":10},{"itemType":"EXP","amount":5}],
//     "stars":3,"stageType":0}; stars 3 with no hero lost, 2 with one, 1 with more.
//   - Boss, Underworld: {"Items":[{"itemType":"GD","amount":10},...]}.
//   - Mine, SanctumOfMysteries, Tutorial: "".
//   - Every other loss: ClientLoseEndGame(mode). LeaveGame during a battle is a loss (a give-up).
// - Writes when a battle ends, before its end call (the client reads its inventory right after): a win's
//   drops ("GD" to the balance, "EXP" to the user data "XP", catalogue items to the inventory); a Stage
//   win's stars into user data "LevelProgress" ("3,2,0,1": stage i+1 at position i, the best kept); an
//   Underworld win's user data "PuzzleProcess" + 1; a Mine win's statistic "Dungeon Level" (the deepest
//   level); a Boss battle's statistic "BossDamageLevel" (the most damage dealt) and the damage taken off
//   the first alive boss of "BossStatus"; every SanctumOfMysteries battle's
//   read-only "PersonalSOMEntry" amountOfEntries + 1 (made with currentEntries 3) and a win's statistic
//   "SOM" (the highest level); an Arena or Lobby battle's statistic "Trophies", winner + 30 and loser − 20
//   (not below 0). Journaled as "gameserver.write" lines.
// - Advert: a Stage or Event win with gold or experience drops is followed by the hub's ShowAdButton.
//   WatchAD, then FinishAD(true), grants those drops again and answers ShowAdsDoubleReward with them (the
//   extra amounts); once per battle. FinishAD(false) grants nothing (the player may watch again);
//   FinishAD without WatchAD, a second doubling and any advert where none was offered are refused.
// - Next level and restart: after a Mine or SanctumOfMysteries win, ServerNextLevel; after an Underworld
//   loss, ServerRestartLevel. The hub's ClientResetGame, then the next level (level + 1) or the same one
//   opens on the same link (ClientSetupGame, spawns, ClientSetGameTimer, the first turn after a new
//   PlayerLoaded); the battle's and the session's request take that level and the session runs again.
//   Once per end; refused at any other time, or when the player was issued a newer session since.
// - Refusals of this list are logged as warnings and change nothing.
//
// Journal: {"kind":"gameserver.in"|"gameserver.out","connection":n,"message":name,...} for every message
// either way (the authentication messages with their "fields", the scene change, spawns, commands and
// targeted calls with "object" and "arguments", the server's closes with "reason", disconnects) and
// {"kind":"gameserver.write",...} for the backend's writes after a battle, with
// player session ids, session tickets and room passwords as "***"; they are never written to the log
// either.
//
// Owned by the composition root, which also holds the BattleSessions it shares with the backend's
// battle-session functions; it reads session tickets through the SandboxBackend, which must outlive
// it. Made and used on the main thread with a current engine, which must outlive it; every callback and
// event runs on the main thread inside Engine::Tick (from the netlib server's poll or a script's
// routine), or inside the backend function that finished a session.
class SandboxGameServer {
public:
    static constexpr std::string_view kAddress = "127.0.0.1";
    static constexpr std::string_view kHubPath = "NetworkHub";
    static constexpr std::string_view kAgentTemplate = "Battle/NetworkAgent";
    static constexpr std::uint8_t kBehaviourIndex = 0;

    // A link that has not authenticated this long after it arrived (engine real time) is dropped, so that
    // peers which never send their request give their slot back within a few seconds.
    static constexpr double kAuthenticationSeconds = 5.0;
    // Links kept at once: far more than the players of one machine, so that idle local peers cannot fill
    // the server before they are dropped.
    static constexpr std::size_t kMaxConnections = 64;

    static constexpr std::uint8_t kUnknownSessionCode = 200;
    static constexpr std::uint8_t kOtherPlayerCode = 201;
    static constexpr std::uint8_t kFinishedSessionCode = 202;
    static constexpr std::uint8_t kMalformedRequestCode = 203;
    static constexpr std::uint8_t kNoBattleSceneCode = 204;
    static constexpr std::string_view kAcceptedMessage = "Player session accepted";
    static constexpr std::string_view kUnknownSessionMessage = "Unknown player session";
    static constexpr std::string_view kOtherPlayerMessage = "The player session belongs to another player";
    static constexpr std::string_view kFinishedSessionMessage = "The player session has finished";
    // Followed by ": " and why.
    static constexpr std::string_view kMalformedRequestMessage = "Malformed authentication request";
    static constexpr std::string_view kNoBattleSceneMessage = "The session's game mode has no battle scene";

    SandboxGameServer(SandboxBackend& backend, std::shared_ptr<BattleSessions> sessions);
    ~SandboxGameServer();
    SandboxGameServer(const SandboxGameServer&) = delete;
    SandboxGameServer& operator=(const SandboxGameServer&) = delete;

    // Listens on kAddress:port and tells the sessions' registry so; false (logged) when it cannot.
    bool Start(std::uint16_t port = 0);
    // Closes every link, stops every script and forgets the endpoint.
    void Stop();
    bool active() const { return server_.active(); }
    std::uint16_t port() const { return server_.port(); }
    GameServerEndpoint endpoint() const { return {std::string(kAddress), port()}; }
    BattleSessions& sessions() { return *sessions_; }
    const platform::netlib::Server& server() const { return server_; }

    // Scripted mode: the steps a battle runs once its client is ready. A connection's own script wins
    // over the one for every connection; a script given to a battle that is ready already starts at once.
    void SetScript(BattleScript script) { script_ = std::move(script); }
    void SetScript(platform::netlib::ConnectionId connection, BattleScript script);

    // Everything received, in order, over every connection (secrets as "***").
    const std::vector<ReceivedMessage>& received() const { return received_; }
    // The battle of an admitted connection; null for others and after it closed.
    const Battle* FindBattle(platform::netlib::ConnectionId connection) const;
    std::vector<platform::netlib::ConnectionId> battles() const;
    // The shared hub; 0 before the first battle spawned it.
    platform::netlib::NetId hub() const { return hub_; }
    // The rules that play the battles without a script.
    const BattleRules& rules() const { return *rules_; }
    // What comes before the arena's and the lobby's battles.
    const ArenaMatch& matches() const { return *matches_; }

    // A targeted call to a battle's client on its agent or on the hub, journaled; false (logged) when the
    // battle has no such object yet. The payload is sent as given, also when it does not decode.
    bool SendAgentCall(platform::netlib::ConnectionId connection, std::uint16_t hash,
                       protocol::ByteView payload);
    bool SendHubCall(platform::netlib::ConnectionId connection, std::uint16_t hash,
                     protocol::ByteView payload);
    // The same with the call's arguments, encoded here; false (logged) when they do not encode.
    template <class Call, class... Args>
    bool SendAgent(platform::netlib::ConnectionId connection, const Call& call, const Args&... args) {
        auto payload = call.Encode(args...);
        return payload ? SendAgentCall(connection, call.hash, *payload)
                       : NotEncoded(connection, call.name, payload.error());
    }
    template <class Call, class... Args>
    bool SendHub(platform::netlib::ConnectionId connection, const Call& call, const Args&... args) {
        auto payload = call.Encode(args...);
        return payload ? SendHubCall(connection, call.hash, *payload)
                       : NotEncoded(connection, call.name, payload.error());
    }
    // Closes a battle's link at once, journaled and logged with the reason.
    void Disconnect(platform::netlib::ConnectionId connection, std::string_view reason);

    // PlayerReady came with the player's ticket; raised before the battle's script starts.
    engine::Event<Battle&> battleReady;
    // A command from a ready battle's client, after the server's own handling of it.
    engine::Event<Battle&, const ReceivedMessage&> commandReceived;

private:
    class Authenticator : public platform::netlib::ServerAuthenticator {
    public:
        explicit Authenticator(SandboxGameServer& owner) : owner_(owner) {}
        void OnStartServer(platform::netlib::Server& server) override;

    private:
        SandboxGameServer& owner_;
    };

    Battle* Find(platform::netlib::ConnectionId connection);
    bool NotEncoded(platform::netlib::ConnectionId connection, std::string_view call, std::string_view why);
    platform::netlib::Refusal OnAuthRequest(platform::netlib::ConnectionId from,
                                            platform::netlib::Payload body);
    void Admit(platform::netlib::ConnectionId connection, const BattleSession& session, std::string scene);
    void RefuseAuthentication(platform::netlib::ConnectionId connection, std::string_view playerId,
                              std::uint8_t code, std::string_view message);
    void Answer(platform::netlib::ConnectionId connection, std::uint8_t code, std::string_view message);
    void OnReady(platform::netlib::ConnectionId connection);
    platform::netlib::Refusal OnCommand(platform::netlib::ConnectionId from, std::uint16_t hash,
                                        platform::netlib::Payload payload);
    platform::netlib::Refusal OnPlayerReady(Battle& battle, const std::string& ticket);
    void OnPlayerLoaded(Battle& battle);
    void OnEmote(Battle& battle, const engine::Json& arguments);
    void OnDisconnected(platform::netlib::ConnectionId connection);
    void OnSessionFinished(const BattleSession& session, FinishCause cause);
    void Record(ReceivedMessage message, Battle* battle);
    bool SendCall(platform::netlib::ConnectionId connection, CallTarget target, std::uint16_t hash,
                  protocol::ByteView payload);
    // False when neither the battle nor every battle has a script.
    bool StartScript(Battle& battle);
    engine::Routine RunScript(platform::netlib::ConnectionId connection, BattleScript script);
    void StopScript(Battle& battle);

    SandboxBackend& backend_;
    std::shared_ptr<BattleSessions> sessions_;
    engine::Engine& engine_;
    Authenticator authenticator_{*this};
    platform::netlib::Server server_;
    engine::EventToken finishedToken_;
    std::map<platform::netlib::ConnectionId, std::unique_ptr<Battle>> battles_;
    std::optional<BattleScript> script_;
    std::map<platform::netlib::ConnectionId, BattleScript> connectionScripts_;
    std::vector<ReceivedMessage> received_;
    platform::netlib::NetId hub_ = 0;
    std::unique_ptr<BattleRules> rules_;
    std::unique_ptr<ArenaMatch> matches_;
    std::unique_ptr<BattleEmotes> emotes_;
};

} // namespace sandbox::gameserver
