#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sandbox {

class SandboxBackend;
class SandboxStore;

// The campaign map's cloud code and its row of the battle admission table.
//
// The Stage row: the level at most one past the player's cleared stages (user data "LevelProgress", the
// stars of stage i + 1 at position i; kStageNotOpen), a stage of the title data "Stages" (kNoSuchStage),
// hard mode only where the map offers it (the stage cleared with 3 stars or more and the closing stage of
// its chapter cleared; kHardModeNotOpen). It costs kStageFood "FD", kHardStageFood in hard mode, nothing
// while the player holds a live "UnlimitedFood" package; too little food is kNotEnoughFood.
//
// "GetMapProgressReward" (legacy script; argument the chest number "1" to "4" as text, or a number)
//   grants chest n's gold, gems and runes (kMapChests) and writes user data "MapRewardProgress" = n, only
//   when n is the received count + 1 (kChestsInOrder) and the stars of "LevelProgress" reach its mark
//   (kChestNeedsStars with the mark). A refusal is the JSON text of a protocol::ResponseBody {error true,
//   errorMessage} and grants nothing; an argument that is no chest number is a script error.
constexpr std::string_view kGetMapProgressReward = "GetMapProgressReward";
constexpr std::string_view kMapRewardProgressKey = "MapRewardProgress";
constexpr std::string_view kLevelProgressKey = "LevelProgress";
constexpr std::string_view kStagesTitleKey = "Stages";
constexpr std::string_view kFood = "FD";
constexpr std::string_view kFoodPackage = "UnlimitedFood";
constexpr std::int32_t kStageFood = 5;
constexpr std::int32_t kHardStageFood = 10;
constexpr std::int32_t kStagesPerChapter = 11;
constexpr std::int32_t kChapters = 7;
constexpr std::string_view kStageNotOpen = "This stage is not open yet.";
constexpr std::string_view kNoSuchStage = "There is no stage {}.";
constexpr std::string_view kHardModeNotOpen = "Hard mode is not open for this stage yet.";
constexpr std::string_view kNotEnoughFood = "You don't have enough food";
constexpr std::string_view kChestsInOrder = "Open the chests in order.";
constexpr std::string_view kChestNeedsStars = "This chest needs {} stars.";

// One star chest: the stars it needs and what it grants.
struct MapChest {
    std::int32_t stars = 0;
    std::int32_t gold = 0;
    std::int32_t gems = 0;
    std::int32_t runes = 0;
};
inline constexpr MapChest kMapChests[] = {
    {40, 300, 50, 100}, {80, 500, 100, 200}, {120, 750, 150, 300}, {160, 1000, 200, 400}};

// The stars of a "LevelProgress" text by position; nothing when a part is not a whole number. An empty
// text is no progress.
std::optional<std::vector<std::int32_t>> ReadLevelProgress(std::string_view text);
// Whether the map offers hard mode for stage index k of that progress.
bool HardModeOffered(const std::vector<std::int32_t>& progress, std::int32_t index);

void RegisterMapFunctions(SandboxBackend& backend);

} // namespace sandbox
