#include "battle/StatNumber.h"

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include "engine/Numbers.h"

#include <algorithm>

namespace game {

namespace {

const char* Sign(int value) {
    return value > 0 ? "+" : "-";
}

// How far a count-up moves in one frame: big gaps close fast, the last hundred one by one. Past a few
// thousand the step grows with the gap, so a server's huge amount is reached in about the time of an
// ordinary one instead of counting for ever.
constexpr int kFarGap = 5000;
int Step(int gap) {
    int step = 0;
    if (gap > 1500)
        step = 16;
    else if (gap > 1000)
        step = 8;
    const int rest = gap - step;
    if (rest > 500)
        return step + 4 + engine::FarStep(gap, kFarGap);
    if (rest > 100)
        return step + 2;
    return step + 1;
}

} // namespace

const std::string& StatNumber::Shown() const {
    static const std::string none;
    const engine::Text* label = statValue.Get();
    return label ? label->text : none;
}

void StatNumber::Show(const std::string& sign, int amount) {
    if (engine::Text* label = statValue.Get())
        label->text = sign + std::to_string(amount);
}

void StatNumber::Setup(int value, const std::string& statType, engine::Vector2 offSet,
                       std::function<void()> onDestroy) {
    type = statType;
    totalValue = currentValue = engine::SaturatingAbs(value);
    Show(Sign(value), totalValue);
    const auto colors = std::find_if(statsColor.begin(), statsColor.end(),
                                     [&](const StatColor& color) { return color.name == type; });
    // A type without colours keeps the label's own.
    if (engine::Text* label = statValue.Get(); label && colors != statsColor.end())
        label->color = colors->GetColor(value);
    const engine::Vector3 from = transform().localPosition;
    riseCoroutine = StartRoutine(Rise(from + engine::Vector3{offSet.x, offSet.y, 0}, std::move(onDestroy)));
}

void StatNumber::UpdateValue(int value, std::function<void()> onDestroy) {
    StopRoutine(destroyCoroutine);
    StopRoutine(lastUpdateCoroutine);
    totalValue = engine::SaturatingAdd(totalValue, engine::SaturatingAbs(value));
    lastUpdateCoroutine = StartRoutine(CountUp(Sign(value), std::move(onDestroy)));
}

engine::Routine StatNumber::Rise(engine::Vector3 target, std::function<void()> onDestroy) {
    const engine::Clock& clock = engine::Engine::Current().clock();
    const engine::Vector3 start = transform().localPosition;
    const double began = clock.time();
    for (double t = 0; t < 1.0;) {
        co_await engine::NextFrame{};
        t = std::min(1.0, (clock.time() - began + engine::kTimeEpsilon) / kRiseSeconds);
        transform().localPosition = start + (target - start) * static_cast<float>(t);
    }
    // A count-up still running starts the removal when it reaches its total, and one that ended during
    // the rise has started it already: a second removal here would escape the next value's cancel and
    // take the number away before it shows its total.
    if (!lastUpdateCoroutine.IsRunning() && !destroyCoroutine.IsRunning())
        destroyCoroutine = StartRoutine(Remove(std::move(onDestroy)));
}

engine::Routine StatNumber::CountUp(std::string sign, std::function<void()> onDestroy) {
    for (;;) {
        if (currentValue >= totalValue) {
            Show(sign, totalValue);
            destroyCoroutine = StartRoutine(Remove(std::move(onDestroy)));
            co_return;
        }
        Show(sign, currentValue);
        currentValue += Step(totalValue - currentValue);
        co_await engine::NextFrame{};
    }
}

engine::Routine StatNumber::Remove(std::function<void()> onDestroy) {
    co_await engine::WaitForSeconds{kRemoveSeconds};
    co_await engine::NextFrame{};
    if (onDestroy)
        onDestroy();
    engine::Destroy(gameObject());
}

StatNumber& StatNumber::Build(engine::Object& root) {
    auto& number = root.AddComponent<StatNumber>();
    number.statValue = engine::Handle<engine::Text>(&engine::MakeText(root, "StatValue", ""));
    number.statsColor = {
        {"Health", {0.3f, 0.9f, 0.3f, 1}, {0.9f, 0.2f, 0.2f, 1}},
        {"Mana", {0.3f, 0.6f, 1.0f, 1}, {0.6f, 0.3f, 0.9f, 1}},
    };
    return number;
}

} // namespace game
