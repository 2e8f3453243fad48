/*
 * Converts reward tables along two separate paths that keep no state between calls. The picture
 * path resolves each entry to a sprite and an amount text, and the pop-up queue is built from that
 * result, so whatever was dropped there is missing from the queue too. The sentence path reads the
 * raw table and needs neither sprites nor the item database, so a reward without a picture can
 * still get a sentence. Failures are logged and cost only the entry concerned, except that without
 * a game manager no pictures are returned.
 */
#include "missions/RewardsInterpreter.h"

#include "core/GameManager.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "heroes/PlayerInventory.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace game {

using engine::Log;

namespace {

// The picture and amount text of one entry, or none (logged) when it cannot be shown.
std::optional<std::pair<AssetsManager::Sprite, std::string>>
Resolve(const AssetsManager& assets, const std::string& code, const std::string& value) {
    // For an ordinary code the amount text is passed on unchecked; ToRewardModels is where it must
    // prove to be a number.
    if (code != RewardsInterpreter::kItemCode) {
        auto icon = assets.GetIcon(code);
        if (!icon) {
            Log::Error("The reward code \"{}\" has no icon; that reward is left out", code);
            return std::nullopt;
        }
        return std::pair{*icon, value};
    }
    // An item takes three steps, each of which can fail: the JSON gives the item id, the database
    // entry gives the picture's name, and the assets give the sprite. The record's itemCatalog
    // plays no part.
    auto granted = engine::ReadRecord<GrantedItemModel>(value);
    if (!granted) {
        Log::Error("The reward item {} does not read ({}); that reward is left out", value, granted.error());
        return std::nullopt;
    }
    auto item = PlayerInventory::GetItemDataBase(granted->itemId);
    if (!item) {
        Log::Error("The reward item \"{}\" is not in the item database; that reward is left out",
                   granted->itemId);
        return std::nullopt;
    }
    auto sprite = assets.GetGameSprite(item->itemSprite);
    if (!sprite) {
        Log::Error("The reward item \"{}\" has no picture \"{}\"; that reward is left out", granted->itemId,
                   item->itemSprite);
        return std::nullopt;
    }
    // The amount becomes text again, so both kinds of entry have the same form: an amount of 3
    // gives "3".
    return std::pair{*sprite, std::to_string(granted->amount)};
}

} // namespace

std::optional<std::int32_t> RewardsInterpreter::WholeNumber(const std::string& text) {
    return engine::ParseInt32(text);
}

RewardsInterpreter::Rewards RewardsInterpreter::GetRewards(const RewardTable& rewards) {
    Rewards result;
    // Checked before the game manager is looked up, so an empty table logs no error even when
    // there is no manager.
    if (rewards.empty())
        return result;
    const GameManager* manager = GameManager::Instance();
    if (!manager) {
        Log::Error("No game manager holds the sprites: {} rewards are not shown", rewards.size());
        return result;
    }
    for (const auto& [code, value] : rewards) {
        auto entry = Resolve(manager->assetsManager, code, value);
        if (!entry)
            continue;
        // The first entry with a picture wins and amounts are not added up: two items that share a
        // picture, with amounts 2 and 3, give one entry with "2". The linear search keeps the
        // table's order.
        const bool taken = std::any_of(result.begin(), result.end(),
                                       [&](const auto& shown) { return shown.first == entry->first; });
        if (taken) {
            Log::Error("The reward \"{}\" shares the picture \"{}\" with an earlier one; it is left out",
                       code, entry->first);
            continue;
        }
        result.push_back(std::move(*entry));
    }
    return result;
}

std::optional<std::string> RewardsInterpreter::TranslateReward(const std::string& code,
                                                               const std::string& value) {
    // The number only validates the text and picks the ending; the sentence prints the original
    // text. Zero and negative amounts take the same ending as 1.
    const auto amount = WholeNumber(value);
    if (!amount) {
        Log::Error("The reward \"{}\" has the amount \"{}\", not a whole number", code, value);
        return std::nullopt;
    }
    return fmt::format("You will be awarded {} of {} {}", value, code, *amount > 1 ? "s" : "");
}

std::vector<std::string> RewardsInterpreter::GetRewardsPhrases(const RewardTable& rewards) {
    std::vector<std::string> phrases;
    for (const auto& [code, value] : rewards)
        if (auto phrase = TranslateReward(code, value))
            phrases.push_back(std::move(*phrase));
    return phrases;
}

// The result is never null: an empty table, or one where nothing can be shown, gives an empty
// queue.
SharedRewardQueue RewardsInterpreter::ToRewardModels(const RewardTable& rewards) {
    auto queue = std::make_shared<RewardQueue>();
    for (const auto& [picture, amountText] : GetRewards(rewards)) {
        const auto amount = WholeNumber(amountText);
        if (!amount) {
            // The log names the picture because the reward code is no longer known after
            // GetRewards.
            Log::Error("The reward \"{}\" has the amount \"{}\", not a whole number; it is left out", picture,
                       amountText);
            continue;
        }
        queue->push_back(RewardModel{picture, picture, *amount, false});
    }
    return queue;
}

} // namespace game
