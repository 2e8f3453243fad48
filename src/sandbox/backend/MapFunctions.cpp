/*
 * Decides whether a player may enter a campaign stage and what it costs, and hands out the star
 * chests. RegisterMapFunctions is the way in: it gives the backend the chest function and an
 * admission row whose callbacks are StageRefusal and StageCost. The stage checks and the chests
 * work from the same comma-separated star list, read afresh through ProgressOf, while the chests
 * keep their own counter under a second user data key. Nothing here writes the star list.
 */
#include "sandbox/backend/MapFunctions.h"

#include "engine/Json.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "protocol/LevelDetails.h"
#include "sandbox/backend/BattleAdmission.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <fmt/format.h>

#include <numeric>
#include <string>

namespace sandbox {

namespace {

constexpr const char* kInvalidArgument = "InvalidArgument";

// The player's stage progress; a stored text that does not read counts as none (logged).
std::vector<std::int32_t> ProgressOf(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::User, kLevelProgressKey);
    if (!stored)
        return {};
    auto progress = ReadLevelProgress(stored->Value);
    if (!progress) {
        engine::Log::Warning(
            "Sandbox backend: the {} of {} is \"{}\", not a list of whole numbers; read as none",
            kLevelProgressKey, context.playFabId, stored->Value);
        return {};
    }
    return std::move(*progress);
}

// How many campaign stages the title holds.
std::int32_t StageCount(SandboxStore& store) {
    // With no readable stage list the count is 0, so StageRefusal turns away level 1 and up.
    const platform::backend::TitleData data = store.GetTitleData({std::string(kStagesTitleKey)});
    const std::string* text = platform::backend::FindValue(data, kStagesTitleKey);
    if (!text)
        return 0;
    auto stages = engine::JsonHelper::FromJson<protocol::LevelDetails>(*text);
    if (!stages) {
        engine::Log::Error("Sandbox backend: the title data \"{}\" does not read: {}", kStagesTitleKey,
                           stages.error());
        return 0;
    }
    return static_cast<std::int32_t>(stages->size());
}

// Matches the name anywhere in the item ID, so a longer ID that contains it also makes stages
// free.
bool FoodPackageRuns(FunctionContext& context) {
    for (const auto& item : context.inventory().Items())
        if (item.ItemId.find(kFoodPackage) != std::string::npos)
            return true;
    return false;
}

// The first check that fails supplies the message; an empty text means no objection. With three
// entries of progress stored, level 4 passes the second check and level 5 does not.
std::string StageRefusal(const protocol::GameServerRequest& request, FunctionContext& context) {
    if (request.level > StageCount(context.store))
        return fmt::format(fmt::runtime(kNoSuchStage), request.level);
    const std::vector<std::int32_t> progress = ProgressOf(context);
    if (request.level > static_cast<std::int32_t>(progress.size()) + 1)
        return std::string(kStageNotOpen);
    if (request.stageType == protocol::StageType::Hard && !HardModeOffered(progress, request.level - 1))
        return std::string(kHardModeNotOpen);
    return "";
}

BattleCharges StageCost(const protocol::GameServerRequest& request, FunctionContext& context) {
    if (FoodPackageRuns(context))
        return {};
    return {
        {std::string(kFood), request.stageType == protocol::StageType::Hard ? kHardStageFood : kStageFood}};
}

// The chest number of the argument: "1" to "4" as text, or the number itself.
std::optional<std::int32_t> ChestOf(const FunctionContext& context) {
    if (!context.argument)
        return std::nullopt;
    std::optional<std::int32_t> number;
    if (context.argument->is_string())
        number = engine::ParseInt32(context.argument->get<std::string>());
    else
        number = engine::JsonInt32(*context.argument);
    // The upper bound is the size of the chest table, which keeps the later lookup at number - 1
    // inside it.
    if (!number || *number < 1 || *number > static_cast<std::int32_t>(std::size(kMapChests)))
        return std::nullopt;
    return number;
}

FunctionOutcome GetMapProgressReward(FunctionContext& context) {
    const auto chest = ChestOf(context);
    if (!chest)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kGetMapProgressReward) +
                                                           ": the argument is no chest number");
    const auto stored = context.store.GetValue(context.playFabId, DataKind::User, kMapRewardProgressKey);
    // A missing or unreadable counter reads as 0, so chest 1 is next. With 2 stored only chest 3
    // passes: this stops a chest from being granted twice, and after chest 4 no number passes.
    const std::int32_t received = stored ? engine::ParseInt32(stored->Value).value_or(0) : 0;
    if (*chest != received + 1)
        return ResponseRefusal(kChestsInOrder);
    const MapChest& reward = kMapChests[*chest - 1];
    const std::vector<std::int32_t> progress = ProgressOf(context);
    // The marks are totals over all stages and the stars are not spent: a sum of 45 is enough for
    // chest 1 (40) but not for chest 2 (80).
    if (std::accumulate(progress.begin(), progress.end(), 0) < reward.stars)
        return ResponseRefusal(fmt::format(fmt::runtime(kChestNeedsStars), reward.stars));
    PlayerInventoryStore inventory = context.inventory();
    for (const auto& [code, amount] :
         {std::pair{"GD", reward.gold}, std::pair{"GM", reward.gems}, std::pair{"RN", reward.runes}}) {
        const auto added = inventory.AddCurrency(code, amount);
        // A script error instead of a refusal, because currencies earlier in the list may already
        // have been added.
        if (!added.ok())
            return FunctionOutcome::Fail("InvalidContent", std::string(kGetMapProgressReward) +
                                                               ": cannot grant " + code + ": " +
                                                               added.error().message);
    }
    // Written only after all three grants succeeded, so a failed grant does not move the counter.
    // An existing entry keeps its permission.
    context.store.SetData(context.playFabId, DataKind::User, std::string(kMapRewardProgressKey),
                          std::to_string(*chest), stored ? stored->Permission : std::string("Private"),
                          context.now);
    return ResponseAnswer(protocol::ResponseBody{});
}

} // namespace

std::optional<std::vector<std::int32_t>> ReadLevelProgress(std::string_view text) {
    std::vector<std::int32_t> progress;
    if (text.empty())
        return progress;
    while (true) {
        const std::size_t comma = text.find(',');
        // When no comma is left, substr takes the rest, so the last part needs no special case.
        // For "3,2" the loop reads 3, drops two characters, reads 2 and returns.
        const auto part = engine::ParseInt32(text.substr(0, comma));
        if (!part)
            return std::nullopt;
        progress.push_back(*part);
        if (comma == std::string_view::npos)
            return progress;
        text.remove_prefix(comma + 1);
    }
}

bool HardModeOffered(const std::vector<std::int32_t>& progress, std::int32_t index) {
    // Guards the lookup below. Indices from 77 up (7 chapters of 11) have no hard mode, whatever
    // the progress holds.
    if (index < 0 || index >= static_cast<std::int32_t>(progress.size()) ||
        index >= kChapters * kStagesPerChapter)
        return false;
    // Position of the chapter's last stage: index 13 gives 13 / 11 * 11 + 10 = 21, so hard mode
    // there needs at least 22 entries in progress as well as 3 stars at position 13.
    const std::int32_t closing = (index / kStagesPerChapter) * kStagesPerChapter + kStagesPerChapter - 1;
    return progress[static_cast<std::size_t>(index)] >= 3 &&
           closing < static_cast<std::int32_t>(progress.size());
}

void RegisterMapFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kGetMapProgressReward), &GetMapProgressReward);
    AdmissionRow stage;
    stage.refuses = &StageRefusal;
    stage.costFor = &StageCost;
    stage.refusal = std::string(kNotEnoughFood);
    backend.admission().Register(protocol::GameMode::Stage, std::move(stage));
}

} // namespace sandbox
