#pragma once

#include <cstdint>
#include <string_view>

namespace sandbox {

class SandboxBackend;
struct FunctionContext;

// The battle pass's cloud code. The season is the title data "BattlePassSeason" {tiers, version,
// normalBattlePassItems, premiumBattlePassItems} (items {name, desc, icon, itemId, catalog, amount, tier});
// the player's pass is the read-only "BattlePass" {normalBattlePassItems, premiumBattlePassItems, tiers,
// currentTier (0-based, the tier in progress), exp (of kExpPerTier), endDate ("M/d/yyyy h:mm:ss tt", UTC),
// started, version}.
//
// "CreateBattlePass" (hosted function, no argument) writes the season's pass once (a new one after its
//   end date): currentTier 0, exp 0, started, ending kSeasonDays ahead. Answers the JSON text of a
//   protocol::ResponseBody whose result is the pass.
// "ClaimBattlePass" (hosted function, no argument) grants every unclaimed free item of a tier up to
//   currentTier, and the premium ones to an owner of kPremiumItem, marks them claimed and answers a
//   ResponseBody whose result is {battlePassItems: what it granted, battlePass}. Nothing to claim, or no
//   pass, is a refusal that changes nothing.
// AddBattlePassExperience: a claimed "BattlePassMissions" mission's experience, tiers carried over.
constexpr std::string_view kCreateBattlePass = "CreateBattlePass";
constexpr std::string_view kClaimBattlePass = "ClaimBattlePass";
constexpr std::string_view kBattlePassKey = "BattlePass";
constexpr std::string_view kBattlePassSeasonKey = "BattlePassSeason";
constexpr std::string_view kPremiumItem = "Premium2023";
constexpr std::int32_t kExpPerTier = 1000;
constexpr std::int32_t kMissionExp = 500;
constexpr int kSeasonDays = 30;

constexpr std::string_view kNothingToClaim = "nothing to claim";
constexpr std::string_view kNoBattlePass = "There is no battle pass this season";

void AddBattlePassExperience(FunctionContext& context, std::int32_t experience);
void RegisterBattlePassFunctions(SandboxBackend& backend);

} // namespace sandbox
