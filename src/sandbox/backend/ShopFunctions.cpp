/*
 * Unlocks hot-deal packages for a player and answers the party conversion with a plain success.
 * UnlockPackage checks the name against the catalogue and looks for the player's lasting unlock
 * mark, then writes two records: the list of running packages and the mark itself. RunningPackages
 * supplies that list without its expired entries, so old packages are cleared out whenever a new
 * one is unlocked. Refusals travel as ordinary answers through Answer, whereas an argument of the
 * wrong kind is a failed call.
 */
#include "sandbox/backend/ShopFunctions.h"

#include "engine/DateText.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <string>

namespace sandbox {

namespace {

using engine::Json;

constexpr const char* kInvalidArgument = "InvalidArgument";

// The client reads the reply from a string holding the record's text, as the hosted service sends.
FunctionOutcome Answer(bool error, std::string_view message = {}) {
    protocol::ResponseBody body;
    body.error = error;
    body.errorMessage = std::string(message);
    return FunctionOutcome::Value(Json(engine::WriteRecord(body)));
}

// The stored packages still running at now; a value that does not read counts as none.
Json RunningPackages(FunctionContext& context) {
    // Returning an empty array on missing or unreadable data lets the caller append to the result
    // without a check of its own.
    Json running = Json::array();
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kCurrentPackagesKey);
    if (!stored)
        return running;
    auto parsed = engine::ParseJson(stored->Value);
    if (!parsed || !parsed->is_object() || !parsed->contains("Items") || !(*parsed)["Items"].is_array())
        return running;
    for (const Json& entry : (*parsed)["Items"]) {
        if (!entry.is_object() || !entry.contains("expiryDate") || !entry["expiryDate"].is_string())
            continue;
        auto end = engine::FromInvariantText(entry["expiryDate"].get<std::string>());
        // The end itself is excluded: a package whose expiryDate equals now is already over.
        // Entries without a readable date are dropped too.
        if (end && *end > context.now)
            running.push_back(entry);
    }
    return running;
}

FunctionOutcome UnlockPackage(FunctionContext& context) {
    if (!context.argument || !context.argument->is_string())
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kUnlockPackage) + ": expected a package name as a text");
    const std::string name = context.argument->get<std::string>();
    if (name.empty() || !context.economy || !context.economy->FindItem(kHotDealsCatalog, name))
        return Answer(true, kUnknownPackage);
    const std::string unlockedKey = std::string(kUnlockedPackagePrefix) + name;
    // The mark is separate from the running list because that list forgets expired packages;
    // without the mark, a package could be unlocked again after its 72 hours.
    if (context.store.GetValue(context.playFabId, DataKind::Internal, unlockedKey))
        return Answer(true, kPackageAlreadyUnlocked);

    const engine::UtcTime end =
        std::chrono::time_point_cast<engine::UtcTime::duration>(context.now + kPackageLifetime);
    Json packages = RunningPackages(context);
    packages.push_back(Json{{"packageName", name}, {"expiryDate", engine::ToInvariantText(end)}});
    // This replaces the whole stored value, which is why the packages still running were read back
    // and carried over first.
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kCurrentPackagesKey,
                          engine::DumpJson(Json{{"Items", packages}}), "Private", context.now);
    // The value records the unlock time in milliseconds, but the check above looks just at whether
    // the key exists.
    context.store.SetData(context.playFabId, DataKind::Internal, unlockedKey,
                          std::to_string(SandboxStore::ToMilliseconds(context.now)), "Private", context.now);
    return Answer(false);
}

} // namespace

void RegisterShopFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kUnlockPackage), &UnlockPackage);
    backend.RegisterFunction(std::string(kConvertParty), [](FunctionContext&) { return Answer(false); });
}

} // namespace sandbox
