/*
 * Keeps one device id per player under kClaimKey and compares callers with it. Both handlers first
 * parse the argument through DeviceOf, and a bad one ends as a script error before the store is
 * touched. GrantAccess overwrites the claim, while IsValidAccess only reads it.
 */
#include "sandbox/backend/AccessFunctions.h"

#include "sandbox/backend/SandboxStore.h"

#include <optional>
#include <string>

namespace sandbox {

namespace {

constexpr const char* kInvalidArgument = "InvalidArgument";

// The device of the argument, or nothing when the argument is not {"deviceID": non-empty text}.
std::optional<std::string> DeviceOf(const FunctionContext& context, std::string& reason) {
    auto record = context.ArgumentRecord();
    if (!record) {
        reason = record.error();
        return std::nullopt;
    }
    const auto found = record->find("deviceID");
    // The order matters: the entry must exist before it is read, and get_ref throws on a value
    // that is not a text, such as {"deviceID": 7}.
    if (found == record->end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
        reason = "deviceID must be a non-empty text";
        return std::nullopt;
    }
    return found->get<std::string>();
}

FunctionOutcome BadArgument(const std::string& reason) {
    return FunctionOutcome::Fail(kInvalidArgument,
                                 "Expected the JSON text of {\"deviceID\": text}: " + reason);
}

} // namespace

void AccessFunctions::Register(FunctionRegistry& functions) {
    functions.Register(std::string(kGrantAccess), &AccessFunctions::GrantAccess);
    functions.Register(std::string(kIsValidAccess), &AccessFunctions::IsValidAccess);
}

FunctionOutcome AccessFunctions::GrantAccess(FunctionContext& context) {
    std::string reason;
    const auto device = DeviceOf(context, reason);
    if (!device)
        return BadArgument(reason);
    // Read before SetData replaces it. If A holds the account and B calls, B gets true and A's
    // next IsValidAccess gets false.
    const auto holder = context.store.GetValue(context.playFabId, DataKind::Internal, kClaimKey);
    const bool takenFromAnother = holder && holder->Value != *device;
    context.store.SetData(context.playFabId, DataKind::Internal, kClaimKey, *device, "Private", context.now);
    return FunctionOutcome::Value(takenFromAnother);
}

FunctionOutcome AccessFunctions::IsValidAccess(FunctionContext& context) {
    std::string reason;
    const auto device = DeviceOf(context, reason);
    if (!device)
        return BadArgument(reason);
    const auto holder = context.store.GetValue(context.playFabId, DataKind::Internal, kClaimKey);
    // Asking does not claim, so two devices may both get true until one calls GrantAccess.
    return FunctionOutcome::Value(!holder || holder->Value == *device);
}

} // namespace sandbox
