#pragma once

#include <cstdint>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// The drag-puzzle mini-game's cloud code.
//
// "RewardMiniGame" (hosted function; the whole seconds a finished puzzle took, as a JSON number, or a
//   text holding one) rates the time with stars (3 up to kThreeStarSeconds, 2 up to kTwoStarSeconds,
//   else 1), grants as many kSilverBullet and one kWoodenStake fewer from the catalogue
//   kMiniGameCatalog, and answers the JSON text of a protocol::RewardMiniGameResponse. A time that is no
//   whole number, is negative, or is under kFastestSeconds (the pieces cannot all be placed faster) is
//   refused with the JSON text of a protocol::ResponseBody {error true, errorMessage} and grants
//   nothing. An argument that is no number is a script error, and so is a title whose catalogue lacks
//   the two items; neither grants anything.
constexpr std::string_view kRewardMiniGame = "RewardMiniGame";
constexpr std::string_view kMiniGameCatalog = "Events";
constexpr std::string_view kSilverBullet = "SilverBullet";
constexpr std::string_view kWoodenStake = "WoodenStake";
constexpr std::int64_t kThreeStarSeconds = 60;
constexpr std::int64_t kTwoStarSeconds = 120;
constexpr std::int64_t kFastestSeconds = 5;
constexpr std::string_view kNotAWholeTime = "The puzzle time must be a whole number of seconds, not below 0";
constexpr std::string_view kTooFast = "A puzzle cannot be finished that fast";

void RegisterMiniGameFunctions(SandboxBackend& backend);

} // namespace sandbox
