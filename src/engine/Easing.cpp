#include "engine/Easing.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// How far Back pulls away before it goes (about a tenth of the way).
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float OutBounce(float t) {
    constexpr float kBounce = 7.5625f;
    constexpr float kSpan = 2.75f;
    if (t < 1 / kSpan)
        return kBounce * t * t;
    if (t < 2 / kSpan) {
        t -= 1.5f / kSpan;
        return kBounce * t * t + 0.75f;
    }
    if (t < 2.5f / kSpan) {
        t -= 2.25f / kSpan;
        return kBounce * t * t + 0.9375f;
    }
    t -= 2.625f / kSpan;
    return kBounce * t * t + 0.984375f;
}

} // namespace

float Evaluate(Ease ease, float t) {
    // The ends are returned as they are, so a motion finishes on its exact value whatever the rounding
    // of the formulas (and NaN reads as the start).
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    const float u = 1 - t;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - u * u;
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - u * u * u;
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return (1 - std::cos(t * kPi)) / 2;
    case Ease::InBack:
        return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack:
        return 1 - u * u * ((kBack + 1) * u - kBack);
    case Ease::InOutBack: {
        const float s = kBackInOut;
        if (t < 0.5f) {
            const float a = 2 * t;
            return a * a * ((s + 1) * a - s) / 2;
        }
        const float a = 2 * u;
        return 1 - a * a * ((s + 1) * a - s) / 2;
    }
    case Ease::OutElastic:
        return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::OutBounce:
        return OutBounce(t);
    }
    return t;
}

} // namespace engine
