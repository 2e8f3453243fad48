#pragma once

#include "sandbox/backend/FunctionRegistry.h"

#include <string_view>

namespace sandbox {

// The hosted functions that let one device act for an account at a time:
// "GrantAccess" claims the account for the calling device and answers true when another device held it
// (and has now lost it), false when it was free or already this device's; "IsValidAccess" answers true
// when the calling device holds the account or nobody has claimed it yet, false when another device
// holds it. Both take the JSON text of {"deviceID": text}; anything else is a script error.
// The claim is kept in the player's internal data, which the client can neither read nor write.
// Stateless: the handlers live in the registry they are given and run on its caller's thread.
class AccessFunctions {
public:
    static constexpr std::string_view kGrantAccess = "GrantAccess";
    static constexpr std::string_view kIsValidAccess = "IsValidAccess";
    static constexpr std::string_view kClaimKey = "AccessDevice";

    static void Register(FunctionRegistry& functions);

private:
    static FunctionOutcome GrantAccess(FunctionContext& context);
    static FunctionOutcome IsValidAccess(FunctionContext& context);
};

} // namespace sandbox
