#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The legacy scripts of the linked crypto wallet. Each answers a free JSON object.
//
// "CreateWalletPass" (no argument): the player's sign-in pass for the wallet site, made once (24 random
//   hexadecimal digits) and kept in the internal data kWalletPassKey: {"customWalletPass": pass}.
// "SigntWalletCustomeUrl" (the wallet address as a text): links the address to the player (internal data
//   kWalletAddressKey) and answers {"error": false, "errorMessage": "", "walletCustomeUrl": link}, the
//   link carrying the address and a signature of the player and the address. An address that is not
//   "0x" and 40 hexadecimal digits is refused: {"error": true, "errorMessage": kNotAWallet}.
// "GetWalletCustomUrl" (no argument): {"linkedWallet": whether an address is linked, "walletCustomeUrl":
//   the linked address, "" without one}.
// An argument of the wrong kind is a script error.
constexpr std::string_view kCreateWalletPass = "CreateWalletPass";
constexpr std::string_view kSignWalletCustomUrl = "SigntWalletCustomeUrl";
constexpr std::string_view kGetWalletCustomUrl = "GetWalletCustomUrl";
constexpr std::string_view kWalletPassKey = "Wallet.Pass";
constexpr std::string_view kWalletAddressKey = "Wallet.Address";
constexpr std::string_view kWalletSignPage = "https://wallet.orrindale.example/sign";
constexpr std::string_view kNotAWallet = "This is not a wallet address";

void RegisterWalletFunctions(SandboxBackend& backend);

} // namespace sandbox
