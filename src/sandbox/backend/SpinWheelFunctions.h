#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The spin wheel's cloud code. The prizes are the title data "SpinWheelItems" ({"Items":[{itemType,
// amount}]}, eight of them, in slot order): an itemType is a currency code or an item of the
// "Underworld" catalogue.
//
// "GetSpinWheelDrops" (hosted function, no argument) answers the JSON text of a protocol::ResponseBody
//   whose result is the prizes' {"Items":[...]} text.
// "SpinWheel" (hosted function, no argument) counts the first unused of the day's free, advert and gem
//   spins in the read-only "SpinDailyProgress" {watchedAd, spendedGem, spinedFree, resetTime} (reset at
//   00:00 UTC); the gem spin takes kGemSpinPrice gems ("GM"). The prize follows a fixed rotation per
//   player (its place is kept in the internal data kSpinTurnKey), is granted and answered as the
//   ResponseBody's result. No spin left, or too few gems, is a refusal with its message that changes
//   nothing.
constexpr std::string_view kGetSpinWheelDrops = "GetSpinWheelDrops";
constexpr std::string_view kSpinWheel = "SpinWheel";
constexpr std::string_view kSpinWheelItemsKey = "SpinWheelItems";
constexpr std::string_view kSpinDailyProgressKey = "SpinDailyProgress";
constexpr std::string_view kSpinTurnKey = "SpinWheel.Turn";
constexpr int kGemSpinPrice = 200;

constexpr std::string_view kNoSpinLeft = "Used your 1 time";
constexpr std::string_view kNotEnoughGemsToSpin = "Not enough gems";
constexpr std::string_view kNoPrizes = "The wheel has no prizes";

void RegisterSpinWheelFunctions(SandboxBackend& backend);

} // namespace sandbox
