/*
 * Keeps battle sessions in a map by id and moves them through their states. Issue finishes the
 * player's earlier sessions before adding a new one, the Mark methods advance a live session, and
 * Finish closes it and raises the event. Resume is the one way back from finished, and just for a
 * battle that ended. Entries are not erased, so finished sessions can still be found and are
 * counted by size.
 */
#include "sandbox/gameserver/BattleSessions.h"

#include "sandbox/backend/PasswordHash.h"

#include <utility>
#include <vector>

namespace sandbox::gameserver {

std::string_view ToString(BattleSessionState state) {
    switch (state) {
    case BattleSessionState::Issued:
        return "issued";
    case BattleSessionState::Connected:
        return "connected";
    case BattleSessionState::Opened:
        return "opened";
    case BattleSessionState::Finished:
        return "finished";
    }
    return "unknown";
}

std::string_view ToString(FinishCause cause) {
    switch (cause) {
    case FinishCause::Replaced:
        return "replaced by a newer session";
    case FinishCause::Refunded:
        return "refunded";
    case FinishCause::Ended:
        return "ended";
    case FinishCause::Left:
        return "left by the player";
    }
    return "finished";
}

const BattleSession& BattleSessions::Issue(std::string playerId, protocol::GameServerRequest request,
                                           BattleCharges charge) {
    // The ids are gathered first because Finish raises an event, and its handlers should not run
    // while the map is being walked.
    std::vector<std::string> earlier;
    for (const auto& [id, session] : sessions_)
        if (session.playerId == playerId && !session.finished())
            earlier.push_back(id);
    for (const std::string& id : earlier)
        Finish(id, FinishCause::Replaced);

    // The hosted service's player session ids look like this; 16 random bytes cannot be guessed.
    std::string sessionId = "psess-" + PasswordHash::RandomHex(16);
    // Map entries do not move when others are added, so the returned reference stays valid after
    // later calls to Issue.
    BattleSession& session = sessions_[sessionId];
    session.sessionId = std::move(sessionId);
    session.playerId = std::move(playerId);
    session.request = request;
    session.charge = std::move(charge);
    // Ids are random, so the map's order says nothing about age. The serial tells which session is
    // newer.
    session.serial = nextSerial_++;
    return session;
}

const BattleSession* BattleSessions::Find(std::string_view sessionId) const {
    const auto found = sessions_.find(sessionId);
    return found == sessions_.end() ? nullptr : &found->second;
}

BattleSession* BattleSessions::FindMutable(std::string_view sessionId) {
    const auto found = sessions_.find(sessionId);
    return found == sessions_.end() ? nullptr : &found->second;
}

// Walks the sessions and takes the unfinished one with the highest serial, or null if there is
// none.
const BattleSession* BattleSessions::RunningOf(std::string_view playerId) const {
    const BattleSession* running = nullptr;
    for (const auto& [id, session] : sessions_)
        if (session.playerId == playerId && !session.finished() &&
            (!running || session.serial > running->serial))
            running = &session;
    return running;
}

bool BattleSessions::MarkConnected(std::string_view sessionId) {
    BattleSession* session = FindMutable(sessionId);
    if (!session || session->finished())
        return false;
    // A reconnect to an opened session must not set it back to Connected, so just Issued moves on.
    if (session->state == BattleSessionState::Issued)
        session->state = BattleSessionState::Connected;
    return true;
}

bool BattleSessions::MarkOpened(std::string_view sessionId) {
    BattleSession* session = FindMutable(sessionId);
    if (!session || session->finished())
        return false;
    session->state = BattleSessionState::Opened;
    return true;
}

bool BattleSessions::Finish(std::string_view sessionId, FinishCause cause) {
    BattleSession* session = FindMutable(sessionId);
    if (!session || session->finished())
        return false;
    // State and cause are set before the event, so handlers see a finished session, and a repeated
    // Finish from one of them returns false.
    session->state = BattleSessionState::Finished;
    session->finishedAs = cause;
    finished.Raise(*session, cause);
    return true;
}

bool BattleSessions::Resumable(std::string_view sessionId) const {
    const BattleSession* session = Find(sessionId);
    // A session still running has no cause, and an empty optional differs from Ended, so it is
    // refused here too.
    if (!session || session->finishedAs != FinishCause::Ended)
        return false;
    // If the player holds sessions with serials 4 and 7, the one with 4 cannot go on, even when 7
    // has finished.
    for (const auto& [id, other] : sessions_)
        if (other.playerId == session->playerId && other.serial > session->serial)
            return false;
    return true;
}

bool BattleSessions::Resume(std::string_view sessionId, std::int32_t level, BattleCharges charge) {
    if (!Resumable(sessionId))
        return false;
    BattleSession* session = FindMutable(sessionId);
    // Back to Connected rather than Opened, since the new level has its own opening to finish.
    session->state = BattleSessionState::Connected;
    // The old cause is cleared so that this level can be finished with its own, and so that a
    // second Resume fails until then.
    session->finishedAs.reset();
    session->request.level = level;
    session->charge = std::move(charge);
    return true;
}

} // namespace sandbox::gameserver
