#pragma once

#include "platform/gamesvc/GamesServiceClient.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace sandbox {

// The games-service stand-in. The device's games account is a name (by default one per device); a
// sign-in answers on the next frame, and its server code names that account ("games:<account>"), which
// the sandbox backend takes as the player's games-service identity. A test can refuse sign-ins.
// Owns nothing of the caller's; callbacks pending when it is destroyed never run.
class LocalGamesService final : public platform::gamesvc::GamesServiceClient {
public:
    static constexpr std::string_view kCodePrefix = "games:";
    // The games account a server code names (the code itself when it is not one of ours).
    static std::string AccountOfCode(std::string_view code) {
        return std::string(code.starts_with(kCodePrefix) ? code.substr(kCodePrefix.size()) : code);
    }

    LocalGamesService(engine::Engine& engine, std::string accountName);
    ~LocalGamesService() override;

    void Configure(bool requestServerAuthCode, bool forceRefresh, const std::string& scope) override;
    void Activate() override;
    void Authenticate(bool silent, std::function<void(bool success)> onDone) override;
    bool IsAuthenticated() const override { return authenticated_; }
    std::string GetServerAuthCode() const override { return code_; }
    void ShowAchievementsUI() override;

    // Test controls and records.
    void SetAccount(std::string accountName) { accountName_ = std::move(accountName); }
    // The player refuses (or the service cannot sign in): every later sign-in fails until allowed again.
    void SetSignInAllowed(bool allowed) { allowed_ = allowed; }
    int achievementsShown() const { return achievementsShown_; }
    int signInAttempts() const { return attempts_; }
    const std::string& scope() const { return scope_; }
    bool activated() const { return activated_; }

private:
    engine::Engine& engine_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string accountName_;
    std::string scope_;
    std::string code_;
    bool requestCode_ = false;
    bool activated_ = false;
    bool authenticated_ = false;
    bool allowed_ = true;
    int achievementsShown_ = 0;
    int attempts_ = 0;
};

} // namespace sandbox
