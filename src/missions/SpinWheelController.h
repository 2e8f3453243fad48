#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

// A prize of the wheel: its code (also its picture's name) and amount.
struct SpinWheelItem {
    std::string itemType;
    std::int32_t amount = 0;
    bool operator==(const SpinWheelItem&) const = default;
};
RECORD_JSON(SpinWheelItem, itemType, amount)

// The day's spins (read-only data "SpinDailyProgress"); resetTime "M/d/yyyy h:mm:ss tt", UTC.
struct SpinDailyProgress {
    static constexpr const char* kKey = "SpinDailyProgress";
    bool watchedAd = false;
    bool spendedGem = false;
    bool spinedFree = false;
    std::string resetTime;
};
RECORD_JSON(SpinDailyProgress, watchedAd, spendedGem, spinedFree, resetTime)

struct SpinWheelData {
    std::vector<SpinWheelItem> spinWheelItems; // in slot order
    SpinDailyProgress spinDailyProgress;
};

struct SpinWheelItemView {
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Text> text;
    SpinWheelItem item;

    void Setup(const SpinWheelItem& prize);
    bool IsSameType(const SpinWheelItem& prize) const { return item == prize; }
};

// What a running spin shares with the view: the prize awaited and the action after the spin. The spin
// holds it too, so it outlives neither its view's destruction nor its own end.
struct SpinState {
    std::optional<SpinWheelItem> spinWheelItem;
    std::function<void()> onFinishSpin;
};

struct SpinWheelView {
    static constexpr float kFullSpeed = 1000;    // degrees a second while the prize is awaited
    static constexpr float kSlowestSpeed = 200;  // degrees a second at the end of the slowing
    static constexpr float kSlowingPerFrame = 5; // degrees a second taken off each frame
    static constexpr double kSlowingSeconds = 2;
    static constexpr float kHomingDegrees = 5;
    static constexpr float kRestAngle = 180;
    static constexpr float kSlotDegrees = 45;

    engine::Handle<engine::Object> notification;
    std::vector<SpinWheelItemView> spinWheelItemViews;
    engine::Handle<engine::Object> arrow;
    engine::Handle<engine::Text> timer;
    engine::Handle<engine::Button> spinButton;
    engine::Handle<engine::Button> adSpin;
    engine::Handle<engine::Button> gemSpin;
    std::shared_ptr<SpinState> state = std::make_shared<SpinState>();
    engine::RoutineHandle spinAnimation;
    engine::Handle<engine::Behaviour> spinOwner;

    void Setup(const std::vector<SpinWheelItem>& prizes, const SpinDailyProgress& progress);
    // Hides the three buttons and starts the spin on owner.
    void Spin(engine::Behaviour& owner);
    void StopSpin();
    void DisplayReward(const SpinWheelItem& prize, std::function<void()> onFinish);
    void ShowNotification(bool show);

    // The arrow's stopping angle for slot k (from 0; -1 when no slot shows the prize).
    static float TargetAngle(int slot) { return kRestAngle - kSlotDegrees * static_cast<float>(slot); }
};

// The spin wheel (the added scene "SpinWheelPanel"): eight prizes, the day's free, advert and gem spins,
// the spin itself and the countdown to the next 00:00 UTC. The backend draws the prize.
class SpinWheelController : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "SpinWheelPanel";
    static constexpr const char* kGetSpinWheelDrops = "GetSpinWheelDrops";
    static constexpr const char* kSpinWheel = "SpinWheel";
    static constexpr const char* kNoAds = "There are no ads available";
    static constexpr const char* kAdFailed = "Couldn't dispaly ad";
    static constexpr const char* kNotEnoughGems = "Not enough gems";
    static constexpr const char* kUsedOnce = "Used your 1 time";
    static constexpr const char* kConfirmTerm = "Confirm_Spin";
    static constexpr std::int32_t kGemSpinPrice = 200;

    SpinWheelView spinWheelView;
    SpinWheelData spinWheelData;

    void Start() override;
    void OnDestroy() override;

    void FreeSpin();
    void AdSpin();
    void GemSpin();
    void Spin();
    void UpdateSpinWheel();
    void ClosePanel();

    // The record of a read (none: no such key) at the device's UTC time.
    static SpinDailyProgress WorkOut(const std::string* stored);
    void TickTimer();

    static void Build(engine::Scene& scene);

private:
    void ReadProgress(std::function<void(SpinDailyProgress)> onRecord);
    engine::Routine Countdown();

    bool countdown_ = false;
};

// The spin: full speed until the prize is there, two seconds of slowing, then homing on the prize's slot.
// It ends quietly when the arrow is gone.
engine::Routine SpinAnimation(engine::Handle<engine::Object> arrow, std::shared_ptr<SpinState> state,
                              std::vector<SpinWheelItem> slots);

} // namespace game
