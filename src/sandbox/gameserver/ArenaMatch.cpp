/*
 * Takes a connection from the start of an arena or lobby game to its battle against a sandbox
 * player. A match goes from Searching, or from InLobby through a room, to Picking; a draw repeats
 * the pick, and a win or loss leads through Opening to Playing. Watching a running room is a side
 * path from the lobby. Two things move a match: OnCommand, and its one timer, which resumes in the
 * next step's method. matches_ holds one match for each connection until Forget drops it.
 */
#include "sandbox/gameserver/ArenaMatch.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "sandbox/gameserver/Battle.h"
#include "sandbox/gameserver/BattleRules.h"
#include "sandbox/gameserver/BattleSetup.h"
#include "sandbox/gameserver/FirstTurnPick.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <fmt/format.h>

#include <utility>
#include <variant>

namespace sandbox::gameserver {

using platform::netlib::ConnectionId;
using protocol::GameMode;
using AgentCalls = protocol::NetworkAgentTargetCalls;
using Commands = protocol::NetworkAgentCommands;

struct ArenaMatch::Match {
    ConnectionId connection = 0;
    std::string sessionId;
    std::string playerId;
    GameMode gameMode = GameMode::Arena;
    Stage stage = Stage::Searching;
    // Empty until Matched sets it. ShowResult and OpenBattle read it without a check, so no round
    // may start before that.
    std::optional<SandboxPlayer> rival;
    std::int32_t round = 0;
    bool picked = false; // the round's pick is in
    bool playerFirst = false;
    // The one timer that runs (search, room fill, pick, result, watched turns) and its serial, which a
    // timer that resumes compares with its own.
    engine::RoutineHandle timer;
    std::uint64_t timerSerial = 0;
    std::unique_ptr<SpectatedBattle> watched;
};

namespace {

std::string_view ToString(ArenaMatch::Stage stage) {
    switch (stage) {
    case ArenaMatch::Stage::Searching:
        return "searching";
    case ArenaMatch::Stage::InLobby:
        return "in the lobby";
    case ArenaMatch::Stage::Picking:
        return "picking the first turn";
    case ArenaMatch::Stage::Opening:
        return "opening the battle";
    case ArenaMatch::Stage::Playing:
        return "playing";
    case ArenaMatch::Stage::Watching:
        return "watching";
    case ArenaMatch::Stage::Over:
        return "over";
    }
    return "unknown";
}

// A missing or non-text argument reads as empty text. For CreateRoom that means no password: []
// and [5] both open an unlocked room.
std::string TextArgument(const engine::Json& arguments, std::size_t index) {
    return arguments.is_array() && index < arguments.size() && arguments[index].is_string()
               ? arguments[index].get<std::string>()
               : std::string();
}

// These commands belong to the time before the battle and are refused in Playing. LeaveGame and
// PlayerLoaded are not among them, so in that stage they go on to the caller.
bool IsMatchCommand(std::uint16_t hash) {
    return hash == Commands::kCancelMatchmaking.hash || hash == Commands::kCreateRoom.hash ||
           hash == Commands::kJoinRoom.hash || hash == Commands::kSpectatingRoom.hash ||
           hash == Commands::kCloseRoom.hash || hash == Commands::kChooseRockPaperScissors.hash;
}

} // namespace

ArenaMatch::ArenaMatch(SandboxGameServer& server, SandboxBackend& backend, BattleRules& rules,
                       const engine::Json& content)
    : server_(server), backend_(backend), rules_(rules), lobby_(content) {}

ArenaMatch::~ArenaMatch() {
    // Timers are routines that hold this, so they must be stopped before the object goes.
    Clear();
}

bool ArenaMatch::Begins(GameMode gameMode) {
    return gameMode == GameMode::Arena || gameMode == GameMode::Lobby;
}

ArenaMatch::Match* ArenaMatch::Find(ConnectionId connection) {
    const auto found = matches_.find(connection);
    return found == matches_.end() ? nullptr : found->second.get();
}

std::optional<std::string> ArenaMatch::RivalOf(ConnectionId connection) const {
    const auto found = matches_.find(connection);
    if (found == matches_.end() || !found->second->rival)
        return std::nullopt;
    return found->second->rival->id();
}

std::optional<ArenaMatch::Stage> ArenaMatch::StageOf(ConnectionId connection) const {
    const auto found = matches_.find(connection);
    return found == matches_.end() ? std::nullopt : std::optional<Stage>(found->second->stage);
}

const SpectatedBattle* ArenaMatch::FindWatched(ConnectionId connection) const {
    const auto found = matches_.find(connection);
    return found == matches_.end() ? nullptr : found->second->watched.get();
}

void ArenaMatch::Forget(ConnectionId connection) {
    const auto found = matches_.find(connection);
    if (found == matches_.end())
        return;
    // The timer is stopped while the match still holds its handle. The erase then frees the match,
    // and pointers to it from Find, or to its battle from FindWatched, are no longer valid.
    StopTimer(*found->second);
    lobby_.Release(connection);
    matches_.erase(found);
}

void ArenaMatch::Clear() {
    // Going through Forget stops the timers and releases the rooms, which clearing the map would
    // not do.
    while (!matches_.empty())
        Forget(matches_.begin()->first);
}

void ArenaMatch::Begin(const Battle& battle) {
    Forget(battle.connection());
    auto match = std::make_unique<Match>();
    match->connection = battle.connection();
    match->sessionId = battle.sessionId();
    match->playerId = battle.playerId();
    match->gameMode = battle.gameMode();
    // Taken before the pointer is moved into the map; it stays good because the match itself does
    // not move.
    Match& begun = *match;
    matches_[battle.connection()] = std::move(match);
    if (begun.gameMode == GameMode::Lobby) {
        begun.stage = Stage::InLobby;
        engine::Log::Message("Game server: connection {} is in the lobby", begun.connection);
        SendRooms(begun);
        return;
    }
    begun.stage = Stage::Searching;
    engine::Log::Message("Game server: connection {} searches for an arena rival", begun.connection);
    StartTimer(begun, kSearchSeconds, &ArenaMatch::SearchEnded);
}

// ---- Commands ----

bool ArenaMatch::OnCommand(const Battle& battle, std::uint16_t hash, const engine::Json& arguments) {
    // True means the command was dealt with here, even if refused; false leaves it to the caller.
    // That happens when the connection has no match, or in Playing for commands outside
    // IsMatchCommand.
    Match* found = Find(battle.connection());
    if (!found)
        return false;
    Match& match = *found;
    const auto name = [&] {
        for (const protocol::NamedHash& command : Commands::kAll)
            if (command.hash == hash)
                return command.name;
        return std::string_view("a command");
    };
    switch (match.stage) {
    case Stage::Playing:
        if (!IsMatchCommand(hash))
            return false;
        Refuse(match, name(), "the battle is under way");
        return true;
    case Stage::Over:
        Refuse(match, name(), "the match is over");
        return true;
    case Stage::Watching:
        if (hash == Commands::kLeaveGame.hash)
            Leave(match, "the spectator left");
        else if (hash != Commands::kPlayerLoaded.hash)
            Refuse(match, name(), "a spectator only watches");
        return true;
    default:
        break;
    }
    if (hash == Commands::kPlayerLoaded.hash)
        return true;
    if (hash == Commands::kLeaveGame.hash) {
        Leave(match, "the player left before the battle");
        return true;
    }
    const bool inLobby = match.stage == Stage::InLobby;
    if (hash == Commands::kCancelMatchmaking.hash) {
        if (match.stage == Stage::Searching)
            Leave(match, "the player cancelled the search");
        else
            Refuse(match, name(), "the player is not searching");
    } else if (hash == Commands::kChooseRockPaperScissors.hash) {
        // This branch comes before the lobby test because picks arrive in Picking, where that test
        // would refuse them. Pick tests the stage itself.
        Pick(match, arguments);
    } else if (!IsMatchCommand(hash)) {
        Refuse(match, name(), "the battle has not begun");
    } else if (!inLobby) {
        Refuse(match, name(), "the player is not in the lobby");
    } else if (hash == Commands::kCreateRoom.hash) {
        CreateRoom(match, arguments);
    } else if (hash == Commands::kJoinRoom.hash) {
        JoinRoom(match, arguments);
    } else if (hash == Commands::kSpectatingRoom.hash) {
        Watch(match, arguments);
    } else {
        // CloseRoom is what is left of the six match commands. A command added to IsMatchCommand
        // without a branch of its own above would land here and end the player's match.
        Leave(match,
              lobby_.HasRoom(match.connection) ? "the player closed the room" : "the player left the lobby");
    }
    return true;
}

// Refuse writes to the log and tells the client nothing; Error also sends the client its message.
void ArenaMatch::Refuse(const Match& match, std::string_view command, std::string_view why) {
    engine::Log::Warning("Game server refused {} from connection {}: {} ({})", command, match.connection, why,
                         ToString(match.stage));
}

void ArenaMatch::Error(Match& match, std::string_view message) {
    engine::Log::Warning("Game server: connection {} told \"{}\"", match.connection, message);
    server_.SendAgent(match.connection, AgentCalls::kClientOnError, protocol::Text(std::string(message)));
}

void ArenaMatch::SendRooms(Match& match) {
    std::vector<std::optional<protocol::RoomData>> rooms;
    for (protocol::RoomData& room : lobby_.OpenRooms(match.connection))
        rooms.emplace_back(std::move(room));
    std::vector<std::optional<protocol::ActiveRoomData>> running;
    for (protocol::ActiveRoomData& room : lobby_.RunningRooms())
        running.emplace_back(std::move(room));
    server_.SendAgent(match.connection, AgentCalls::kClientUpdateRooms,
                      protocol::List<std::optional<protocol::RoomData>>(std::move(rooms)));
    server_.SendAgent(match.connection, AgentCalls::kClientUpdateActiveRooms,
                      protocol::List<std::optional<protocol::ActiveRoomData>>(std::move(running)));
}

// Finishing the session closes the link (the server does so for a session left), which forgets the
// match; the stage only matters until then.
void ArenaMatch::Leave(Match& match, std::string_view why) {
    engine::Log::Message("Game server: connection {} leaves: {}", match.connection, why);
    StopTimer(match);
    match.stage = Stage::Over;
    lobby_.Release(match.connection);
    // Copied because finishing the session may destroy match and the string inside it. For the
    // same reason nothing may use match after this call, here or in the callers.
    const std::string sessionId = match.sessionId;
    server_.sessions().Finish(sessionId, FinishCause::Left);
}

void ArenaMatch::CreateRoom(Match& match, const engine::Json& arguments) {
    if (lobby_.HasRoom(match.connection)) {
        Error(match, Lobby::kHasRoom);
        return;
    }
    std::string password = TextArgument(arguments, 0);
    const bool locked = !password.empty();
    lobby_.Create(match.connection, BattleSetup::Profile(backend_, match.playerId), std::move(password));
    engine::Log::Message("Game server: connection {} opened a room {}", match.connection,
                         locked ? "with a password" : "without a password");
    SendRooms(match);
    // The stage stays InLobby, so the owner may still close the room, join another or watch while
    // this timer runs.
    StartTimer(match, kRoomFillSeconds, &ArenaMatch::RoomFilled);
}

void ArenaMatch::RoomFilled(Match& match) {
    lobby_.Fill(match.connection);
    engine::Log::Message("Game server: a sandbox player joined the room of connection {}", match.connection);
    Matched(match, Lobby::Rival());
}

void ArenaMatch::JoinRoom(Match& match, const engine::Json& arguments) {
    const std::string ownerId = TextArgument(arguments, 0);
    // Join gives either a refusal text or the room's owner. After a refusal this match is
    // unchanged, and a room of its own keeps waiting with its timer running.
    auto joined = lobby_.Join(match.connection, match.playerId, ownerId, TextArgument(arguments, 1));
    if (const auto* refusal = std::get_if<std::string_view>(&joined)) {
        Error(match, *refusal);
        return;
    }
    StopTimer(match);
    lobby_.RemoveOwn(match.connection); // nobody comes to a room its player left
    SandboxPlayer owner = std::get<SandboxPlayer>(std::move(joined));
    engine::Log::Message("Game server: connection {} joined the room of {}", match.connection, owner.id());
    Matched(match, std::move(owner));
}

void ArenaMatch::Watch(Match& match, const engine::Json& arguments) {
    const RunningRoom* room = lobby_.FindRunning(TextArgument(arguments, 0));
    if (!room) {
        Error(match, Lobby::kRoomNotFound);
        return;
    }
    StopTimer(match);
    lobby_.RemoveOwn(match.connection); // the player watches instead
    match.stage = Stage::Watching;
    match.watched =
        std::make_unique<SpectatedBattle>(server_, backend_, match.connection, match.sessionId, *room);
    match.watched->Open();
    StartTimer(match, kWatchTurnSeconds, &ArenaMatch::WatchTurn);
}

void ArenaMatch::WatchTurn(Match& match) {
    // Each turn starts the wait for the next one until PlayTurn answers false. The match then
    // stays in the map as Over, with no timer, until Forget.
    if (!match.watched || !match.watched->PlayTurn()) {
        match.stage = Stage::Over;
        return;
    }
    StartTimer(match, kWatchTurnSeconds, &ArenaMatch::WatchTurn);
}

// ---- The search and the first-turn pick ----

void ArenaMatch::SearchEnded(Match& match) {
    engine::Log::Message("Game server: connection {} matched with {}", match.connection, Lobby::kRivalId);
    Matched(match, Lobby::Rival());
}

void ArenaMatch::Matched(Match& match, SandboxPlayer rival) {
    match.rival = std::move(rival);
    match.round = 0;
    StartRound(match);
}

void ArenaMatch::StartRound(Match& match) {
    match.stage = Stage::Picking;
    match.picked = false;
    server_.SendAgent(match.connection, AgentCalls::kClientDisplayRockPaperScissors);
    StartTimer(match, kPickSeconds, &ArenaMatch::PickMissed);
}

// picked matters after a draw, when the stage stays Picking while the result is shown: without it
// a second pick would be accepted for a decided round. A refused pick leaves the timer running, so
// the player can try again until it ends.
void ArenaMatch::Pick(Match& match, const engine::Json& arguments) {
    if (match.stage != Stage::Picking || match.picked) {
        Refuse(match, "ChooseRockPaperScissors", "no pick is open");
        return;
    }
    const bool integer = arguments.is_array() && !arguments.empty() && arguments[0].is_number_integer();
    // Anything but an integer becomes -1, which is outside 0 to 2 and is refused like other bad
    // numbers: [1] is taken, while [1.0], ["1"] and [] are not. The value is narrowed to 32 bits
    // after Valid has accepted it.
    const std::int64_t pick = integer ? arguments[0].get<std::int64_t>() : -1;
    if (!FirstTurnPick::Valid(pick)) {
        Refuse(match, "ChooseRockPaperScissors", fmt::format("{} is not a pick (0 to 2)", arguments.dump()));
        return;
    }
    ShowResult(match, static_cast<std::int32_t>(pick));
}

void ArenaMatch::PickMissed(Match& match) {
    // A missed pick is played as a losing one, so the round goes through ShowResult like any other
    // and the client gets a result with two picks.
    const std::int32_t losing = FirstTurnPick::LosingAgainst(FirstTurnPick::RivalPick(match.round));
    engine::Log::Message("Game server: connection {} picked nothing in round {}; the rival wins the pick",
                         match.connection, match.round + 1);
    ShowResult(match, losing);
}

// RivalPick is asked by round number here and in PickMissed, so the round must not change until
// the result has been shown; ResultShown raises it. A positive outcome is the player's win, a
// negative one the rival's, and 0 a draw with an empty winner id.
void ArenaMatch::ShowResult(Match& match, std::int32_t playerPick) {
    const std::int32_t rivalPick = FirstTurnPick::RivalPick(match.round);
    const std::int32_t outcome = FirstTurnPick::Compare(playerPick, rivalPick);
    const std::string winnerId = outcome > 0   ? match.playerId
                                 : outcome < 0 ? match.rival->id()
                                               : std::string();
    match.picked = true;
    match.playerFirst = outcome > 0;
    if (outcome != 0)
        match.stage = Stage::Opening;
    engine::Log::Message("Game server: round {} of connection {}'s pick: {} against {}, {}", match.round + 1,
                         match.connection, playerPick, rivalPick,
                         outcome == 0 ? std::string("a draw") : winnerId + " moves first");
    server_.SendAgent(match.connection, AgentCalls::kClientDisplayRockPaperScissorsResults, playerPick,
                      rivalPick, protocol::Text(winnerId), outcome == 0);
    StartTimer(match, kResultSeconds, &ArenaMatch::ResultShown);
}

void ArenaMatch::ResultShown(Match& match) {
    // The stage carries the outcome over the wait: Opening after a win or loss, still Picking
    // after a draw. After a draw in round 0, round becomes 1 and a new pick starts.
    if (match.stage == Stage::Opening) {
        OpenBattle(match);
        return;
    }
    ++match.round;
    StartRound(match);
}

void ArenaMatch::OpenBattle(Match& match) {
    // Looked up again because the battle given to Begin was not kept and may be gone after the
    // waits. Without one the match stays in Opening.
    const Battle* battle = server_.FindBattle(match.connection);
    if (!battle)
        return;
    match.stage = Stage::Playing;
    BattleOpening opening;
    opening.opponent = match.rival->profile;
    opening.opponentFirst = !match.playerFirst;
    opening.offerCards = true;
    rules_.Open(*battle, opening);
}

// ---- The timer ----

void ArenaMatch::StartTimer(Match& match, double seconds, void (ArenaMatch::*then)(Match&)) {
    // A match has at most one timer, so starting one stops the last. The serial is set before the
    // routine is made, because the routine takes its value along.
    StopTimer(match);
    match.timerSerial = nextSerial_++;
    match.timer =
        engine::Engine::Current().routines().Start(Timer(match.connection, match.timerSerial, seconds, then));
}

void ArenaMatch::StopTimer(Match& match) {
    if (match.timer)
        engine::Engine::Current().routines().Stop(match.timer);
    match.timer = {};
    match.timerSerial = 0;
}

engine::Routine ArenaMatch::Timer(ConnectionId connection, std::uint64_t serial, double seconds,
                                  void (ArenaMatch::*then)(Match&)) {
    // No Match pointer is held over the wait, because the match may be erased meanwhile. The
    // serial covers a connection whose match is new or has moved on: a routine with serial 7 that
    // finds 8 ends without calling then.
    co_await engine::WaitForSecondsRealtime{seconds};
    Match* match = Find(connection);
    if (!match || match->timerSerial != serial)
        co_return;
    match->timer = {}; // this routine: what follows may start the next timer without stopping it
    match->timerSerial = 0;
    (this->*then)(*match);
}

} // namespace sandbox::gameserver
