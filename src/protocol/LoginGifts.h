#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace protocol {

// The day-counter login gifts, by the counter of gifts received before the day's one: the currency of
// the day, or none where the day is an item (7, 15, 23) or past the currency days (above 23). The
// client flies this currency in; the backend grants it.
constexpr std::optional<std::string_view> LoginGiftCurrency(std::int32_t counter) {
    switch (counter) {
    case 1:
    case 5:
    case 9:
    case 13:
    case 17:
    case 21:
        return "RN";
    case 3:
    case 11:
    case 19:
        return "GM";
    case 7:
    case 15:
    case 23:
        return std::nullopt;
    default:
        if (counter >= 0 && counter <= 22)
            return "GD";
        return std::nullopt;
    }
}

constexpr bool LoginGiftIsItem(std::int32_t counter) {
    return counter == 7 || counter == 15 || counter == 23;
}

} // namespace protocol
