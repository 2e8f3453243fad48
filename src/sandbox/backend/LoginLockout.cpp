/*
 * Counts an account's failed logins in one JSON record of its internal data and turns a full count
 * into a deadline. RecordFailure reads the record, changes it and writes it back. SecondsLeft only
 * reads, so an expired deadline stays stored until the next failure or success. Nothing is held in
 * memory between calls.
 */
#include "sandbox/backend/LoginLockout.h"

#include "engine/Json.h"
#include "sandbox/backend/SandboxStore.h"

namespace sandbox {

namespace {

struct Failures {
    std::int32_t count = 0;
    std::int64_t lockedUntilMs = 0; // 0: not locked
};

// An unreadable record (edited by hand) counts as none: the lock-out is a slow-down, not a ban.
Failures Read(SandboxStore& store, std::string_view playFabId) {
    const auto record = store.GetValue(playFabId, DataKind::Internal, LoginLockout::kKey);
    if (!record)
        return {};
    const auto json = engine::ParseJson(record->Value);
    if (!json || !json->is_object())
        return {};
    Failures failures;
    // Each field is read on its own: one that is missing or not an integer keeps its default and
    // leaves the other in force.
    if (const auto count = json->find("count"); count != json->end() && count->is_number_integer())
        failures.count = count->get<std::int32_t>();
    if (const auto until = json->find("lockedUntilMs"); until != json->end() && until->is_number_integer())
        failures.lockedUntilMs = until->get<std::int64_t>();
    return failures;
}

} // namespace

std::int64_t LoginLockout::SecondsLeft(SandboxStore& store, std::string_view playFabId, engine::UtcTime now) {
    const std::int64_t left = Read(store, playFabId).lockedUntilMs - SandboxStore::ToMilliseconds(now);
    // Rounding up keeps a running lock from showing as 0: 1 ms left gives 1, 1001 ms gives 2.
    return left > 0 ? (left + 999) / 1000 : 0;
}

void LoginLockout::RecordFailure(SandboxStore& store, std::string_view playFabId, engine::UtcTime now) {
    Failures failures = Read(store, playFabId);
    const std::int64_t nowMs = SandboxStore::ToMilliseconds(now);
    // Must come before the increment, so that this failure is the first of a new run. At exactly
    // the deadline the lock is over, as in SecondsLeft.
    if (failures.lockedUntilMs != 0 && failures.lockedUntilMs <= nowMs)
        failures = {}; // the last wait is over: counting starts again
    if (++failures.count >= kMaxFailedLogins) {
        failures.count = 0;
        failures.lockedUntilMs =
            nowMs + std::chrono::duration_cast<std::chrono::milliseconds>(kLockout).count();
    }
    const engine::Json record = {{"count", failures.count}, {"lockedUntilMs", failures.lockedUntilMs}};
    store.SetData(playFabId, DataKind::Internal, kKey, engine::DumpJson(record), "Private", now);
}

void LoginLockout::RecordSuccess(SandboxStore& store, std::string_view playFabId) {
    if (store.GetValue(playFabId, DataKind::Internal, kKey))
        store.RemoveData(playFabId, DataKind::Internal, kKey);
}

} // namespace sandbox
