#pragma once

#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Result.h"
#include "platform/backend/BackendTypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sandbox {

// One virtual currency of the title, from the content section "currencies":
//     {"GD": {"initial": 500}, "FD": {"initial": 30, "rechargeSeconds": 300, "rechargeMax": 30}}
// A currency with rechargeSeconds and rechargeMax grows by one every rechargeSeconds while its balance
// is below rechargeMax; grants may lift it above the maximum, and then it stops growing.
struct CurrencyDefinition {
    std::string code; // two characters, A to Z and 0 to 9
    std::int32_t initial = 0;
    std::int32_t rechargeSeconds = 0; // 0: does not recharge
    std::int32_t rechargeMax = 0;

    bool Recharges() const { return rechargeSeconds > 0 && rechargeMax > 0; }
};

// A player's balance as stored: the amount and, while it grows, the moment from which the next unit
// accrues. A full balance has no such moment.
struct StoredBalance {
    std::int64_t amount = 0;
    std::optional<engine::UtcTime> since;
};

// The recharge arithmetic, on the service's clock. The balance is stored only when it changes; every
// read grows it from the stored moment, so two reads at the same time agree and time alone changes
// nothing in the store. Plain functions of values; safe from any thread.
class CurrencyRecharge {
public:
    // The definition of code from its content entry; an error names what is wrong.
    static engine::Result<CurrencyDefinition> Read(const std::string& code, const engine::Json& entry);

    // stored grown by the units that accrued up to now (never past the maximum).
    static StoredBalance Grown(const CurrencyDefinition& currency, const StoredBalance& stored,
                               engine::UtcTime now);
    // The recharge record of a grown balance. A full one answers 0 seconds and now: nothing is due, and a
    // client that compares the time finds it passed and reads again once it has spent some.
    static platform::backend::VirtualCurrencyRechargeTime
    RechargeTime(const CurrencyDefinition& currency, const StoredBalance& grown, engine::UtcTime now);
    // A grown balance set to amount at now: one that drops below the maximum starts accruing now, one
    // that was growing keeps its moment, and one that reaches the maximum stops.
    static StoredBalance Changed(const CurrencyDefinition& currency, const StoredBalance& grown,
                                 std::int64_t amount, engine::UtcTime now);
};

} // namespace sandbox
