#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace protocol {

// The town shop's price rules, the one copy the client's tiles and detail panel and the sandbox's
// purchase functions all apply, so the price shown is the price charged.
//
// Prices are 32-bit. A product past the 32-bit range never wraps: it is held at kPriceOutOfRange, which
// no balance pays (Affordable is false for it).
namespace shopprices {

inline constexpr std::int32_t kPriceOutOfRange = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t kMinQuantity = 1;
inline constexpr std::int32_t kMaxQuantity = 10;

// unit × quantity; kPriceOutOfRange past the range, for a negative factor and for a unit already out of
// range.
constexpr std::int32_t Total(std::int32_t unit, std::int32_t quantity) {
    if (unit < 0 || quantity < 0 || unit == kPriceOutOfRange)
        return kPriceOutOfRange;
    const std::int64_t total = std::int64_t{unit} * quantity;
    return total >= kPriceOutOfRange ? kPriceOutOfRange : static_cast<std::int32_t>(total);
}

// Whether funds pay total.
constexpr bool Affordable(std::int64_t funds, std::int32_t total) {
    return total >= 0 && total != kPriceOutOfRange && funds >= total;
}

// The price of an item with the limit data of a drop document: base × (currentHalving + 1), then less
// the VIP discount percentage, truncated toward zero. Without a drop document (no halving) the base
// price, with no discount. A discount of 100 or more gives the item away rather than a negative price.
inline std::int32_t LimitedItemPrice(std::int32_t basePrice, std::optional<std::int32_t> currentHalving,
                                     float nftDiscount) {
    if (basePrice < 0)
        return kPriceOutOfRange;
    if (!currentHalving)
        return basePrice;
    std::int32_t price = basePrice;
    if (*currentHalving != 0) {
        if (*currentHalving < 0)
            return kPriceOutOfRange;
        price =
            Total(basePrice, *currentHalving == kPriceOutOfRange ? kPriceOutOfRange : *currentHalving + 1);
        if (price == kPriceOutOfRange)
            return price;
    }
    if (nftDiscount != 0) {
        const float discounted = (nftDiscount / -100.0f + 1.0f) * static_cast<float>(price);
        if (!(discounted > 0.0f))
            return 0;
        if (discounted >= 2147483520.0f) // the largest float below 2^31
            return kPriceOutOfRange;
        price = static_cast<std::int32_t>(discounted);
    }
    return price;
}

// A boss price text split into its currency code and price ("BT150": BT, 150); none when the text is
// not two characters of code followed by a whole number.
inline std::optional<std::pair<std::string, std::int32_t>> SplitBossPrice(std::string_view priceText) {
    if (priceText.size() < 3)
        return std::nullopt;
    std::int64_t price = 0;
    for (char c : priceText.substr(2)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        price = price * 10 + (c - '0');
        if (price > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return std::pair{std::string(priceText.substr(0, 2)), static_cast<std::int32_t>(price)};
}

// The price of a store offer: its last non-zero price (the one the price tag and the detail panel end
// up with), held at kPriceOutOfRange past the 32-bit range; none when every price is 0.
inline std::optional<std::pair<std::string, std::int32_t>>
StoreItemPrice(const std::vector<std::pair<std::string, std::uint32_t>>& prices) {
    std::optional<std::pair<std::string, std::int32_t>> last;
    for (const auto& [code, price] : prices)
        if (price != 0)
            last = std::pair{code, price >= static_cast<std::uint32_t>(kPriceOutOfRange)
                                       ? kPriceOutOfRange
                                       : static_cast<std::int32_t>(price)};
    return last;
}

// How a currency code is paid: a balance of the player's currencies, or one inventory entry of a token
// (found by item id, or by instance id) whose count alone must hold the total.
struct CurrencyPayment {
    enum class Kind { Balance, Token, Never };
    Kind kind = Kind::Never;
    std::string_view id;        // the token's item or instance id
    bool byInstanceId = false;  // the token entry is found by its instance id
    std::string_view spentName; // the name a boss purchase reports the spent token by; "" for none
};

inline CurrencyPayment PaymentOf(std::string_view code) {
    using Kind = CurrencyPayment::Kind;
    if (code == "GD" || code == "GM" || code == "RN" || code == "NJ")
        return {Kind::Balance, code, false, ""};
    if (code == "BT")
        return {Kind::Token, "Boss Token", false, "Boss Token"};
    if (code == "RT")
        return {Kind::Token, "RegularEventToken", false, ""};
    if (code == "PT")
        return {Kind::Token, "PremiumEventToken", true, "Premium Event Token"};
    if (code == "WC")
        return {Kind::Token, "WinterChest", true, ""};
    return {};
}

} // namespace shopprices

} // namespace protocol
