#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <string>

namespace engine {
class Object;
}

namespace game {

// The privacy consent of the first scene: its panel covers the scene at every start until the player
// accepts it once (the local preference "Privacy" = 1).
class Preloader : public engine::Behaviour {
public:
    static constexpr const char* kPrivacyKey = "Privacy";

    engine::Handle<engine::Object> privacyPanel;
    std::string termsOfServiceUrl;

    void Start() override { CheckPrivacy(); }

    void CheckPrivacy();
    void ShowPrivacyPolicy();
    void FinishPrivacy();

    // The consent panel, with its two buttons, under parent.
    static Preloader& Build(engine::Object& parent);
};

} // namespace game
