/*
 * Reads currency definitions and computes how a balance grows with time, without touching the
 * store. A balance is an amount plus the moment its next unit began to accrue. Callers first bring
 * a stored balance up to date with Grown, then pass that result to RechargeTime for the countdown
 * or to Changed for a new amount. All three drop or ignore the moment once the amount reaches the
 * maximum, so a full balance gathers no time.
 */
#include "sandbox/backend/CurrencyRecharge.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace sandbox {

using engine::Json;

namespace {

bool ValidCode(const std::string& code) {
    return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// A member that must be a whole number from 0 up, when present.
bool ReadCount(const Json& entry, const char* member, std::int32_t& target) {
    // An absent member leaves target at its default and still succeeds. The number is read as 64
    // bits so that the range check comes before the narrowing; a fraction such as 5.0 is refused.
    const auto found = entry.find(member);
    if (found == entry.end())
        return true;
    if (!found->is_number_integer())
        return false;
    const auto number = found->get<std::int64_t>();
    if (number < 0 || number > std::numeric_limits<std::int32_t>::max())
        return false;
    target = static_cast<std::int32_t>(number);
    return true;
}

} // namespace

engine::Result<CurrencyDefinition> CurrencyRecharge::Read(const std::string& code, const Json& entry) {
    if (!ValidCode(code))
        return engine::Error{"the currency code \"" + code + "\" is not two letters or digits"};
    if (!entry.is_object())
        return engine::Error{"the currency " + code + " is not an object"};
    CurrencyDefinition currency;
    currency.code = code;
    if (!ReadCount(entry, "initial", currency.initial) ||
        !ReadCount(entry, "rechargeSeconds", currency.rechargeSeconds) ||
        !ReadCount(entry, "rechargeMax", currency.rechargeMax))
        return engine::Error{"the currency " + code +
                             ": initial, rechargeSeconds and rechargeMax must be whole numbers from 0"};
    // One without the other would describe growth with no limit or no pace, so the pair is
    // accepted only when both are zero or both positive.
    if ((currency.rechargeSeconds > 0) != (currency.rechargeMax > 0))
        return engine::Error{"the currency " + code +
                             " needs both rechargeSeconds and rechargeMax, or neither"};
    return currency;
}

StoredBalance CurrencyRecharge::Grown(const CurrencyDefinition& currency, const StoredBalance& stored,
                                      engine::UtcTime now) {
    // An amount above the maximum is kept as it is, not cut down. This return also guarantees a
    // period above zero for the division below.
    if (!currency.Recharges() || stored.amount >= currency.rechargeMax)
        return StoredBalance{stored.amount, std::nullopt};
    const engine::UtcTime since = stored.since.value_or(now);
    const auto period =
        std::chrono::duration_cast<engine::UtcTime::duration>(std::chrono::seconds(currency.rechargeSeconds));
    // Whole periods only. With 300 seconds per unit and 700 seconds passed, this gives 2 units,
    // and the moment moves on by 600 seconds, so the other 100 still count towards the next unit.
    // A clock at or before the moment gives 0.
    const auto units = now > since ? (now - since) / period : 0;
    const std::int64_t grown = stored.amount + units;
    if (grown >= currency.rechargeMax)
        return StoredBalance{currency.rechargeMax, std::nullopt};
    return StoredBalance{grown, since + units * period};
}

platform::backend::VirtualCurrencyRechargeTime
CurrencyRecharge::RechargeTime(const CurrencyDefinition& currency, const StoredBalance& grown,
                               engine::UtcTime now) {
    platform::backend::VirtualCurrencyRechargeTime record;
    record.RechargeMax = currency.rechargeMax;
    record.RechargeTime = now;
    if (!currency.Recharges() || grown.amount >= currency.rechargeMax || !grown.since)
        return record;
    record.RechargeTime = *grown.since + std::chrono::seconds(currency.rechargeSeconds);
    // Whole seconds, rounded up, so a due time never reads as already passed.
    const auto left = std::chrono::ceil<std::chrono::seconds>(record.RechargeTime - now).count();
    // The floor of 0 covers a balance that was not grown up to now, whose due time may already be
    // past.
    record.SecondsToRecharge = static_cast<std::int32_t>(std::max<std::int64_t>(left, 0));
    return record;
}

StoredBalance CurrencyRecharge::Changed(const CurrencyDefinition& currency, const StoredBalance& grown,
                                        std::int64_t amount, engine::UtcTime now) {
    if (!currency.Recharges() || amount >= currency.rechargeMax)
        return StoredBalance{amount, std::nullopt};
    // With a maximum of 30, spending 5 from a full balance leaves 25 and starts the wait now.
    // Spending again 100 seconds later keeps that first moment, so the wait does not start over.
    return StoredBalance{amount, grown.since.value_or(now)};
}

} // namespace sandbox
