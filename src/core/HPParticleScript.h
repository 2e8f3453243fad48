#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// A hit-point label that drifts up and to the left from where it appears. At each physics step Alpha
// eases toward 1 by FadeSpeed and the label takes it as its opacity; once Alpha is under kDestroyBelow
// the label goes. With the defaults that is at its first step; a start value above kDestroyBelow keeps
// it on screen until Alpha has come down under it.
class HPParticleScript : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/HPParticle";
    static constexpr const char* kLabelName = "HPLabel";
    static constexpr float kDestroyBelow = 1.1f;
    static constexpr float kDriftX = -1.6f;
    static constexpr float kDriftY = 1;
    static constexpr double kDriftSeconds = 1;

    float Alpha = 1;
    float FadeSpeed = 1;

    void Awake() override;
    void FixedUpdate() override;

    static HPParticleScript& Build(engine::Object& root);

private:
    engine::Handle<engine::Text> label_;
};

} // namespace game
