#pragma once

#include "engine/Clock.h"

#include <chrono>
#include <cstdint>
#include <string_view>

namespace sandbox {

class SandboxStore;

// The slow-down of password guessing that a hosted backend applies to one account: after
// kMaxFailedLogins wrong passwords in a row, the account's password logins are refused with
// "AccountLocked" for kLockout of the sandbox's clock, whatever password they carry; the count starts
// again when the wait is over, and a right password clears it. The count is kept in the account's
// internal data (kKey), so it outlasts a restart and holds for every client that shares the sandbox.
// Runs inside the caller's transaction on the store; main thread only.
class LoginLockout {
public:
    static constexpr std::int32_t kMaxFailedLogins = 5;
    static constexpr std::chrono::seconds kLockout{60};
    static constexpr std::string_view kKey = "Login.Failures";

    // Whole seconds (rounded up) the account's password logins stay refused at now; 0 when they are not.
    static std::int64_t SecondsLeft(SandboxStore& store, std::string_view playFabId, engine::UtcTime now);
    // One more wrong password at now; the kMaxFailedLogins-th in a row starts the wait.
    static void RecordFailure(SandboxStore& store, std::string_view playFabId, engine::UtcTime now);
    // A right password: the count is cleared.
    static void RecordSuccess(SandboxStore& store, std::string_view playFabId);
};

} // namespace sandbox
