#pragma once

namespace engine {
class Scene;
}

namespace game {

inline constexpr const char* kLoginScene = "Login";

// The first scene: the services that live for the whole run, the login screen and, over it, the
// privacy consent.
void BuildLoginScene(engine::Scene& scene);

} // namespace game
