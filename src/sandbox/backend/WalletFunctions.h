#pragma once

#include "engine/Json.h"

#include <string_view>

namespace sandbox {

class SandboxBackend;
struct FunctionContext;

// The legacy scripts of the linked crypto wallet. Each answers a free JSON object.
//
// "CreateWalletPass" (no argument): the player's sign-in pass for the wallet site, made once (24 random
//   hexadecimal digits) and kept in the internal data kWalletPassKey: {"customWalletPass": pass}.
// "SigntWalletCustomeUrl" (the wallet address as a text): links the address to the player (internal data
//   kWalletAddressKey) and answers {"error": false, "errorMessage": "", "walletCustomeUrl": the address}.
//   An address that is not "0x" and 40 hexadecimal digits is refused: {"error": true, "errorMessage":
//   kNotAWallet}; one another player has linked (in any letter case) likewise, with kWalletTaken.
// "GetWalletCustomUrl" (no argument): {"linkedWallet": whether an address is linked, "walletCustomeUrl":
//   the linked address, "" without one}.
// "GetWalletItems" (no argument): the linked wallet's items, {"Items":[WalletItem, ...]} as the content
//   lists them ({"Items":[]} without a linked wallet, or for a wallet the content does not know).
// "GetAllWalletNFTs" (no argument): the linked wallet's pictures, {"Items":[Icon, ...]}, the same way.
// "UnlinktWalletCustomeUrl" (no argument): forgets the linked address; {"linkedWallet": false}.
// An argument of the wrong kind is a script error.
//
// The wallets are the content's section "wallets" (assets/sandbox/wallets.json): {address: {"items":
// [...], "pictures": [...]}}. Addresses match without regard to letter case, as checksummed addresses
// differ from plain ones only in case. An entry that is not an object is logged and left out.
constexpr std::string_view kCreateWalletPass = "CreateWalletPass";
constexpr std::string_view kSignWalletCustomUrl = "SigntWalletCustomeUrl";
constexpr std::string_view kGetWalletCustomUrl = "GetWalletCustomUrl";
constexpr std::string_view kGetWalletItems = "GetWalletItems";
constexpr std::string_view kGetAllWalletNFTs = "GetAllWalletNFTs";
constexpr std::string_view kUnlinkWalletCustomUrl = "UnlinktWalletCustomeUrl";
constexpr std::string_view kWalletsSection = "wallets";
constexpr std::string_view kWalletPassKey = "Wallet.Pass";
constexpr std::string_view kWalletAddressKey = "Wallet.Address";
constexpr std::string_view kWalletTaken = "This wallet is linked to another account";
constexpr std::string_view kNotAWallet = "This is not a wallet address";

void RegisterWalletFunctions(SandboxBackend& backend);

// The items of the wallet linked to the calling player (a JSON array; empty without one).
engine::Json LinkedWalletItems(const SandboxBackend& backend, FunctionContext& context);

} // namespace sandbox
