#pragma once

namespace engine {

// The shapes a tween can follow: each maps the elapsed fraction of a motion (0..1) to the fraction of
// the way covered. Back and Elastic overshoot on the way; every shape starts at 0 and ends at 1.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    OutBounce,
};

// The eased fraction at t, which is clamped to 0..1; exactly 0 at 0 and exactly 1 at 1.
float Evaluate(Ease ease, float t);

} // namespace engine
