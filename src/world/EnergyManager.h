#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"

#include <chrono>
#include <string>

namespace game {

// An early lives counter, kept for completeness: nothing of the game uses it. Up to MAX_LIVES lives; a
// lost life stamps the time when the lives drop from full, and a life comes back every newLifeInterval
// on the device's local clock. The count is kept in the preference "Energy".
class EnergyManager : public engine::Behaviour {
public:
    static constexpr int MAX_LIVES = 10;
    static constexpr std::chrono::seconds newLifeInterval{90};
    static constexpr const char* kEnergyKey = "Energy";
    static constexpr const char* kTemplate = "World/EnergyManager";

    engine::UtcTime lostLifeTimeStamp{}; // local time when the lives last dropped from full
    int livesLeft = MAX_LIVES;
    int amountOfIntervalsPassed = 0;

    void Start() override;
    void Update() override;

    int getAmountOfLives() const;
    // Takes one life (none below 0).
    void lostLife();

    // A time span as the log line shows it: [-][d.]hh:mm:ss[.fffffff].
    static std::string SpanText(engine::SystemClock::duration span);
    static void BuildTemplate(engine::Object& root);
};

} // namespace game
