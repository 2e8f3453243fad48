/*
 * Answers sign-ins from a configured account name. Configure sets whether a successful sign-in
 * yields a server code, so it has to come before the answer is worked out; Authenticate posts that
 * work to the main thread queue, and the getters then report its outcome.
 */
#include "sandbox/gamesvc/LocalGamesService.h"

#include "engine/Engine.h"
#include "engine/Journal.h"

namespace sandbox {

LocalGamesService::LocalGamesService(engine::Engine& engine, std::string accountName)
    : engine_(engine), accountName_(std::move(accountName)) {}

LocalGamesService::~LocalGamesService() {
    *alive_ = false;
    if (platform::gamesvc::CurrentGamesService() == this)
        platform::gamesvc::SetCurrentGamesService(nullptr);
}

void LocalGamesService::Configure(bool requestServerAuthCode, bool, const std::string& scope) {
    requestCode_ = requestServerAuthCode;
    scope_ = scope;
}

void LocalGamesService::Activate() {
    activated_ = true;
}

void LocalGamesService::Authenticate(bool silent, std::function<void(bool success)> onDone) {
    ++attempts_;
    // The answer comes with the next frame, as a real sign-in never answers inside the call.
    std::weak_ptr<bool> alive = alive_;
    engine_.mainThreadQueue()->Post([this, alive, silent, onDone = std::move(onDone)] {
        // A queued answer can outlive the service; the weak pointer has expired by then, so no
        // member is touched.
        if (alive.expired())
            return;
        const bool success = allowed_ && !accountName_.empty();
        // A later refused sign-in leaves an earlier success standing.
        authenticated_ = authenticated_ || success;
        if (success && requestCode_)
            code_ = std::string(kCodePrefix) + accountName_;
        engine::Journal::Write("gamesvc.signin", {{"silent", silent}, {"success", success}});
        if (onDone)
            onDone(success);
    });
}

void LocalGamesService::ShowAchievementsUI() {
    ++achievementsShown_;
    engine::Journal::Write("gamesvc.achievements");
}

} // namespace sandbox
