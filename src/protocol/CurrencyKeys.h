#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace protocol {

// The virtual currencies; a value's name is the backend's two-letter currency code.
enum class CurrencyKeys : std::int32_t {
    GD = 0,
    GM = 1,
    RN = 2,
    FD = 3,
    PK = 4,
    MN = 5,
    TP = 6,
    RS = 7,
    US = 8
};

inline constexpr std::array<std::string_view, 9> kCurrencyCodes{"GD", "GM", "RN", "FD", "PK",
                                                                "MN", "TP", "RS", "US"};

// "GD" for CurrencyKeys::GD, and so on.
constexpr std::string_view CurrencyCode(CurrencyKeys key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kCurrencyCodes.size() ? kCurrencyCodes[index] : std::string_view{};
}

constexpr std::optional<CurrencyKeys> CurrencyFromCode(std::string_view code) {
    for (std::size_t i = 0; i < kCurrencyCodes.size(); ++i)
        if (kCurrencyCodes[i] == code)
            return static_cast<CurrencyKeys>(i);
    return std::nullopt;
}

} // namespace protocol
