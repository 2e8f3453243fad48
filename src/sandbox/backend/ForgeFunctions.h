#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

class SandboxBackend;
class SandboxStore;

// The forge's cloud code.
//
// "MergeItem" (legacy script; the JSON text of {mainMergeItemID, mainItemInstanceID, itemsUsedIds,
//   mainItemCategory}) raises the main item's prestige (custom data "ItemPrestige", 0 without it) by one.
//   The item database of the title data ("WeaponsDataLive", {"WeaponsData":[...]}) gives each instance's
//   kind by itemID or MergeItemID. itemsUsedIds holds exactly three fodder copies, followed by the main
//   item's own id when the main item is at prestige 0: that copy leaves its stack and becomes a new
//   instance of the kind's MergeItemID (its own id when the catalogue has no such item) at prestige 1. A
//   main item above prestige 0 keeps its instance. An id listed n times takes n copies (uses) of that
//   instance. Fodder must be owned, of the main item's category and hero class, not below its prestige,
//   and not worn by a hero beyond its spare copies. The merge costs prestige x 100 gold ("GD"), 100 at
//   prestige 0: what the forge's preview shows.
//   Success answers {"result":"Merged","mainItemInstanceID":...,"prestige":...}; a refusal answers a
//   text starting with "Error:" (which the forge shows as it is) and changes nothing.
constexpr std::string_view kMergeItem = "MergeItem";

constexpr std::string_view kItemDatabaseTitleKey = "WeaponsDataLive";
// The record of the title's item database whose itemID or MergeItemID is id; none for "" or when the
// database is missing or does not read.
std::optional<engine::Json> FindItemRecord(SandboxStore& store, const std::string& id);
constexpr std::string_view kItemPrestigeKey = "ItemPrestige";
constexpr std::string_view kMergeCurrency = "GD";
constexpr std::int32_t kMergeCostStep = 100;
constexpr std::int32_t kMaxItemPrestige = 6;
constexpr std::int32_t kMergeFodderCount = 3;

constexpr std::string_view kMergeUnreadable = "Error: The merge request could not be read";
constexpr std::string_view kMergeNotOwned = "Error: You do not own the items of this merge";
constexpr std::string_view kMergeWrongFodder = "Error: These items cannot be merged together";
constexpr std::string_view kMergeWornFodder = "Error: An item worn by a hero cannot be merged";
constexpr std::string_view kMergeMaxPrestige = "Error: This item is already at its highest prestige";
constexpr std::string_view kMergeNotEnoughGold = "Error: You do not have enough gold for this merge";

void RegisterForgeFunctions(SandboxBackend& backend);

// The merge's price for a main item of this prestige.
constexpr std::int32_t MergeCost(std::int32_t prestige) {
    return prestige == 0 ? kMergeCostStep : prestige * kMergeCostStep;
}

} // namespace sandbox
