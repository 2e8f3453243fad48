/*
 * Exchanges one owned item and one transfer potion for the record of a mint. MintItem checks the
 * potion, the linked wallet, the ownership and the item's kind in that order, and only then takes
 * the potion and the item. After that it appends to two stored lists, an internal one of minted
 * items and a read-only transaction history; each is read, extended and written back whole. The
 * transaction hash is computed here from local values.
 */
#include "sandbox/backend/MintFunctions.h"

#include "engine/JsonHelper.h"
#include "platform/walletconnect/PersonalSignature.h"
#include "protocol/MintRecords.h"
#include "sandbox/backend/ForgeFunctions.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/WalletFunctions.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <string>

namespace sandbox {

namespace {

using engine::Json;

// MintItem wraps this in FunctionOutcome::Value, so a refusal is an ordinary result; only an
// argument that does not read becomes a Fail.
Json Refuse(std::string_view message) {
    return Json{{"error", true}, {"errorMessage", std::string(message)}};
}

// Folds a missing field and one that is not a string into an empty text, so callers have one case
// to handle.
std::string Text(const Json& record, const char* name) {
    const auto field = record.find(name);
    return field != record.end() && field->is_string() ? field->get<std::string>() : std::string();
}

// The {"Items":[...]} list stored under key; an empty one when there is none or it does not read.
Json StoredList(SandboxStore& store, const std::string& playFabId, DataKind kind, std::string_view key) {
    // The result is an object with an Items array in every case, so the caller can push_back
    // without a check. A stored value of another shape is not carried over: the caller's write
    // replaces it.
    const auto stored = store.GetValue(playFabId, kind, key);
    if (stored)
        if (const auto parsed = engine::ParseJson(stored->Value);
            parsed && parsed->is_object() && parsed->contains("Items") && (*parsed)["Items"].is_array())
            return *parsed;
    return Json{{"Items", Json::array()}};
}

FunctionOutcome MintItem(FunctionContext& context) {
    const auto argument = context.ArgumentRecord();
    if (!argument.ok())
        return FunctionOutcome::Fail("InvalidArgument", std::string(kMintItem) + ": " + argument.error());
    const Json& request = argument.value();
    const std::string address = Text(request, "walletAddress");
    const std::string itemId = Text(request, "itemId");

    PlayerInventoryStore inventory = context.inventory();
    const auto balances = inventory.Balances();
    const auto potions = balances.find(std::string(kTransferPotion));
    if (potions == balances.end() || potions->second < 1)
        return FunctionOutcome::Value(Refuse(kNoTransferPotion));
    const auto linked = context.store.GetValue(context.playFabId, DataKind::Internal, kWalletAddressKey);
    if (!linked || linked->Value.empty())
        return FunctionOutcome::Value(Refuse(kNoLinkedWallet));
    // The argument only has to match; the address recorded further down is the linked one from the
    // store.
    if (!platform::walletconnect::SameAddress(address, linked->Value))
        return FunctionOutcome::Value(Refuse(kNotTheLinkedWallet));
    std::optional<platform::backend::ItemInstance> owned;
    for (const auto& item : inventory.Items())
        if (!itemId.empty() && item.ItemId == itemId) {
            // Copied, so its ItemInstanceId can still be used after the item is revoked. Of
            // several items with this ID the first is taken, and an empty itemId matches none.
            owned = item;
            break;
        }
    if (!owned)
        return FunctionOutcome::Value(Refuse(kNotOwned));
    const auto record = FindItemRecord(context.store, itemId);
    // A record without a transferable field counts as not transferable.
    if (!record || Text(*record, "type") != "NFT" || !record->value("transferable", false))
        return FunctionOutcome::Value(Refuse(kNotMintable));
    const std::string cryptoId = Text(*record, "cryptoId");

    if (!inventory.SubtractCurrency(kTransferPotion, 1).ok() ||
        !inventory.RevokeItem(owned->ItemInstanceId).ok())
        return FunctionOutcome::Value(Refuse(kNotMintable));
    // Player, item instance and time in milliseconds all go into the hash, so it differs between
    // two instances minted in the same call time.
    const auto hash =
        platform::walletconnect::Keccak256(context.playFabId + ":" + owned->ItemInstanceId + ":" +
                                           std::to_string(SandboxStore::ToMilliseconds(context.now)));
    Json minted = StoredList(context.store, context.playFabId, DataKind::Internal, kMintedItemsKey);
    minted["Items"].push_back(
        {{"cryptoId", cryptoId}, {"guidId", owned->ItemInstanceId}, {"address", linked->Value}});
    context.store.SetData(context.playFabId, DataKind::Internal, kMintedItemsKey, engine::DumpJson(minted),
                          "Private", context.now);
    Json history = StoredList(context.store, context.playFabId, DataKind::ReadOnly, kTransactionHistoryKey);
    // Flooring to whole seconds keeps %S from printing a fraction.
    history["Items"].push_back(engine::ToJsonValue(protocol::TransactionHistory{
        "0x" + platform::walletconnect::ToHex(hash.data(), hash.size()),
        fmt::format("{:%Y-%m-%d %H:%M:%S}", std::chrono::floor<std::chrono::seconds>(context.now)), "1",
        linked->Value, cryptoId}));
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kTransactionHistoryKey,
                          engine::DumpJson(history), "Private", context.now);
    return FunctionOutcome::Value(
        engine::ToJsonValue(protocol::MintResult{std::string(kMintedTerm), false, ""}));
}

} // namespace

void RegisterMintFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kMintItem), &MintItem);
}

} // namespace sandbox
