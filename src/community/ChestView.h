#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "protocol/ArenaRecords.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One arena chest slot of the arena panel. An Opening slot counts down to its claim moment once a
// second of real time on the game manager's runner (so a slot hidden with its panel does not stop the
// clock early), showing "{0}H:{1}M:{2}S" and the skip cost, then offers the claim. The slot stops its
// countdown when it is drawn again or destroyed.
class ChestView : public engine::Behaviour {
public:
    using IndexAction = std::function<void(int index)>;
    using ClaimAction = std::function<void(int index, const std::string& chestId)>;
    using SkipAction = std::function<void(int index, std::int32_t cost)>;

    static constexpr const char* kEmptyIcon = "Empty";
    static constexpr const char* kTimeFormat = "{0}H:{1}M:{2}S";

    engine::Handle<engine::Image> chestImage;
    engine::Handle<engine::Text> chestRemainTime;
    engine::Handle<engine::Text> skipCost;
    engine::Handle<engine::Button> openButton;
    engine::Handle<engine::Button> skipButton;
    engine::Handle<engine::Button> claimButton;

    void Setup(const std::string& chestId, protocol::ChestState chestState, const std::string& claimTime,
               IndexAction onOpenClicked, ClaimAction onClaimClicked, SkipAction onSkipClicked, int index);
    void OnDestroy() override;

    // The skip cost as last computed.
    std::int32_t cost() const { return cost_; }
    bool CountingDown() const { return timer_.IsRunning(); }

    // What a countdown tick shows for the time left: the hours (of the day), minutes and seconds, and the
    // skip cost (whole minutes left + 1).
    struct Tick {
        std::int64_t hours = 0;
        std::int64_t minutes = 0;
        std::int64_t seconds = 0;
        std::int32_t cost = 0;
    };
    static Tick TickOf(std::chrono::duration<double> remaining);

    static ChestView& Build(engine::Object& root);

private:
    engine::Routine Countdown(engine::UtcTime claimMoment);
    void StopTimer();

    engine::RoutineHandle timer_;
    std::int32_t cost_ = 0;
};

} // namespace game
