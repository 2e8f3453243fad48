/*
 * Drives the client end of an ENet link through the states Idle, Connecting, Authenticating,
 * LoadingScene and Ready. Poll pumps transport events, enforces the time limits and sends pings;
 * received packets go through OnReceive, which checks the message's size and the state it needs
 * before passing it on. A scene message loads a scene and answers with a ready message, after
 * which spawns fill the table that commands, targeted calls and destroys look objects up in. Apart
 * from destruction, a live link is closed through End. Handlers and listeners may end the link
 * from inside a callback, so state is changed before calling out and tested again afterwards.
 */
#include "platform/netlib/Client.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "platform/netlib/ClientAuthenticator.h"
#include "platform/netlib/EnetHost.h"
#include "platform/netlib/NetworkBehaviour.h"
#include "platform/netlib/NetworkIdentity.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <vector>

namespace platform::netlib {

namespace {

// The weight of a new round-trip sample in the smoothed value.
constexpr double kRoundTripSmoothing = 0.2;

// An object of the loaded scenes by its path of names ("NetworkHub", "Board/Hub"), with an identity.
NetworkIdentity* FindSceneIdentity(engine::SceneManager& scenes, std::string_view path) {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // The npos case is tested because npos + 1 wraps to 0, which would make the rest the whole
    // path. "Board/Hub" splits into "Board" and "Hub"; "NetworkHub" has an empty rest and means
    // the root itself.
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // The first scene with a match wins. An object of that path without an identity does not end
    // the search; later scenes are still tried.
    for (std::size_t i = 0; i < scenes.sceneCount(); ++i) {
        engine::Object* root = scenes.sceneAt(i).FindRoot(first);
        engine::Object* target = root && !rest.empty() ? root->Find(rest) : root;
        if (auto* identity = target ? target->GetComponent<NetworkIdentity>() : nullptr)
            return identity;
    }
    return nullptr;
}

} // namespace

Client::Client(ClientOptions options) : options_(options), hooks_([this] { Poll(); }, [this] { Flush(); }) {}

Client::~Client() {
    // Gone without a goodbye to our own listeners: whoever destroys the client is ending the run.
    if (peer_)
        enet_peer_disconnect_now(peer_, kCloseNormal);
    // A handle is empty when its object is already gone. The others are unbound so that no
    // identity stays bound to a destroyed client; their OnStopClient hooks do not run here.
    for (auto& [netId, identity] : spawned_)
        if (identity)
            identity->Unbind();
    // Released after the disconnect above, because an ENet peer lives in its host's memory.
    host_.reset();
}

double Client::Now() const {
    return hooks_.Now();
}

// Also restarts the clock that the time limits in Poll measure against, so each state is timed
// from its own start.
void Client::SetState(ClientState state) {
    state_ = state;
    stateSince_ = Now();
}

// True means only that the attempt has begun. Whether the server answers shows later in Poll, as
// OnConnected or as an end of the link.
bool Client::Start(std::string_view address, std::uint16_t port) {
    if (active()) {
        engine::Log::Error("Client start refused: the client is {}", ToString(state_));
        return false;
    }
    if (authenticator_)
        authenticator_->OnStartClient(*this);
    ENetPeer* peer = nullptr;
    auto host = EnetHost::Connect(address, port, options_.maxMessageBytes, &peer);
    if (!host) {
        engine::Log::Failure("Client could not start: {}", host.error());
        return false;
    }
    host_ = std::move(host).value();
    peer_ = peer;
    // Zero stands for "no sample yet"; HandlePong then takes the first sample whole.
    roundTripTime_ = 0;
    pingSentAt_.reset();
    SetState(ClientState::Connecting);
    engine::Log::Message("Client connecting to {}:{}", address, port);
    return true;
}

void Client::Stop() {
    if (active())
        End(DisconnectCause::ClosedByUs, kCloseNormal);
}

// Never blocks: the service call is given a timeout of 0 and the loop runs until no event is
// waiting.
void Client::Poll() {
    ENetEvent event;
    // The host may go (or be replaced by a restart) inside any handler.
    while (host_ && enet_host_service(host_->get(), &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // Events of a peer other than the current one are ignored here and below.
            if (event.peer == peer_ && state_ == ClientState::Connecting)
                OnConnected();
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            // ENet leaves a received packet to its receiver to destroy, so it gets an owner before
            // the test that may skip it.
            const PacketPtr packet(event.packet);
            if (event.peer == peer_ && active())
                OnReceive(Payload(packet->data, packet->dataLength));
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            if (event.peer == peer_) {
                // Cleared first, so that End does not disconnect a peer that ENet has already
                // closed.
                peer_ = nullptr;
                OnTransportClosed(event.data);
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    // The epsilon lets a limit count as reached despite rounding: an elapsed time a hair under 10
    // s meets a limit of 10 s.
    if (state_ == ClientState::Connecting &&
        Now() - stateSince_ + engine::kTimeEpsilon >= options_.connectTimeoutSeconds) {
        engine::Log::Warning("Client: no connection to the server within {} s",
                             options_.connectTimeoutSeconds);
        End(DisconnectCause::TimedOut, kCloseNormal);
    }
    // This clock starts in OnConnected, so a slow connect takes nothing away from the time for
    // authentication.
    if (state_ == ClientState::Authenticating &&
        Now() - stateSince_ + engine::kTimeEpsilon >= options_.authenticationTimeoutSeconds) {
        engine::Log::Warning("Client: no authentication answer within {} s",
                             options_.authenticationTimeoutSeconds);
        End(DisconnectCause::TimedOut, kCloseNormal);
    }
    // A new ping replaces one still unanswered: the time and sequence are overwritten, and a late
    // pong to the old one no longer matches. The sequence runs on across restarts of the link.
    if (authenticated() && Now() + engine::kTimeEpsilon >= nextPingAt_) {
        pingSentAt_ = Now();
        nextPingAt_ = Now() + options_.pingIntervalSeconds;
        SendLayerMessage(kPingMessageId, EncodeNumber(++pingSequence_));
    }
}

void Client::Flush() {
    if (host_)
        host_->Flush();
}

void Client::OnConnected() {
    // Set before the authenticator is called, since it may accept or reject from inside that call
    // and both demand this state. Without an authenticator the link counts as authenticated at
    // once.
    SetState(ClientState::Authenticating);
    engine::Log::Message("Client connected; authenticating");
    if (authenticator_)
        authenticator_->OnClientAuthenticate(*this);
    else
        OnAuthenticated();
}

void Client::AcceptAuthentication() {
    // Catches a second answer, or one that comes after the time limit has ended the link.
    if (state_ != ClientState::Authenticating) {
        engine::Log::Warning("Client: authentication accepted while {}; ignored", ToString(state_));
        return;
    }
    OnAuthenticated();
}

void Client::RejectAuthentication() {
    if (state_ != ClientState::Authenticating) {
        engine::Log::Warning("Client: authentication refused while {}; ignored", ToString(state_));
        return;
    }
    End(DisconnectCause::Refused, kCloseRefused);
}

void Client::OnAuthenticated() {
    // Authenticated; the server's scene message comes next.
    SetState(ClientState::LoadingScene);
    // Makes the first ping due at once instead of one interval later.
    nextPingAt_ = Now();
    connected.Raise();
}

// Turns the transport's close code into a cause. A link lost while still connecting counts as
// TimedOut whatever the code, as no connection ever stood. The close code handed to End goes
// unused, since Poll has already cleared the peer.
void Client::OnTransportClosed(std::uint32_t code) {
    if (!active())
        return;
    DisconnectCause cause = DisconnectCause::ClosedByServer;
    if (state_ == ClientState::Connecting || code == kCloseTimedOut || code == kCloseAuthenticationTimedOut)
        cause = DisconnectCause::TimedOut;
    else if (code == kCloseRefused)
        cause = DisconnectCause::Refused;
    End(cause, kCloseNormal);
}

// For messages that break the protocol: the link is gone on return, so callers must leave at once.
// Messages that are well formed but cannot be applied here are mostly logged and dropped instead.
void Client::Refuse(std::string_view reason) {
    engine::Log::Failure("Client refused a message from the server: {}; closing the link", reason);
    End(DisconnectCause::BadMessage, kCloseBadMessage);
}

void Client::End(DisconnectCause cause, std::uint32_t closeCode) {
    if (!active())
        return;
    const ClientState was = state_;
    // Idle comes before any callout below, so a hook or listener that calls Stop finds the client
    // inactive and End does not run twice.
    SetState(ClientState::Idle);
    lastCause_ = cause;
    if (cause == DisconnectCause::ClosedByUs)
        engine::Log::Message("Client link ended: {} (while {})", ToString(cause), ToString(was));
    else
        engine::Log::Warning("Client link ended: {} (while {})", ToString(cause), ToString(was));
    if (peer_) {
        enet_peer_disconnect_now(peer_, closeCode);
        peer_ = nullptr;
    }
    host_.reset();
    pingSentAt_.reset();
    ++sceneSerial_; // a scene load still running is no longer ours to finish
    // Remembered for the offline scene below. While the server's scene is still loading, the
    // active scene may still be the offline one, and its name alone would wrongly suggest that
    // nothing needs loading.
    const bool loadRunning = std::exchange(sceneLoadRunning_, false);
    // Done before the offline scene is loaded, so the OnStopClient hooks run while the scene's
    // objects still exist.
    UnspawnAll();
    if (authenticator_)
        authenticator_->OnStopClient(*this);
    if (!offlineScene_.empty()) {
        auto& scenes = hooks_.engine().scenes();
        if (!scenes.IsRegistered(offlineScene_))
            engine::Log::Error("Client: the offline scene \"{}\" is not registered", offlineScene_);
        else if (loadRunning || scenes.activeScene().name() != offlineScene_)
            scenes.LoadScene(offlineScene_);
    }
    // Raised last, with the host released and the state Idle, so a listener may call Start again
    // from here.
    disconnected.Raise(cause);
}

bool Client::RegisterHandler(std::uint16_t id, bool allowedBeforeAuthentication,
                             ClientMessageHandler handler) {
    if (!CheckGameMessageId("Client", id))
        return false;
    // A second registration of the same id replaces the first.
    handlers_[id] = Handler{allowedBeforeAuthentication, std::move(handler)};
    return true;
}

void Client::UnregisterHandler(std::uint16_t id) {
    handlers_.erase(id);
}

// Allowed from Authenticating on, so an authenticator can exchange messages before it accepts.
// True means the checks passed; a refusal by the transport is logged in SendLayerMessage and not
// returned.
bool Client::Send(std::uint16_t id, Payload body) {
    if (!CheckGameMessageId("Client", id))
        return false;
    if (!peer_ || state_ == ClientState::Connecting) {
        engine::Log::Error("Client: message 0x{:04X} not sent: no connection", id);
        return false;
    }
    if (body.size() > options_.maxMessageBytes) {
        engine::Log::Error("Client: message 0x{:04X} of {} bytes is above the limit of {}", id, body.size(),
                           options_.maxMessageBytes);
        return false;
    }
    SendLayerMessage(id, body);
    return true;
}

void Client::SendLayerMessage(std::uint16_t id, Payload body) {
    if (peer_ && !EnetHost::Send(peer_, id, body))
        engine::Log::Error("Client: the transport refused message 0x{:04X}", id);
}

// Adds to the list of templates a spawn message may name; HandleSpawn drops a spawn whose path is
// not in it.
bool Client::RegisterSpawnTemplate(std::string path) {
    if (!hooks_.engine().resources().HasTemplate(path)) {
        engine::Log::Error("Client: \"{}\" is not a registered template", path);
        return false;
    }
    spawnTemplates_.insert(std::move(path));
    return true;
}

// Null for an unknown id and also for an entry whose object has gone, as its handle is then empty.
NetworkIdentity* Client::FindSpawned(NetId netId) const {
    const auto found = spawned_.find(netId);
    return found == spawned_.end() ? nullptr : found->second.Get();
}

bool Client::SendCommand(const NetworkBehaviour& behaviour, std::uint16_t functionHash, std::string_view name,
                         Payload payload) {
    if (!active()) {
        engine::Log::Error("Command {} refused: the client is not active", name);
        return false;
    }
    if (!peer_ || state_ == ClientState::Connecting) {
        engine::Log::Error("Command {} refused: the client has no connection", name);
        return false;
    }
    NetworkIdentity* identity = behaviour.identity();
    // Compares the object and not just the id: the table must hold this very identity under its
    // id.
    if (!identity || FindSpawned(identity->netId()) != identity) {
        engine::Log::Error("Command {} refused: the object is not spawned by this client", name);
        return false;
    }
    if (!identity->isOwned()) {
        engine::Log::Error("Command {} refused: object {} is not owned by this client", name,
                           identity->netId());
        return false;
    }
    if (!ready()) {
        engine::Log::Warning("Command {} refused: the client is not ready yet", name);
        return false;
    }
    const Bytes body =
        EncodeEnvelope(CallEnvelope{identity->netId(), behaviour.componentIndex(), functionHash, payload});
    // Measured on the whole envelope, so the payload itself has to be smaller than the limit.
    if (body.size() > options_.maxMessageBytes) {
        engine::Log::Error("Command {} refused: {} bytes is above the limit of {}", name, body.size(),
                           options_.maxMessageBytes);
        return false;
    }
    SendLayerMessage(kCommandMessageId, body);
    return true;
}

void Client::Forget(NetworkIdentity& identity) {
    const auto found = spawned_.find(identity.netId());
    // The entry is erased only if it still refers to this identity; the id may by now belong to
    // another object. Neither OnStopClient nor the destruction of the object happens here.
    if (found != spawned_.end() && found->second.Get() == &identity)
        spawned_.erase(found);
    identity.Unbind();
}

void Client::OnReceive(Payload packet) {
    // The limit is for the body, as in Send, and the packet may be two bytes longer: with a limit
    // of 1000, a packet of 1002 bytes passes and one of 1003 ends the link.
    if (packet.size() > options_.maxMessageBytes + 2) {
        Refuse(fmt::format("a message of {} bytes is above the limit of {}", packet.size(),
                           options_.maxMessageBytes));
        return;
    }
    auto frame = DecodeFrame(packet);
    if (!frame) {
        Refuse(frame.error());
        return;
    }
    const std::uint16_t id = frame->id;
    const Payload body = frame->body;
    // Reserved ids are settled inside this block and never reach the registered handlers.
    if (IsReservedMessageId(id)) {
        switch (id) {
        case kPongMessageId:
            HandlePong(body);
            return;
        case kSceneMessageId:
            if (!authenticated())
                return Refuse("a scene change before authentication");
            return HandleScene(body);
        case kSpawnMessageId:
        case kDestroyMessageId:
        case kTargetCallMessageId:
            // These three act on objects of the loaded scene, so they are valid only after this
            // client has become ready.
            if (!ready())
                return Refuse(fmt::format("message 0x{:04X} while {}", id, ToString(state_)));
            if (id == kSpawnMessageId)
                return HandleSpawn(body);
            if (id == kDestroyMessageId)
                return HandleDestroy(body);
            return HandleTargetCall(body);
        default:
            return Refuse(fmt::format("message 0x{:04X} is not one a server sends", id));
        }
    }
    const auto found = handlers_.find(id);
    if (found == handlers_.end() || !found->second.handler)
        return Refuse(fmt::format("no handler for message 0x{:04X}", id));
    if (!found->second.allowedBeforeAuthentication && !authenticated())
        return Refuse(fmt::format("message 0x{:04X} before authentication", id));
    // A copy: the handler may replace its own registration.
    const ClientMessageHandler handler = found->second.handler;
    // The handler reports a bad body by returning a reason, which closes the link.
    if (Refusal refusal = handler(body))
        Refuse(fmt::format("message 0x{:04X}: {}", id, *refusal));
}

void Client::HandleScene(Payload body) {
    auto name = DecodeName(body);
    if (!name)
        return Refuse(name.error());
    auto& scenes = hooks_.engine().scenes();
    // An empty name needs no load, so the ready message goes out at once and the spawned objects
    // stay.
    if (name->empty()) {
        // The server keeps this client in its current scene.
        SetState(ClientState::Ready);
        SendLayerMessage(kReadyMessageId, {});
        return;
    }
    if (!scenes.IsRegistered(*name))
        return Refuse(fmt::format("the server's scene \"{}\" is not known here", *name));
    UnspawnAll(); // their scene goes
    onlineScene_ = std::move(name).value();
    SetState(ClientState::LoadingScene);
    // Ties the completion to this load. If scene A gets serial 1 and scene B gets 2 before A is
    // done, A's callback arrives with 1 and OnSceneLoaded ignores it. End raises the serial for
    // the same purpose.
    const std::uint64_t serial = ++sceneSerial_;
    sceneLoadRunning_ = true;
    // Expires with the client, so the callback can tell that this is dangling before it uses it.
    const std::weak_ptr<char> alive = life_;
    scenes.LoadScene(onlineScene_)->OnCompleted([this, alive, serial](engine::AsyncOperation& operation) {
        if (!alive.expired())
            OnSceneLoaded(serial, operation.failed());
    });
}

void Client::OnSceneLoaded(std::uint64_t serial, bool failed) {
    // An outdated completion leaves sceneLoadRunning_ alone, because the flag may describe a newer
    // load.
    if (serial != sceneSerial_ || state_ != ClientState::LoadingScene)
        return;
    sceneLoadRunning_ = false;
    if (failed) {
        engine::Log::Failure("Client: the server's scene \"{}\" failed to load; closing the link",
                             onlineScene_);
        End(DisconnectCause::BadMessage, kCloseBadMessage);
        return;
    }
    // Ready is set and reported before listeners hear of the scene, so they can already send
    // commands, which SendCommand refuses in earlier states.
    SetState(ClientState::Ready);
    SendLayerMessage(kReadyMessageId, {});
    sceneChanged.Raise(onlineScene_);
}

// A body that cannot be decoded closes the link; a spawn that cannot be carried out here is logged
// and dropped, and the link stays up.
void Client::HandleSpawn(Payload body) {
    auto spawn = DecodeSpawn(body);
    if (!spawn)
        return Refuse(spawn.error());
    // An id whose object was destroyed locally is not found here, so it can be spawned again; the
    // stale entry is overwritten below.
    if (FindSpawned(spawn->netId)) {
        engine::Log::Failure("Client: spawn of network id {} dropped: it is spawned already", spawn->netId);
        return;
    }
    NetworkIdentity* identity = nullptr;
    const bool fromTemplate = spawn->kind == SpawnKind::Template;
    if (!fromTemplate) {
        // Scene objects exist already and are only looked up. One that is bound under another id
        // is not taken over.
        identity = FindSceneIdentity(hooks_.engine().scenes(), spawn->path);
        if (!identity || identity->isSpawned()) {
            engine::Log::Failure("Client: spawn of network id {} dropped: no free scene object \"{}\" with a "
                                 "network identity",
                                 spawn->netId, spawn->path);
            return;
        }
    } else {
        // The path comes from the server, so it must be on the registered list before anything is
        // instantiated.
        if (!spawnTemplates_.contains(spawn->path)) {
            engine::Log::Failure("Client: spawn of network id {} dropped: \"{}\" is not a spawnable template",
                                 spawn->netId, spawn->path);
            return;
        }
        engine::Object* object = hooks_.engine().resources().Instantiate(spawn->path);
        identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
        if (!identity) {
            // The copy was made a moment ago and nothing else tracks it, so it is destroyed rather
            // than left in the scene.
            if (object)
                engine::Destroy(*object);
            engine::Log::Failure(
                "Client: spawn of network id {} dropped: template \"{}\" has no network identity",
                spawn->netId, spawn->path);
            return;
        }
    }
    if (!identity->Bind(*this, spawn->netId, spawn->owned, fromTemplate)) {
        engine::Log::Failure("Client: spawn of network id {} dropped: too many network behaviours",
                             spawn->netId);
        // Only an instance made here is destroyed; a scene object belongs to its scene and stays.
        if (fromTemplate)
            engine::Destroy(identity->gameObject());
        return;
    }
    // Entered before the hooks run, since OnStartClient may send a command and SendCommand looks
    // the object up in this table.
    spawned_[spawn->netId] = engine::Handle<NetworkIdentity>(identity);
    // Copied: a hook may unspawn the object.
    const std::vector<NetworkBehaviour*> behaviours = identity->behaviours();
    // Tested before each hook: once one of them unspawns the object, the remaining behaviours are
    // not started.
    for (NetworkBehaviour* behaviour : behaviours)
        if (identity->isSpawned())
            behaviour->OnStartClient();
}

void Client::HandleDestroy(Payload body) {
    auto netId = DecodeNumber(body);
    if (!netId)
        return Refuse(netId.error());
    NetworkIdentity* identity = FindSpawned(*netId);
    // Not a reason to close the link: the object may have gone on this side first.
    if (!identity) {
        engine::Log::Warning("Client: destroy of unknown network id {} dropped", *netId);
        return;
    }
    Unspawn(*identity);
}

void Client::HandleTargetCall(Payload body) {
    auto envelope = DecodeEnvelope(body);
    if (!envelope)
        return Refuse(envelope.error());
    NetworkIdentity* identity = FindSpawned(envelope->netId);
    if (!identity) {
        engine::Log::Warning("Client: targeted call 0x{:04X} for unknown network id {} dropped",
                             envelope->functionHash, envelope->netId);
        return;
    }
    // The index comes from the message and is checked before it is used: with three behaviours, 0
    // to 2 are valid and 3 is dropped.
    if (envelope->componentIndex >= identity->behaviours().size()) {
        engine::Log::Failure("Client: targeted call 0x{:04X} dropped: object {} has no network behaviour {}",
                             envelope->functionHash, envelope->netId, envelope->componentIndex);
        return;
    }
    NetworkBehaviour& behaviour = *identity->behaviours()[envelope->componentIndex];
    std::string reason;
    std::string name;
    // An unknown hash only drops the call, while a refused one closes the link with the reason and
    // name the behaviour filled in.
    switch (behaviour.InvokeTargetCall(envelope->functionHash, envelope->payload, reason, name)) {
    case NetworkBehaviour::CallOutcome::Applied:
        return;
    case NetworkBehaviour::CallOutcome::UnknownHash:
        engine::Log::Failure(
            "Client: targeted call 0x{:04X} dropped: behaviour {} of object {} has no such call",
            envelope->functionHash, envelope->componentIndex, envelope->netId);
        return;
    case NetworkBehaviour::CallOutcome::Refused:
        return Refuse(fmt::format("targeted call {} on object {}: {}", name, envelope->netId, reason));
    }
}

void Client::HandlePong(Payload body) {
    auto sequence = DecodeNumber(body);
    if (!sequence)
        return Refuse(sequence.error());
    // Only the latest ping counts; an answer to an older one says nothing about now.
    if (!pingSentAt_ || *sequence != pingSequence_)
        return;
    const double sample = Now() - *pingSentAt_;
    // Cleared so that a repeated pong for the same ping is not counted twice.
    pingSentAt_.reset();
    // Moves a fifth of the way to the new sample: from 0.100 s, a sample of 0.200 s gives 0.120 s.
    roundTripTime_ =
        roundTripTime_ == 0 ? sample : roundTripTime_ + kRoundTripSmoothing * (sample - roundTripTime_);
}

void Client::Unspawn(NetworkIdentity& identity) {
    // Erased before the hooks, so a command sent from OnStopClient is refused as not spawned. The
    // id has to be read while the identity is still bound.
    spawned_.erase(identity.netId());
    const std::vector<NetworkBehaviour*> behaviours = identity.behaviours();
    for (NetworkBehaviour* behaviour : behaviours)
        behaviour->OnStopClient();
    // Read before Unbind ends the binding it describes. Objects made from a template are
    // destroyed; scene objects stay and can be spawned again.
    const bool fromTemplate = identity.fromTemplate();
    engine::Object& object = identity.gameObject();
    identity.Unbind();
    if (fromTemplate)
        engine::Destroy(object);
}

void Client::UnspawnAll() {
    // The table is emptied into a local first, because Unspawn erases from spawned_ and would
    // otherwise invalidate this loop. The test inside skips objects that have gone or that an
    // earlier hook has already unspawned.
    auto spawned = std::exchange(spawned_, {});
    for (auto& [netId, identity] : spawned)
        if (identity && identity->isSpawned())
            Unspawn(*identity);
}

} // namespace platform::netlib
