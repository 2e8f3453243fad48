#pragma once

#include "engine/Clock.h"
#include "engine/Handle.h"
#include "protocol/PlayerRecords.h"
#include "protocol/VipResultBody.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// The VIP screen's widgets, as the town's scene sets them, and how each shows the VIP records. Every
// bonus entry holds its text in its first child. Numbers are written in the device's culture.
struct VIPView {
    static constexpr const char* kTimerFormat = "Next refersh {0}D:{1}H:{2}M:{3}S";
    static constexpr const char* kOutsideFormat = "VIP {0}";
    static constexpr const char* kPanelFormat = "Current VIP {0}";
    static constexpr const char* kProgressFormat = "{0} / {1}";
    static constexpr const char* kMaxed = "Maxed";
    static constexpr const char* kTitleFormat = "VIP{0}";

    engine::Handle<engine::Object> vipMainPanel;
    engine::Handle<engine::Button> claimButton;
    engine::Handle<engine::Text> timer;
    engine::Handle<engine::Text> remainPoitionsText;
    engine::Handle<engine::Text> progressText;
    engine::Handle<engine::Image> progressBar;
    engine::Handle<engine::Object> goldObject;
    engine::Handle<engine::Object> foodObject;
    engine::Handle<engine::Object> expObject;
    engine::Handle<engine::Object> chestObject;
    engine::Handle<engine::Object> transferObject;
    engine::Handle<engine::Object> discountObject;
    engine::Handle<engine::Object> itemObject;
    engine::Handle<engine::Object> noBenefitsObject;
    engine::Handle<engine::Text> outsideVipLevel;
    engine::Handle<engine::Text> panelVipLevel;
    engine::Handle<engine::Text> selectedVip;
    engine::Handle<engine::Object> transferPoitionPanel;
    engine::Handle<engine::Text> nftPoints;
    engine::Handle<engine::Text> knightPoints;
    engine::Handle<engine::Text> inGamePoints;
    engine::Handle<engine::Text> totalPoints;

    // The bonuses of vipDate, each entry shown when not 0, green where it differs from lastVipDate.
    void UpdateView(const protocol::VIP& vipDate, const protocol::VIP& lastVipDate);
    // The player's level and progress against the level table; the claim button runs claimAction.
    void SetupView(std::function<void()> claimAction);
    void SetupPointsView(const protocol::VipPointsBody& vipPointsBody);
    void UpdateProgress(bool enableClaimButton, engine::SystemClock::duration remainTimer,
                        std::int32_t remainPoitions);
    void OpenPanel(bool open);
    void OpenTransferPanel();

    // A number as the device's culture writes it ("2.5", or "2,5" with a decimal comma).
    static std::string CultureNumber(double value);
    // The timer text of a time span: its days, hours, minutes and seconds components.
    static std::string TimerText(engine::SystemClock::duration remainTimer);
};

} // namespace game
