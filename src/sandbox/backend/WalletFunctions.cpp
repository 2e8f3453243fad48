/*
 * Links a wallet address to a player and lists what that wallet holds. The link is one internal
 * data value: SignWalletCustomUrl writes it, UnlinkWalletCustomUrl removes it, and the queries
 * treat an empty value as no wallet. Lists are built in two steps, first the entries the backend's
 * content has for the address, then, for items alone, those the player minted to it.
 * LinkedWalletItems offers the item list to other code, which gets the same result as the script.
 */
#include "sandbox/backend/WalletFunctions.h"

#include "engine/Log.h"
#include "platform/walletconnect/PersonalSignature.h"
#include "sandbox/backend/MintFunctions.h"
#include "sandbox/backend/PasswordHash.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace sandbox {

namespace {

using engine::Json;
using platform::walletconnect::SameAddress;

constexpr const char* kInvalidArgument = "InvalidArgument";

// Checks the form only: "0x" and 40 hex digits, 42 characters in all. The size is tested first so
// that begin() + 2 stays inside the text. A capital "0X" is refused.
bool WalletAddress(std::string_view text) {
    return text.size() == 42 && text.substr(0, 2) == "0x" &&
           std::all_of(text.begin() + 2, text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A value means the call is refused and must be returned as it is; nullopt means go on. An
// explicit JSON null passes as no argument.
std::optional<FunctionOutcome> RefuseArgument(std::string_view function, const FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return FunctionOutcome::Fail(kInvalidArgument, std::string(function) + ": it takes no argument");
    return std::nullopt;
}

// A missing value reads as an empty text, so callers need only one test for both.
std::string Internal(FunctionContext& context, std::string_view key) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::Internal, key);
    return stored ? stored->Value : std::string();
}

FunctionOutcome CreateWalletPass(FunctionContext& context) {
    if (auto refused = RefuseArgument(kCreateWalletPass, context))
        return *refused;
    std::string pass = Internal(context, kWalletPassKey);
    // The pass is made once and stored; later calls answer the same one.
    if (pass.empty()) {
        pass = PasswordHash::RandomHex(12);
        context.store.SetData(context.playFabId, DataKind::Internal, kWalletPassKey, pass, "Private",
                              context.now);
    }
    return FunctionOutcome::Value(Json{{"customWalletPass", pass}});
}

FunctionOutcome SignWalletCustomUrl(FunctionContext& context) {
    if (!context.argument || !context.argument->is_string())
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kSignWalletCustomUrl) + ": expected the address as a text");
    const std::string address = context.argument->get<std::string>();
    // A malformed address is answered as an ordinary value with error true, while an argument that
    // is not a text at all fails the script.
    if (!WalletAddress(address))
        return FunctionOutcome::Value(Json{{"error", true}, {"errorMessage", std::string(kNotAWallet)}});
    for (const std::string& owner :
         context.store.FindDataOwners(DataKind::Internal, kWalletAddressKey, address))
        if (owner != context.playFabId)
            return FunctionOutcome::Value(Json{{"error", true}, {"errorMessage", std::string(kWalletTaken)}});
    // The link trusts the client's own check of the wallet's signature: the script's argument is the
    // address alone.
    context.store.SetData(context.playFabId, DataKind::Internal, kWalletAddressKey, address, "Private",
                          context.now);
    return FunctionOutcome::Value(
        Json{{"error", false}, {"errorMessage", ""}, {"walletCustomeUrl", address}});
}

FunctionOutcome GetWalletCustomUrl(FunctionContext& context) {
    if (auto refused = RefuseArgument(kGetWalletCustomUrl, context))
        return *refused;
    // The flag is derived from the address and not stored, so the two cannot disagree.
    const std::string address = Internal(context, kWalletAddressKey);
    return FunctionOutcome::Value(Json{{"linkedWallet", !address.empty()}, {"walletCustomeUrl", address}});
}

// Declared ahead because LinkedWalletList calls it before its definition.
Json ContentWalletList(const SandboxBackend& backend, FunctionContext& context, const char* member);

// The member list ("items" or "pictures") of the wallet linked to the caller, objects only; the items
// add what the player minted to it.
Json LinkedWalletList(const SandboxBackend& backend, FunctionContext& context, const char* member) {
    Json list = ContentWalletList(backend, context, member);
    const std::string address = Internal(context, kWalletAddressKey);
    if (address.empty() || std::string_view(member) != "items")
        return list;
    // A minted record that is missing, does not parse or has no "Items" array adds nothing, and
    // the content's list is returned alone.
    if (const auto minted = engine::ParseJson(Internal(context, kMintedItemsKey));
        minted && minted->is_object() && minted->contains("Items") && (*minted)["Items"].is_array())
        for (const Json& entry : (*minted)["Items"])
            if (entry.is_object() && SameAddress(entry.value("address", ""), address))
                list.push_back(
                    {{"cryptoId", entry.value("cryptoId", "")}, {"guidId", entry.value("guidId", "")}});
    return list;
}

Json ContentWalletList(const SandboxBackend& backend, FunctionContext& context, const char* member) {
    Json list = Json::array();
    const std::string address = Internal(context, kWalletAddressKey);
    const Json& content = backend.content();
    const auto wallets = content.find(kWalletsSection);
    if (address.empty() || wallets == content.end() || !wallets->is_object())
        return list;
    // The wallets are searched one by one because SameAddress decides the match, which a lookup by
    // key would not use. The first object that matches ends the search, so a second entry for the
    // same address is not merged in.
    for (auto wallet = wallets->begin(); wallet != wallets->end(); ++wallet) {
        if (!SameAddress(wallet.key(), address) || !wallet->is_object())
            continue;
        const auto entries = wallet->find(member);
        // A wallet without this list, or with something other than an array there, gives an empty
        // list.
        if (entries == wallet->end() || !entries->is_array())
            return list;
        // An entry that is not an object is logged and skipped; the others keep their order.
        for (const Json& entry : *entries)
            if (entry.is_object())
                list.push_back(entry);
            else
                engine::Log::Warning("Sandbox content: an entry of the {} of wallet {} is not an object; "
                                     "left out",
                                     member, wallet.key());
        return list;
    }
    return list;
}

FunctionOutcome UnlinkWalletCustomUrl(FunctionContext& context) {
    if (auto refused = RefuseArgument(kUnlinkWalletCustomUrl, context))
        return *refused;
    // Only the address is removed. The wallet pass and the minted items stay, so linking again
    // finds them.
    context.store.RemoveData(context.playFabId, DataKind::Internal, kWalletAddressKey);
    return FunctionOutcome::Value(Json{{"linkedWallet", false}});
}

} // namespace

// The VIP points use the size of this list, so both content items and minted items count there.
Json LinkedWalletItems(const SandboxBackend& backend, FunctionContext& context) {
    return LinkedWalletList(backend, context, "items");
}

void RegisterWalletFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kCreateWalletPass), &CreateWalletPass);
    backend.RegisterCloudScript(std::string(kSignWalletCustomUrl), &SignWalletCustomUrl);
    backend.RegisterCloudScript(std::string(kGetWalletCustomUrl), &GetWalletCustomUrl);
    backend.RegisterCloudScript(std::string(kUnlinkWalletCustomUrl), &UnlinkWalletCustomUrl);
    // Both scripts differ only in the name and the member they read, so one handler serves them.
    for (const auto& [name, member] : {std::pair{kGetWalletItems, "items"}, {kGetAllWalletNFTs, "pictures"}})
        backend.RegisterCloudScript(
            std::string(name), [&backend, name = name, member = member](FunctionContext& context) {
                if (auto refused = RefuseArgument(name, context))
                    return *refused;
                return FunctionOutcome::Value(Json{{"Items", LinkedWalletList(backend, context, member)}});
            });
}

} // namespace sandbox
