#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Routine.h"
#include "missions/VIPData.h"
#include "missions/VIPView.h"
#include "protocol/VipResultBody.h"

#include <functional>
#include <optional>

namespace engine {
class Object;
}

namespace game {

// The VIP screen of the town: the player's level and progress, the bonuses of every level to browse,
// the wallet points and the countdown to the end of the withdrawal window, with the claim of the open
// withdrawals. The backend decides everything; the controller reads "Vip", asks for the window and the
// points and sends the claim. A refusal shows its message and changes nothing on the screen.
//
// On creation it becomes the live controller (onWalletUpdate), asks for the window and the points; the
// countdown starts after the first window and runs each real second until the controller goes.
class VIPController : public engine::Behaviour {
public:
    static constexpr const char* kCalculateWalletPoints = "CalculateWalletPoints";
    static constexpr const char* kVipKey = "Vip";

    std::optional<VIPData> vIPData;
    VIPView vIPView;
    engine::SystemClock::duration remainTimer{};
    protocol::VipResultBody vipResultBody;

    // The live controller's CalculateWalletPoints, or none.
    static std::function<void()>& onWalletUpdate();
    // Re-computes the wallet points through the live controller; nothing without one.
    static void WalletUpdate();

    void Start() override;
    void OnDestroy() override;

    void OpenVipPanel(bool active);
    void RightArrow();
    void LeftArrow();
    void OpenTransferPanel();
    void ClaimWithdraw();
    void CalculateWalletPoints();

    // Whether the countdown runs.
    bool counting() const { return countdownStarted; }

    // The town's VIP entry ("VIP {0}") and its hidden panel, under parent (the town's canvas).
    static void Build(engine::Object& parent);

private:
    void AskForWindow();
    // Reads "Vip" into the player's record, then shows the window reply.
    void Refresh(const protocol::VipResultBody& window);
    void ShowWindow(const protocol::VipResultBody& window);
    void UpdateTimer();
    engine::Routine Countdown();

    std::optional<engine::UtcTime> windowEnd;
    bool countdownStarted = false;
};

} // namespace game
