/*
 * Keeps a stored number of lives and works out from the clock how many have come back since.
 * lostLife lowers and saves the stored number, Update counts the whole intervals since the time
 * stamp, and getAmountOfLives adds the two, up to MAX_LIVES. SpanText formats the elapsed time for
 * Update's log line.
 */
#include "world/EnergyManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

namespace {

engine::UtcTime LocalNow() {
    return engine::Engine::Current().clock().system().LocalNow();
}

} // namespace

void EnergyManager::Start() {
    const engine::Prefs& prefs = engine::Engine::Current().prefs();
    // Without a saved value the count stays full, and a saved one is forced into 0 to MAX_LIVES.
    if (prefs.HasKey(kEnergyKey))
        livesLeft = std::clamp(prefs.GetInt(kEnergyKey), 0, MAX_LIVES);
}

void EnergyManager::Update() {
    if (livesLeft > MAX_LIVES - 1)
        return;
    const auto elapsed = LocalNow() - lostLifeTimeStamp;
    // Whole intervals only: 200 s at 90 s each gives 2.
    const auto intervals = elapsed / newLifeInterval;
    if (intervals > std::numeric_limits<int>::max() || intervals < std::numeric_limits<int>::min()) {
        // So long ago that every life is back.
        livesLeft = MAX_LIVES;
        return;
    }
    amountOfIntervalsPassed = static_cast<int>(intervals);
    // livesLeft is not raised life by life, but jumps to full once the sum gets there. From 7
    // lives, 2 intervals leave it at 7 and 3 set it to 10.
    if (amountOfIntervalsPassed + livesLeft > MAX_LIVES - 1)
        livesLeft = MAX_LIVES;
    engine::Log::Message(
        "it's been {} since lives dropped from full (now {}). {} reloads passed. Lives Left: {}",
        SpanText(elapsed), livesLeft, amountOfIntervalsPassed, getAmountOfLives());
}

int EnergyManager::getAmountOfLives() const {
    return std::min(livesLeft + amountOfIntervalsPassed, MAX_LIVES);
}

void EnergyManager::lostLife() {
    if (livesLeft <= 0)
        return;
    // Later losses keep the first stamp, so they do not restart the wait.
    if (livesLeft == MAX_LIVES)
        lostLifeTimeStamp = LocalNow();
    --livesLeft;
    engine::Engine::Current().prefs().SetInt(kEnergyKey, livesLeft);
}

std::string EnergyManager::SpanText(engine::SystemClock::duration span) {
    using namespace std::chrono;
    const bool negative = span < engine::SystemClock::duration::zero();
    // Ticks of 100 ns, the span's finest step.
    const std::int64_t ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(span).count();
    // Adding 1 before the sign change keeps the lowest 64-bit value from overflowing.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(ticks + 1)) + 1 : static_cast<std::uint64_t>(ticks);
    const std::uint64_t totalSeconds = magnitude / 10'000'000;
    const std::uint64_t fraction = magnitude % 10'000'000;
    const std::uint64_t days = totalSeconds / 86400;
    std::string text = negative ? "-" : "";
    if (days > 0)
        text += fmt::format("{}.", days);
    // A span of 93784.5 s reads 1.02:03:04.5000000.
    text +=
        fmt::format("{:02}:{:02}:{:02}", totalSeconds / 3600 % 24, totalSeconds / 60 % 60, totalSeconds % 60);
    if (fraction > 0)
        text += fmt::format(".{:07}", fraction);
    return text;
}

void EnergyManager::BuildTemplate(engine::Object& root) {
    root.AddComponent<EnergyManager>();
}

} // namespace game
