#pragma once

#include "battle/StatColor.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// The floating number that rises from a unit when its health or energy changes: a sign and an amount
// such as -50 or +20. A further value of the same stat type while it is on show makes it count on to the
// new total, one step a frame, instead of a second number appearing. It removes itself 0.5 s and one
// frame after its last rise or count-up ended.
class StatNumber : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Prefabs/StatNumber";
    static constexpr double kRiseSeconds = 0.5;
    static constexpr double kRemoveSeconds = 0.5;

    // Set on the template.
    engine::Handle<engine::Text> statValue;
    std::vector<StatColor> statsColor;

    // Shows value with its sign and rises by offSet over 0.5 s; onDestroy runs when the number goes.
    void Setup(int value, const std::string& type, engine::Vector2 offSet, std::function<void()> onDestroy);
    // Counts on from the shown amount to the total including |value|, with the sign of value.
    void UpdateValue(int value, std::function<void()> onDestroy);

    const std::string& Type() const { return type; }
    int TotalValue() const { return totalValue; }
    int CurrentValue() const { return currentValue; }
    const std::string& Shown() const;

    // The contents of the template "Prefabs/StatNumber".
    static StatNumber& Build(engine::Object& root);

private:
    void Show(const std::string& sign, int amount);
    engine::Routine Rise(engine::Vector3 target, std::function<void()> onDestroy);
    engine::Routine CountUp(std::string sign, std::function<void()> onDestroy);
    engine::Routine Remove(std::function<void()> onDestroy);

    std::string type;
    int totalValue = 0;
    int currentValue = 0;
    engine::RoutineHandle riseCoroutine;
    engine::RoutineHandle destroyCoroutine;
    engine::RoutineHandle lastUpdateCoroutine;
};

} // namespace game
