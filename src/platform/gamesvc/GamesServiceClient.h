#pragma once

#include <functional>
#include <string>

namespace platform::gamesvc {

// The phone's games-service sign-in. Callbacks run later on the main thread, never inside the call.
// The implementation used by a run and by tests is sandbox::LocalGamesService.
class GamesServiceClient {
public:
    virtual ~GamesServiceClient() = default;

    // Asks for a server authorisation code on sign-in (for the backend's games-service login) with the
    // given OAuth scopes; forceRefresh asks the player to consent again.
    virtual void Configure(bool requestServerAuthCode, bool forceRefresh, const std::string& scope) = 0;
    virtual void Activate() = 0;
    // Signs the local player in. silent: without any interface, failing quietly when that is not
    // possible.
    virtual void Authenticate(bool silent, std::function<void(bool success)> onDone) = 0;
    virtual bool IsAuthenticated() const = 0;
    // The code of the last successful sign-in, for the backend; empty before one.
    virtual std::string GetServerAuthCode() const = 0;
    virtual void ShowAchievementsUI() = 0;
};

// The games-service client of the current run (set by the composition root; null when none).
GamesServiceClient* CurrentGamesService();
void SetCurrentGamesService(GamesServiceClient* client);

} // namespace platform::gamesvc
