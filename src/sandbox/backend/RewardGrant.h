#pragma once

#include "engine/Json.h"
#include "sandbox/backend/FunctionContext.h"

#include <optional>
#include <string>

namespace sandbox {

// Pays one reward entry to the calling player: a currency code of the title adds its amount (a
// positive whole number, as a number or its text) to that balance, "Item" grants the item its text
// names ({"itemId","itemCatalog","amount"}) that many times; any other code is a picture only and pays
// nothing. None when it was paid (or needed nothing); else the script error to answer.
std::optional<FunctionOutcome> GrantReward(FunctionContext& context, const std::string& code,
                                           const engine::Json& value);

// Every entry of a reward table {code: amount, ...}, in order; the first error stops it.
std::optional<FunctionOutcome> GrantRewards(FunctionContext& context, const engine::Json& reward);

} // namespace sandbox
