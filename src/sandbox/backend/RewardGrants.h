#pragma once

#include "engine/Json.h"
#include "sandbox/backend/FunctionContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

class PlayerInventoryStore;
class SandboxStore;

// What the reward functions (underworld, sanctum, daily login, spin wheel, battle pass) share.

// The catalogue name that stands for the virtual currencies in reward records.
constexpr std::string_view kCurrenciesCatalog = "Currencies";

// The entries of a title data list in the {"Items":[...]} form; none (logged) when it is not such a list,
// none when it is absent.
engine::Json TitleItemList(SandboxStore& store, std::string_view key);

// Grants amount of itemId: a currency's balance for kCurrenciesCatalog, else that many items of the
// catalogue. The refusal's text, or none; the caller's script error undoes any part already granted.
std::optional<std::string> GrantReward(const FunctionContext& context, PlayerInventoryStore& inventory,
                                       const std::string& catalog, const std::string& itemId,
                                       std::int32_t amount);

// The remaining uses of the player's instances of itemId.
std::int64_t UsesOf(PlayerInventoryStore& inventory, std::string_view itemId);
// Takes count uses of the player's instances of itemId, first granted first; the caller checked they
// suffice (a shortfall throws, which undoes the call's writes).
void TakeUses(PlayerInventoryStore& inventory, std::string_view itemId, std::int64_t count);

// The script error of a function that takes no argument, called with one (an empty text counts as none).
std::optional<FunctionOutcome> RefuseAnyArgument(std::string_view function, const FunctionContext& context);

} // namespace sandbox
