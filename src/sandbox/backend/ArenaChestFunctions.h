#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The arena chest functions: hosted functions over the read-only "ArenaChests" (ArenaChestSlots), each
// answering a protocol::ResponseBody text. The argument of the first three is the slot index as decimal
// text, from 0; an index that is no number or outside the slots is a function error (InvalidArgument).
// A refusal answers {"error":true,"errorMessage":...} and changes nothing.
//
// "OpenChest" starts an Idle slot's opening: Opening, remainTime = now + the kind's openingMinutes
//   (title data kArenaChestKindsKey, {"Items":[{chestId, nftRewards, openingMinutes, currencies, item,
//   itemCatalog, eventToken}, ...]}).
// "SkipChest" makes an Opening slot claimable now for gems ("GM"): the whole minutes left + 1 (what the
//   client's countdown shows, so never more than the confirmation said); nothing once claimable.
// "AquireChest" claims an Opening slot whose moment has come: grants the kind's currencies, its item,
//   the first NFT item of its nftRewards title data ("ChestID<n>Live") whose "ItemsDropRate" document
//   still has stock (lowered by one through the document writer; none at stock 0) and its event token;
//   empties the slot and answers the protocol::GrantedRewards text as the result.
// "DecreaseChestCooldown" (no argument) shortens every Opening slot by the minutes of each owned item
//   whose id holds "ChestCooldown" (its custom data "minutes", else its catalogue item's) and consumes
//   those items; without one it changes nothing.
constexpr std::string_view kOpenChest = "OpenChest";
constexpr std::string_view kSkipChest = "SkipChest";
constexpr std::string_view kAquireChest = "AquireChest";
constexpr std::string_view kDecreaseChestCooldown = "DecreaseChestCooldown";
constexpr std::string_view kArenaChestKindsKey = "ArenaChestKinds";
constexpr std::string_view kChestCooldownMark = "ChestCooldown";
constexpr std::string_view kGems = "GM";

constexpr std::string_view kChestNotIdle = "This chest cannot be opened now.";
constexpr std::string_view kChestNotOpening = "This chest is not opening.";
constexpr std::string_view kChestNotReady = "This chest is not ready yet.";
constexpr std::string_view kNotEnoughGems = "You don't have enough gems.";
constexpr std::string_view kUnknownChestKind = "This chest is unknown.";

void RegisterArenaChestFunctions(SandboxBackend& backend);

} // namespace sandbox
