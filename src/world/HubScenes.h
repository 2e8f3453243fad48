#pragma once

#include <string_view>

namespace engine {
class Scene;
}

namespace game {

inline constexpr std::string_view kTownScene = "Town";
inline constexpr std::string_view kMapScene = "Map";

// The town: the hub a player reaches after the login, with the way to each screen of the game.
void BuildTownScene(engine::Scene& scene);
// The campaign map: the hub of the stages, with the way back to the town.
void BuildMapScene(engine::Scene& scene);

} // namespace game
