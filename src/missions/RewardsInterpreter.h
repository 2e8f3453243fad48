#pragma once

#include "core/AssetsManager.h"
#include "engine/Json.h"
#include "missions/RewardModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// The item of a reward table's "Item" entry, whose value is this record's JSON text.
struct GrantedItemModel {
    std::string itemId; // the item's id in the item database
    std::string itemCatalog;
    std::int32_t amount = 0;
};
RECORD_JSON(GrantedItemModel, itemId, itemCatalog, amount)

// Turns the reward table of a mission, quest or chapter (reward code → amount text, "Item" → a
// GrantedItemModel's JSON) into what the screens show: a picture with an amount text per reward, the
// reward pop-up's lines, or one English sentence per reward.
//
// A reward that cannot be shown (a code without an icon, an "Item" entry that does not read or names an
// item the item database lacks, a second code with a picture already used) is logged and left out; the
// others are still shown. Main thread; reads the game manager's sprites and the item database.
class RewardsInterpreter {
public:
    static constexpr const char* kItemCode = "Item";

    // Code and amount text, in the order the document held them; codes are unique.
    using RewardTable = std::vector<std::pair<std::string, std::string>>;
    // Picture and amount text, in table order, one entry per picture.
    using Rewards = std::vector<std::pair<AssetsManager::Sprite, std::string>>;

    static Rewards GetRewards(const RewardTable& rewards);
    // One TranslateReward sentence per entry, in table order; an entry it cannot phrase is left out.
    static std::vector<std::string> GetRewardsPhrases(const RewardTable& rewards);
    // "You will be awarded {value} of {code} " with "s" after it when the value is above 1; none (and an
    // error logged) when the value is not a whole number.
    static std::optional<std::string> TranslateReward(const std::string& code, const std::string& value);

    // The reward pop-up's lines of a table: the picture, the picture's own name as the name, the amount
    // text read as a whole number, no glow. A fresh queue the caller owns.
    static SharedRewardQueue ToRewardModels(const RewardTable& rewards);

    // The text as a 32-bit whole number (an optional sign, then digits only), or none.
    static std::optional<std::int32_t> WholeNumber(const std::string& text);
};

} // namespace game
