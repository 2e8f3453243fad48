#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

// Reward code to amount text, in the order the backend stored them. A code other than "Item" names a
// reward icon (a currency code such as "GD", or another icon); the text of "Item" is itself the JSON of
// the granted item {itemId, itemCatalog, amount}.
using RewardTable = std::vector<std::pair<std::string, std::string>>;

// What missions share with the campaign's chapters. A plain value: copying it copies nothing but data.
struct MissionBase {
    std::string name; // unique within one list: the key of add-or-update, look-ups and claims
    std::int32_t progress = 0;
    RewardTable reward;
    bool completed = false; // the reward has been claimed
    std::string iconName;
    std::string description;

    bool operator==(const MissionBase&) const = default;
};

} // namespace game
