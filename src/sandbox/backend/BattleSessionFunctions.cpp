/*
 * Starts, resumes and refunds a player's battle sessions as three hosted functions over one shared
 * BattleSessions. Starting checks the request, then the game server's endpoint, then admission,
 * and issues a session that carries the charge taken. Reconnecting answers the running session's
 * address again without charging. Refunding gives that charge back and finishes the session,
 * provided the battle has not been opened. Refusals travel as ordinary answers with the error flag
 * set.
 */
#include "sandbox/backend/BattleSessionFunctions.h"

#include "engine/Json.h"
#include "protocol/GameServerRecords.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/gameserver/BattleScenes.h"
#include "sandbox/gameserver/BattleSessions.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace sandbox {

namespace {

using gameserver::BattleSession;
using gameserver::BattleSessions;
using gameserver::BattleSessionState;
using protocol::GameServerRequest;
using protocol::GameServerResponse;

// The client reads these answers from a string holding the record's text, as the hosted service sends.
FunctionOutcome Answer(const GameServerResponse& response) {
    return FunctionOutcome::Value(engine::Json(engine::WriteRecord(response)));
}

// The function itself succeeds here; the caller learns of the refusal from the error flag and
// message inside the record.
FunctionOutcome Refusal(std::string message) {
    GameServerResponse response;
    response.error = true;
    response.errorMessage = std::move(message);
    return Answer(response);
}

// The endpoint is read without a check, so callers must have made sure that it is set. Both do so
// before they come here.
FunctionOutcome Allocated(const BattleSessions& sessions, const BattleSession& session) {
    GameServerResponse response;
    response.ports.push_back(protocol::GameServerPort{std::string(kGamePortName), sessions.endpoint()->port,
                                                      engine::Json(std::string(kGamePortProtocol))});
    response.ip = sessions.endpoint()->ip;
    response.playerSessionId = session.sessionId;
    return Answer(response);
}

// The request of the argument, or why it cannot be served.
engine::Result<GameServerRequest> RequestOf(const FunctionContext& context) {
    // Each step's own error text is passed on, and StartGameDev puts it behind the
    // malformed-request message.
    auto record = context.ArgumentRecord();
    if (!record)
        return engine::Error{record.error()};
    auto request = engine::ReadRecord<GameServerRequest>(*record);
    if (!request)
        return engine::Error{request.error()};
    // The record can hold a number that no mode uses, so a mode counts as known when it has a
    // battle scene.
    if (!gameserver::BattleSceneFor(request->gameMode))
        return engine::Error{fmt::format("there is no game mode {}", static_cast<int>(request->gameMode))};
    // Mine and stage type are checked whatever the game mode is, so a request for another kind of
    // battle must still carry accepted values in both.
    if (request->mineType != protocol::MineType::Gold && request->mineType != protocol::MineType::MagicRunes)
        return engine::Error{fmt::format("there is no mine type {}", static_cast<int>(request->mineType))};
    if (request->stageType != protocol::StageType::Normal && request->stageType != protocol::StageType::Hard)
        return engine::Error{fmt::format("there is no stage type {}", static_cast<int>(request->stageType))};
    // Levels count from 1: level 0 is refused here, before a row's cost is worked out from it.
    if (request->level < 1)
        return engine::Error{fmt::format("the level must be at least 1, not {}", request->level)};
    return request;
}

FunctionOutcome StartGameDev(const BattleAdmission& admission, BattleSessions& sessions,
                             FunctionContext& context) {
    auto request = RequestOf(context);
    if (!request)
        return Refusal(fmt::format("{}: {}", kMalformedBattleRequest, request.error()));
    // This comes before admission because Admit takes the charge. Asked afterwards, a missing
    // server would leave the player charged with no session to refund.
    if (!sessions.endpoint())
        return Refusal(std::string(kNoGameServer));
    auto charge = admission.Admit(context, *request);
    if (!charge)
        return Refusal(charge.error());
    // The charge moves into the session, which is where Refund later finds the amounts to give
    // back.
    return Allocated(sessions, sessions.Issue(context.playFabId, *request, std::move(charge).value()));
}

FunctionOutcome ReconnectDev(const BattleSessions& sessions, FunctionContext& context) {
    // The session is looked up by the calling player's id and the argument is not read, so a
    // caller cannot name someone else's session.
    const BattleSession* session = sessions.RunningOf(context.playFabId);
    if (!session)
        return Refusal(std::string(kNoBattleToReconnect));
    if (!sessions.endpoint())
        return Refusal(std::string(kNoGameServer));
    return Allocated(sessions, *session);
}

FunctionOutcome Refund(BattleSessions& sessions, FunctionContext& context) {
    const BattleSession* session = sessions.RunningOf(context.playFabId);
    if (!session)
        return Refusal(std::string(kNoBattleToRefund));
    // Once the battle is opened its cost is spent, so the refusal comes before any balance is
    // touched.
    if (session->state == BattleSessionState::Opened)
        return Refusal(std::string(kBattleAlreadyStarted));
    // The charge first: a failing store undoes it and leaves the session running.
    BattleAdmission::Return(context, session->charge);
    // Finishing must follow the return of the charge, and it is also what ends the session for
    // later calls: a second Refund relies on RunningOf no longer finding it.
    sessions.Finish(session->sessionId, gameserver::FinishCause::Refunded);
    return Answer(GameServerResponse{});
}

} // namespace

// Each handler holds its own share of the sessions, which therefore live as long as a handler
// does. The backend is captured by reference and must outlive the start handler, which asks it for
// the admission table on each call.
void RegisterBattleSessionFunctions(SandboxBackend& backend, std::shared_ptr<BattleSessions> sessions) {
    backend.RegisterFunction(std::string(kStartGameDev), [&backend, sessions](FunctionContext& context) {
        return StartGameDev(backend.admission(), *sessions, context);
    });
    backend.RegisterFunction(std::string(kReconnectDev), [sessions](FunctionContext& context) {
        return ReconnectDev(*sessions, context);
    });
    backend.RegisterFunction(std::string(kRefund),
                             [sessions](FunctionContext& context) { return Refund(*sessions, context); });
}

void RegisterBattleSessionFunctions(SandboxBackend& backend) {
    // These sessions are reachable only through the three handlers. A caller that also needs them
    // elsewhere, as a game server would, passes its own to the other overload.
    RegisterBattleSessionFunctions(backend, std::make_shared<BattleSessions>());
}

} // namespace sandbox
