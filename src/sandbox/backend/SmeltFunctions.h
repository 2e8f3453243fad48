#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// "SmeltItem" (legacy script; the JSON text of protocol::SmeltRequest {itemInstanceId, catalog, amount})
//   melts amount copies of the player's instance into magic runes: amount times the runes per copy at the
//   instance's prestige (custom data "ItemPrestige", 0 without it). The copies go from the instance's
//   remaining uses (the instance itself when its last copy goes; an instance without uses is one copy).
//   Answers the JSON text of a protocol::ResponseBody with result the runes granted; a refusal is error
//   true with its message and changes nothing: an amount below 1, an instance the player does not have,
//   more copies than are owned and not worn by a hero (weapon, ring, necklace or rune slot), a prestige
//   the rune table does not cover. An argument that is no such record is a script error.
constexpr std::string_view kSmeltItem = "SmeltItem";
constexpr std::string_view kMagicRuneCode = "RN";

constexpr std::string_view kSmeltBadAmount = "Choose at least one copy to smelt";
constexpr std::string_view kSmeltNotOwned = "You do not own this item";
constexpr std::string_view kSmeltTooMany = "You do not have that many free copies of this item";
constexpr std::string_view kSmeltNoValue = "This item cannot be smelted";

void RegisterSmeltFunctions(SandboxBackend& backend);

} // namespace sandbox
