/*
 * Turns a puzzle time into stars and items. RewardMiniGame takes the argument through SecondsOf,
 * brings it to a whole 64-bit number within bounds, and only then opens the inventory, so a
 * refused time leaves it untouched. StarsFor sets the rating, from which both item counts follow,
 * and Grant adds the items one copy at a time.
 */
#include "sandbox/backend/MiniGameFunctions.h"

#include "engine/Json.h"
#include "protocol/MiniGameRecords.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"

#include <cmath>
#include <optional>
#include <string>

namespace sandbox {

namespace {

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidContent = "InvalidContent";

// The argument as a number: a JSON number, or a text that holds one.
std::optional<engine::Json> SecondsOf(const FunctionContext& context) {
    if (!context.argument)
        return std::nullopt;
    if (context.argument->is_number())
        return *context.argument;
    if (!context.argument->is_string())
        return std::nullopt;
    // Parsed as JSON, so the text 75 or 75.0 passes, while a text that holds a quoted number does
    // not.
    auto parsed = engine::ParseJson(context.argument->get<std::string>());
    if (!parsed || !parsed->is_number())
        return std::nullopt;
    return std::move(*parsed);
}

// Both limits are inclusive: 60 gives 3, 61 and 120 give 2, 121 gives 1.
std::int32_t StarsFor(std::int64_t seconds) {
    if (seconds <= kThreeStarSeconds)
        return 3;
    return seconds <= kTwoStarSeconds ? 2 : 1;
}

// Grants count copies of itemId; the first refusal is the script error that undoes the grants before it.
std::optional<FunctionOutcome> Grant(PlayerInventoryStore& inventory, std::string_view itemId,
                                     std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const auto granted = inventory.GrantItem(kMiniGameCatalog, itemId);
        if (!granted.ok())
            return FunctionOutcome::Fail(kInvalidContent, std::string(kRewardMiniGame) + ": cannot grant " +
                                                              std::string(itemId) + ": " +
                                                              granted.error().message);
    }
    return std::nullopt;
}

FunctionOutcome RewardMiniGame(FunctionContext& context) {
    const auto seconds = SecondsOf(context);
    if (!seconds)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kRewardMiniGame) +
                                                           ": the argument is not a number of seconds");
    std::int64_t whole = 0;
    if (seconds->is_number_integer()) {
        // An unsigned value above INT64_MAX would turn negative in the conversion and be refused;
        // capped, it counts as a very slow time worth 1 star.
        whole = seconds->is_number_unsigned() && seconds->get<std::uint64_t>() > INT64_MAX
                    ? INT64_MAX
                    : seconds->get<std::int64_t>();
    } else {
        const double value = seconds->get<double>();
        // 75.0 passes and 75.5 does not. Infinity equals its own floor, so it needs the separate
        // test, and the 1e15 limit keeps the cast below in range.
        if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 1e15)
            return ResponseRefusal(kNotAWholeTime);
        whole = static_cast<std::int64_t>(value);
    }
    if (whole < 0)
        return ResponseRefusal(kNotAWholeTime);
    if (whole < kFastestSeconds)
        return ResponseRefusal(kTooFast);

    protocol::RewardMiniGameResponse reward;
    reward.stars = StarsFor(whole);
    reward.silverBullets = reward.stars;
    // 90 seconds give 2 stars, 2 bullets and 1 stake. One star gives 0 stakes, for which Grant's
    // loop does nothing and reports no failure.
    reward.woodenStakes = reward.stars - 1;
    PlayerInventoryStore inventory = context.inventory();
    if (auto failed = Grant(inventory, kSilverBullet, reward.silverBullets))
        return std::move(*failed);
    if (auto failed = Grant(inventory, kWoodenStake, reward.woodenStakes))
        return std::move(*failed);
    return FunctionOutcome::Value(engine::Json(engine::WriteRecord(reward)));
}

} // namespace

void RegisterMiniGameFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kRewardMiniGame), &RewardMiniGame);
}

} // namespace sandbox
