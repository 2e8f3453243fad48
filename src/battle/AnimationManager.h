#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <random>
#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace game {

// A trigger panel for the animators of a row of figures: each action fires one trigger on all of them.
// The row starts idle.
class AnimationManager : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/AnimationManager";

    std::vector<engine::Handle<engine::Object>> objects; // each with an animator

    void Start() override;

    void Idle() { FireAll("idle"); }
    void Attack() { FireAll("attack1"); }
    void Run() { FireAll("run"); }
    void Dead() { FireAll("dead"); }
    // Each figure flinches one of its two ways, chosen for it with equal chance.
    void Hurt();

    static AnimationManager& Build(engine::Object& root);

private:
    void FireAll(const std::string& trigger);

    std::mt19937 random_{std::random_device{}()};
};

} // namespace game
