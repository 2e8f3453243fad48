#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The hosted function "MintItem": moves one of the player's tradable items to the linked wallet.
//
// Its argument is the record {"walletAddress", "itemId" (catalogue id), "cryptoId"}. It refuses, with
// {"error": true, "errorMessage": ...} and nothing charged, a player without a transfer potion ("TP"),
// without a linked wallet, an address other than the linked one (letter case aside), and an item the
// player does not own or whose record in the item database is not of type "NFT" and transferable. A mint
// takes one "TP", removes the item from the inventory, adds it to the wallet's minted items (internal
// data kMintedItemsKey, listed by "GetWalletItems"), appends {hash, timeStamp, status "1", address,
// cryptoId} to the read-only data kTransactionHistoryKey ({"Items":[...]}) and answers
// {"result": kMintedTerm, "error": false, "errorMessage": ""}. An argument that is no record is a
// function error.
constexpr std::string_view kMintItem = "MintItem";
constexpr std::string_view kTransferPotion = "TP";
constexpr std::string_view kTransactionHistoryKey = "TransactionHistory";
constexpr std::string_view kMintedItemsKey = "Wallet.Minted";
constexpr std::string_view kMintedTerm = "Wallet_MintSuccess";
constexpr std::string_view kNoTransferPotion = "You have no transfer potion left";
constexpr std::string_view kNoLinkedWallet = "Link a wallet before you mint an item";
constexpr std::string_view kNotTheLinkedWallet = "Items are minted only to your linked wallet";
constexpr std::string_view kNotOwned = "You do not own this item";
constexpr std::string_view kNotMintable = "This item cannot be minted";

void RegisterMintFunctions(SandboxBackend& backend);

} // namespace sandbox
