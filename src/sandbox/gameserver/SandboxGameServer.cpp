/*
 * Runs the server end of a battle link, from authentication to disconnect. An accepted request
 * creates a Battle keyed by its connection, readiness gives that battle its network objects, and
 * commands then arrive on its agent. Once PlayerReady is accepted, a script, the match stage or
 * the battle rules take over, and their targeted calls leave through one common send path. The
 * battle map is the shared state: closing a link can remove its entry, so code that may close
 * links looks the battle up again afterwards. Session progress goes to the shared BattleSessions,
 * whose finished event can in turn close links.
 */
#include "sandbox/gameserver/SandboxGameServer.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/RemoteCall.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/gameserver/ArenaMatch.h"
#include "sandbox/gameserver/BattleEmotes.h"
#include "sandbox/gameserver/BattleRules.h"
#include "sandbox/gameserver/BattleScenes.h"
#include "sandbox/gameserver/CallArguments.h"
#include "sandbox/gameserver/GameServerJournal.h"

#include <fmt/format.h>

#include <utility>

namespace sandbox::gameserver {

using platform::netlib::ConnectionId;
using platform::netlib::NetId;
using platform::netlib::Payload;
using platform::netlib::Refusal;
using protocol::AuthRequestMessage;
using protocol::AuthResponseMessage;
using Commands = protocol::NetworkAgentCommands;

namespace {

// These two names appear in journal entries and log texts; spawning uses kHubPath and
// kAgentTemplate instead.
constexpr std::string_view kAgentObject = "NetworkAgent";
constexpr std::string_view kHubObject = "NetworkHub";

} // namespace

// The handler captures the authenticator, which is a member of the game server, and passes the
// request on to the owner, where sessions and battles are known.
void SandboxGameServer::Authenticator::OnStartServer(platform::netlib::Server& server) {
    server.RegisterHandler(AuthRequestMessage::kMessageId, true, [this](ConnectionId from, Payload body) {
        return owner_.OnAuthRequest(from, body);
    });
}

// Members are initialised in the order the class declares them, so rules_ exists before matches_
// takes a reference to it. Moving either declaration would change that.
SandboxGameServer::SandboxGameServer(SandboxBackend& backend, std::shared_ptr<BattleSessions> sessions)
    : backend_(backend), sessions_(std::move(sessions)), engine_(engine::Engine::Current()),
      rules_(std::make_unique<BattleRules>(*this, backend)),
      matches_(std::make_unique<ArenaMatch>(*this, backend, *rules_, backend.content())),
      emotes_(std::make_unique<BattleEmotes>(*this)) {
    // The networking server is given a pointer, so the authenticator must outlive it. It does
    // because it is declared before server_ and is therefore destroyed after it.
    server_.SetAuthenticator(&authenticator_);
    server_.ready.Add([this](ConnectionId connection) { OnReady(connection); });
    server_.disconnected.Add([this](ConnectionId connection) { OnDisconnected(connection); });
    // The token is kept because the registry is shared and can live longer than this object; the
    // destructor uses it to take the callback out.
    finishedToken_ = sessions_->finished.Add(
        [this](const BattleSession& session, FinishCause cause) { OnSessionFinished(session, cause); });
}

// Stop has to run here, while rules_, matches_ and emotes_ still exist, because closing the links
// calls OnDisconnected, which uses all three. The callback is removed even if the server was never
// started, since the constructor added it.
SandboxGameServer::~SandboxGameServer() {
    Stop();
    sessions_->finished.Remove(finishedToken_);
}

bool SandboxGameServer::Start(std::uint16_t port) {
    platform::netlib::ServerOptions options;
    options.address = std::string(kAddress);
    options.port = port;
    options.maxConnections = kMaxConnections;
    options.authenticationTimeoutSeconds = kAuthenticationSeconds;
    if (!server_.Start(std::move(options)))
        return false;
    // Published only after a successful start: with port 0 the real port is known only once the
    // server listens, and endpoint() reads it from there.
    sessions_->SetEndpoint(endpoint());
    engine::Log::Message("Game server: serving battles on {}:{}", kAddress, server_.port());
    return true;
}

void SandboxGameServer::Stop() {
    if (!active())
        return;
    // Taken before the server stops, while port() still tells the port that was published.
    const GameServerEndpoint mine = endpoint();
    for (auto& [connection, battle] : battles_)
        StopScript(*battle);
    rules_->Clear();
    matches_->Clear();
    emotes_->Clear();
    // Raises disconnected for every link, which drops its battle.
    server_.Stop();
    battles_.clear();
    connectionScripts_.clear();
    hub_ = 0;
    // The registry is shared, so its endpoint is cleared only if it is still this server's; one
    // set by somebody else in the meantime stays.
    if (sessions_->endpoint() == mine)
        sessions_->SetEndpoint(std::nullopt);
}

// The pointer is borrowed from the map and dangles once the entry is erased. Look the battle up
// again after anything that may close its link.
Battle* SandboxGameServer::Find(ConnectionId connection) {
    const auto found = battles_.find(connection);
    return found == battles_.end() ? nullptr : found->second.get();
}

const Battle* SandboxGameServer::FindBattle(ConnectionId connection) const {
    const auto found = battles_.find(connection);
    return found == battles_.end() ? nullptr : found->second.get();
}

// Returns a copy of the ids in ascending order, so a caller can close links while walking the
// list.
std::vector<ConnectionId> SandboxGameServer::battles() const {
    std::vector<ConnectionId> connections;
    for (const auto& [connection, battle] : battles_)
        connections.push_back(connection);
    return connections;
}

// The battle is null for messages that precede admission or belong to no battle; these go only
// into the server-wide list. The battle records first, because the message is moved away
// afterwards.
void SandboxGameServer::Record(ReceivedMessage message, Battle* battle) {
    if (battle)
        battle->Record(message);
    received_.push_back(std::move(message));
}

// ---- Authentication ----

Refusal SandboxGameServer::OnAuthRequest(ConnectionId from, Payload body) {
    // A repeated request is dropped without an answer and the link stays as it was, so it can
    // neither replace the battle nor change its session.
    if (server_.IsAuthenticated(from) || Find(from)) {
        engine::Log::Warning("Game server ignored a second authentication request on connection {}", from);
        return std::nullopt;
    }
    auto request = protocol::Decode<AuthRequestMessage>(body);
    if (!request || !request->PlayerSessionId || !request->PlayerId) {
        const std::string reason = !request ? request.error() : "the session id or the player id is absent";
        const engine::Json arguments = {{"malformed", reason}};
        GameServerJournal::In(from, "AuthRequestMessage", {{"fields", arguments}});
        Record({from, "AuthRequestMessage", arguments}, nullptr);
        RefuseAuthentication(from, "", kMalformedRequestCode,
                             fmt::format("{}: {}", kMalformedRequestMessage, reason));
        // No refusal is returned although the request failed: RefuseAuthentication has already
        // sent the code and asked for the rejection. The refusals below end the same way.
        return std::nullopt;
    }
    const std::string& playerId = *request->PlayerId;
    const engine::Json fields = {{"PlayerSessionId", GameServerJournal::Secret()}, {"PlayerId", playerId}};
    GameServerJournal::In(from, "AuthRequestMessage", {{"fields", fields}});
    Record({from, "AuthRequestMessage", fields}, nullptr);

    // The order of the checks decides which code the client gets. A finished session presented by
    // the wrong player, for example, answers 201 and not 202, because ownership is compared first.
    const BattleSession* session = sessions_->Find(*request->PlayerSessionId);
    if (!session)
        RefuseAuthentication(from, playerId, kUnknownSessionCode, kUnknownSessionMessage);
    else if (session->playerId != playerId)
        RefuseAuthentication(from, playerId, kOtherPlayerCode, kOtherPlayerMessage);
    else if (session->finished())
        RefuseAuthentication(from, playerId, kFinishedSessionCode, kFinishedSessionMessage);
    else if (const auto scene = BattleSceneFor(session->request.gameMode); !scene)
        RefuseAuthentication(from, playerId, kNoBattleSceneCode, kNoBattleSceneMessage);
    else
        Admit(from, *session, std::string(*scene));
    return std::nullopt;
}

void SandboxGameServer::Admit(ConnectionId connection, const BattleSession& session, std::string scene) {
    // The ids are collected before any link is closed, because closing one can erase its entry
    // from battles_ and invalidate the iterator of a running loop.
    std::vector<ConnectionId> earlier;
    for (const auto& [id, battle] : battles_)
        if (battle->sessionId() == session.sessionId)
            earlier.push_back(id);
    for (ConnectionId id : earlier)
        Disconnect(id, fmt::format("its session moved to connection {}", connection));

    sessions_->MarkConnected(session.sessionId);
    auto battle = std::make_unique<Battle>(connection, session, scene);
    engine::Log::Message("Game server: connection {} admitted for player {} in game mode {} (scene \"{}\")",
                         connection, session.playerId, static_cast<int>(session.request.gameMode), scene);
    // The battle is stored before Accept, since OnReady closes any connection it finds no battle
    // for.
    battles_[connection] = std::move(battle);
    Answer(connection, AuthResponseMessage::kAcceptedCode, kAcceptedMessage);
    // Journaled before the next call, which moves the scene name away.
    GameServerJournal::Out(connection, "Scene", {{"scene", scene}});
    server_.SetOnlineScene(std::move(scene));
    server_.Accept(connection);
}

// The answer goes out before Reject, so that the client can learn the reason. If it cannot be
// encoded, Answer only logs that and the link is still rejected. An empty playerId leaves the
// player out of the log line.
void SandboxGameServer::RefuseAuthentication(ConnectionId connection, std::string_view playerId,
                                             std::uint8_t code, std::string_view message) {
    engine::Log::Warning("Game server refused connection {}{}: {}", connection,
                         playerId.empty() ? std::string() : fmt::format(" of player {}", playerId), message);
    Answer(connection, code, message);
    server_.Reject(connection);
}

void SandboxGameServer::Answer(ConnectionId connection, std::uint8_t code, std::string_view message) {
    const AuthResponseMessage response{code, std::string(message)};
    auto body = protocol::Encode(response);
    if (!body) {
        engine::Log::Error("Game server: authentication answer not sent: {}", body.error());
        return;
    }
    GameServerJournal::Out(connection, "AuthResponseMessage",
                           {{"fields", {{"Code", code}, {"Message", message}}}});
    server_.Send(connection, AuthResponseMessage::kMessageId, Payload(body->data(), body->size()));
}

// ---- The opening ----

void SandboxGameServer::OnReady(ConnectionId connection) {
    Battle* battle = Find(connection);
    if (!battle) {
        engine::Log::Error("Game server: connection {} is ready without a battle; closing it", connection);
        server_.Disconnect(connection);
        return;
    }
    if (battle->agent() && server_.Exists(battle->agent()))
        return; // ready again in the same battle: it has its objects already
    // The first ready battle spawns the hub and later ones reuse it. The existence check spawns a
    // new one when the remembered id no longer names a live object.
    if (!hub_ || !server_.Exists(hub_))
        hub_ = server_.SpawnSceneObject(std::string(kHubPath));
    GameServerJournal::Out(connection, "Spawn", {{"path", kHubPath}, {"netId", hub_}, {"owned", false}});
    const NetId agent = server_.SpawnTemplate(std::string(kAgentTemplate), connection);
    if (!hub_ || !agent) {
        Disconnect(connection, "its battle objects could not be spawned");
        return;
    }
    GameServerJournal::Out(connection, "Spawn",
                           {{"path", kAgentTemplate}, {"netId", agent}, {"owned", true}});
    // Every command shares one handler and is told apart by its hash. The hash is captured by
    // value because the loop variable is gone when a command arrives.
    for (const protocol::NamedHash& command : Commands::kAll)
        server_.RegisterCommand(agent, kBehaviourIndex, command.hash, std::string(command.name),
                                [this, hash = command.hash](ConnectionId from, Payload payload) {
                                    return OnCommand(from, hash, payload);
                                });
    battle->SetSpawned(agent);
}

// Decodes a command, hides its secrets, records it and then routes it. A command that does not
// decode returns its error before anything is journaled or recorded. PlayerReady returns early, so
// commandReceived is raised only for the other commands.
Refusal SandboxGameServer::OnCommand(ConnectionId from, std::uint16_t hash, Payload payload) {
    auto decoded = DecodeAgentCommand(hash, payload);
    if (!decoded)
        return decoded.error(); // the networking layer logs it and closes the link
    Battle* battle = Find(from);
    if (!battle) {
        engine::Log::Warning("Game server dropped {} from connection {}: it has no battle", decoded->name,
                             from);
        return std::nullopt;
    }
    // The ticket is taken out and its argument overwritten at once, so the journal, the records
    // and the copy for the lobby hold only the placeholder; OnPlayerReady gets the real value
    // separately.
    std::string ticket;
    if (hash == Commands::kPlayerReady.hash) {
        if (decoded->arguments[0].is_string())
            ticket = decoded->arguments[0].get<std::string>();
        decoded->arguments[0] = GameServerJournal::Secret();
    }
    // Room passwords are secrets like the ticket: only the lobby sees them.
    const engine::Json plain = decoded->arguments;
    std::optional<std::size_t> password;
    // The value is the argument's position: CreateRoom carries only the password, at 0, while
    // JoinRoom has the owner id at 0 and the password at 1.
    if (hash == Commands::kCreateRoom.hash)
        password = 0;
    else if (hash == Commands::kJoinRoom.hash)
        password = 1;
    if (password && decoded->arguments[*password].is_string()) // an absent one shows as absent
        decoded->arguments[*password] = GameServerJournal::Secret();
    const ReceivedMessage message{from, decoded->name, decoded->arguments};
    GameServerJournal::In(from, message.name, {{"object", kAgentObject}, {"arguments", message.arguments}});
    Record(message, battle);

    if (hash == Commands::kPlayerReady.hash)
        return OnPlayerReady(*battle, ticket);
    // Checked after recording, so a command that comes too early still shows up in the journal and
    // in received().
    if (!battle->ready()) {
        engine::Log::Warning("Game server ignored {} from connection {}: it came before PlayerReady",
                             message.name, from);
        return std::nullopt;
    }
    // PlayerLoaded is not used up here: it goes on to the match stage and, if that does not take
    // it, to the rules when they play this battle.
    if (hash == Commands::kPlayerLoaded.hash)
        OnPlayerLoaded(*battle);
    // The match stage is asked first and gets the unmasked arguments, because joining a room
    // compares the password. The emotes and the rules get the masked ones.
    if (matches_->OnCommand(*battle, hash, plain)) {
        // taken before the battle, or by a spectator
    } else if (hash == Commands::kServerDisplayEmote.hash) {
        OnEmote(*battle, message.arguments);
    } else if (rules_->Plays(from)) {
        rules_->OnCommand(*battle, hash, message.arguments);
    }
    // Handling the command may have closed the link and destroyed the battle, so the event is
    // raised only if a fresh lookup finds one.
    if (Battle* still = Find(from))
        commandReceived.Raise(*still, message);
    return std::nullopt;
}

Refusal SandboxGameServer::OnPlayerReady(Battle& battle, const std::string& ticket) {
    if (battle.ready()) {
        engine::Log::Warning("Game server ignored a second PlayerReady from connection {}",
                             battle.connection());
        return std::nullopt;
    }
    const std::optional<std::string> player = backend_.PlayerOfSession(ticket);
    // A valid ticket is not enough: it must belong to the player this connection was admitted for,
    // so another player's ticket is refused as well.
    if (!player || *player != battle.playerId()) {
        const std::string reason =
            player
                ? fmt::format("PlayerReady refused: the session ticket is not player {}'s", battle.playerId())
                : std::string("PlayerReady refused: the session ticket is not a valid backend session");
        // Journaled here because this close comes from the returned refusal and does not pass
        // through Disconnect, which otherwise writes the entry.
        GameServerJournal::Out(battle.connection(), "Disconnect", {{"reason", reason}});
        return reason; // the networking layer logs it and closes the link
    }
    battle.SetReady();
    engine::Log::Message("Game server: player {} is ready on connection {}", battle.playerId(),
                         battle.connection());
    // Copied before the event, because a listener may close the link and leave the battle
    // reference dangling.
    const ConnectionId connection = battle.connection();
    battleReady.Raise(battle);
    Battle* still = Find(connection);
    // A script replaces both the match stage and the rules, so neither is started once StartScript
    // returns true.
    if (!still || StartScript(*still))
        return std::nullopt;
    if (ArenaMatch::Begins(still->gameMode()))
        matches_->Begin(*still);
    else
        rules_->Open(*still);
    return std::nullopt;
}

// PhaseOf has no value when the rules are not playing this connection, for instance during a
// scripted battle or a room search, so emotes are refused then as well as after the end.
void SandboxGameServer::OnEmote(Battle& battle, const engine::Json& arguments) {
    const auto phase = rules_->PhaseOf(battle.connection());
    if (!phase || *phase == BattleRules::Phase::Ended) {
        engine::Log::Warning("Game server refused an emote of connection {}: no battle is being played",
                             battle.connection());
        return;
    }
    emotes_->OnEmote(battle, arguments, matches_->RivalOf(battle.connection()));
}

// The phase check lets the session be marked opened only once per load; a repeat leaves both the
// battle and the session untouched.
void SandboxGameServer::OnPlayerLoaded(Battle& battle) {
    if (battle.phase() == BattlePhase::Loaded) {
        engine::Log::Warning("Game server: connection {} sent PlayerLoaded twice", battle.connection());
        return;
    }
    battle.SetLoaded();
    sessions_->MarkOpened(battle.sessionId());
}

// ---- Ends ----

void SandboxGameServer::OnDisconnected(ConnectionId connection) {
    // Journaled and recorded while the battle still exists, so its own record also ends with the
    // disconnect. A link that was never admitted has no battle and leaves at the check below.
    GameServerJournal::In(connection, "Disconnected");
    Record({connection, "Disconnected", nullptr}, Find(connection));
    connectionScripts_.erase(connection);
    rules_->Forget(connection);
    matches_->Forget(connection);
    emotes_->Forget(connection);
    const auto found = battles_.find(connection);
    if (found == battles_.end())
        return;
    // The script is stopped before the erase, because the battle holds the only handle to the
    // routine.
    StopScript(*found->second);
    battles_.erase(found);
}

void SandboxGameServer::Disconnect(ConnectionId connection, std::string_view reason) {
    engine::Log::Message("Game server: closing connection {}: {}", connection, reason);
    // Written before the link is closed, so the reason precedes the "Disconnected" entry that the
    // close may produce at once.
    GameServerJournal::Out(connection, "Disconnect", {{"reason", reason}});
    server_.Disconnect(connection);
}

void SandboxGameServer::OnSessionFinished(const BattleSession& session, FinishCause cause) {
    // A battle that ended normally keeps its link, since adverts, the next level and a restart
    // still use it. Any other cause closes every connection that holds the session.
    if (cause == FinishCause::Ended)
        return;
    std::vector<ConnectionId> holders;
    for (const auto& [connection, battle] : battles_)
        if (battle->sessionId() == session.sessionId)
            holders.push_back(connection);
    for (ConnectionId connection : holders)
        Disconnect(connection, fmt::format("its session was {}", ToString(cause)));
}

// ---- Targeted calls and scripts ----

bool SandboxGameServer::NotEncoded(ConnectionId connection, std::string_view call, std::string_view why) {
    // The fixed false lets SendAgent and SendHub return this call's result directly as their own
    // failure.
    engine::Log::Error("Game server: {} not sent to connection {}: {}", call, connection, why);
    return false;
}

bool SandboxGameServer::SendAgentCall(ConnectionId connection, std::uint16_t hash,
                                      protocol::ByteView payload) {
    return SendCall(connection, CallTarget::Agent, hash, payload);
}

bool SandboxGameServer::SendHubCall(ConnectionId connection, std::uint16_t hash, protocol::ByteView payload) {
    return SendCall(connection, CallTarget::Hub, hash, payload);
}

// Both public send functions end here. Decoding serves only the name and the journal; the payload
// is sent unchanged, even when it does not decode. A target without a network id is logged and
// gives false.
bool SandboxGameServer::SendCall(ConnectionId connection, CallTarget target, std::uint16_t hash,
                                 protocol::ByteView payload) {
    const bool onAgent = target == CallTarget::Agent;
    const Battle* battle = Find(connection);
    const NetId netId = !battle ? 0 : onAgent ? battle->agent() : hub_;
    auto decoded = onAgent ? DecodeAgentCall(hash, payload) : DecodeHubCall(hash, payload);
    // An undecodable call is named by its hash, padded to four hex digits: 75 becomes 0x004B.
    const std::string name = decoded ? decoded->name : fmt::format("0x{:04X}", hash);
    if (!netId) {
        engine::Log::Error("Game server: {} not sent: connection {} has no {} yet", name, connection,
                           onAgent ? kAgentObject : kHubObject);
        return false;
    }
    engine::Json fields = {{"object", onAgent ? kAgentObject : kHubObject}};
    if (decoded)
        fields["arguments"] = decoded->arguments;
    else
        fields["undecoded"] = decoded.error(); // a test may send what the client must refuse
    GameServerJournal::Out(connection, name, fields);
    return server_.SendTargetCall(connection, netId, kBehaviourIndex, hash, payload);
}

// Storing the script first serves both cases: a ready battle picks it up at once through
// StartScript, and for any other connection it waits until PlayerReady.
void SandboxGameServer::SetScript(ConnectionId connection, BattleScript script) {
    Battle* battle = Find(connection);
    connectionScripts_[connection] = std::move(script);
    if (battle && battle->ready()) {
        // The old script, the rules and the match stage all let go before the new script starts;
        // otherwise two of them would drive the same battle.
        StopScript(*battle);
        rules_->Forget(connection);
        matches_->Forget(connection);
        StartScript(*battle);
    }
}

// A connection's own script is moved out and erased, so it runs once. The general one is copied,
// so it stays available for later battles.
bool SandboxGameServer::StartScript(Battle& battle) {
    BattleScript script;
    if (const auto own = connectionScripts_.find(battle.connection()); own != connectionScripts_.end()) {
        script = std::move(own->second);
        connectionScripts_.erase(own);
    } else if (script_) {
        script = *script_;
    } else {
        return false;
    }
    battle.script = engine_.routines().Start(RunScript(battle.connection(), std::move(script)));
    return true;
}

// Clearing the handle makes a second call harmless, which happens when Stop has stopped the
// scripts and closing the links then reaches OnDisconnected.
void SandboxGameServer::StopScript(Battle& battle) {
    if (battle.script)
        engine_.routines().Stop(battle.script);
    battle.script = {};
}

// The script is taken by value so that the suspended routine owns its steps, and the connection id
// stands in for a Battle reference that could dangle across a wait.
engine::Routine SandboxGameServer::RunScript(ConnectionId connection, BattleScript script) {
    for (const ScriptStep& step : script) {
        if (step.kind == ScriptStep::Kind::Wait) {
            co_await engine::WaitForSecondsRealtime{step.seconds};
            continue;
        }
        // Stopped with its battle, but a send may close a link, so look again before each step.
        if (!Find(connection))
            co_return;
        // The result is not used: a step that cannot be sent is logged by SendCall and the script
        // goes on with the next one.
        SendCall(connection, step.target, step.hash, step.payload);
    }
}

} // namespace sandbox::gameserver
