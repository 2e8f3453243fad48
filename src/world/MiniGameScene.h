#pragma once

#include <string_view>

namespace engine {
class Scene;
}

namespace game {

// The drag-puzzle mini-game, a scene of its own that the town leads to.
inline constexpr std::string_view kMiniGameScene = "MiniGame";
inline constexpr int kMiniGamePieces = 4;

// The board of pieces pieces with their shadows, the handle of each piece, the dealer, the clock and
// score, the help panel and the score screen. The registered scene has kMiniGamePieces; the benchmark
// builds larger boards.
void BuildMiniGameScene(engine::Scene& scene, int pieces = kMiniGamePieces);

} // namespace game
