#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// "RedeemCode" (the JSON text of a protocol::CodeBody) grants what the code stands for, once per player,
// and answers a protocol::ResultBody as its JSON text: {error false, message {itemId, amount, itemName}}.
// The codes come from the content section "redeemCodes":
//     {"WELCOME500": {"currency": "GD", "amount": 500, "itemName": "Gold"},
//      "FIRSTBLADE": {"catalog": "Weapons", "itemId": "Sword_Common", "itemName": "Common Sword"}}
// A currency grant answers the currency's code as itemId; an item grant answers the item id and 1 (the
// itemName defaults to the catalogue's display name). An unknown or already redeemed code, or an empty
// one, answers {error true, errorMessage}. A malformed argument or a code whose grant the title cannot
// make is a script error. Redeemed codes live in the player's internal data.
constexpr std::string_view kRedeemCode = "RedeemCode";
constexpr std::string_view kRedeemedKeyPrefix = "Redeemed.";
constexpr std::string_view kUnknownCode = "This code is not valid";
constexpr std::string_view kCodeUsed = "This code has already been redeemed";

void RegisterRedeemFunctions(SandboxBackend& backend);

} // namespace sandbox
