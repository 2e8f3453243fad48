#pragma once

#include "engine/Clock.h"
#include "engine/DateText.h"
#include "engine/Json.h"
#include "protocol/DamageRecords.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The state of one arena chest slot; travels as its int value.
enum class ChestState : std::int32_t {
    Empty = 0,
    Idle = 1,
    Opening = 2,
};

// One slot of the read-only data "ArenaChests" ({"Items":[ArenaChest, ...]}, in slot order).
// remainTime: from when an Opening chest can be claimed, UTC, "M/d/yyyy h:mm:ss tt" in the invariant form.
struct ArenaChest {
    std::string chestId;
    ChestState chestState = ChestState::Empty;
    std::string remainTime;
    bool operator==(const ArenaChest&) const = default;
};
RECORD_JSON(ArenaChest, chestId, chestState, remainTime)

// A slot without a chest, its moment today's midnight (UTC): what a player without "ArenaChests" has.
inline ArenaChest EmptyArenaChest(engine::UtcTime now) {
    return ArenaChest{"", ChestState::Empty,
                      engine::ToInvariantText(std::chrono::floor<std::chrono::days>(now))};
}
inline constexpr std::size_t kArenaChestSlots = 4;

// The NFT items an arena chest kind can drop: the title data "ChestID1Live" to "ChestID3Live".
struct NftReward {
    std::string id;
};
RECORD_JSON(NftReward, id)
struct NftRewards {
    std::vector<NftReward> nft_rewards;
};
RECORD_JSON(NftRewards, nft_rewards)

// A currency code (or an event token's item id) with the amount given.
struct CurrencyMap {
    std::string id;
    std::int32_t giveValue = 0;
    bool operator==(const CurrencyMap&) const = default;
};
RECORD_JSON(CurrencyMap, id, giveValue)

// What one claimed arena chest granted; empty texts for none.
struct ArenaRewards {
    std::vector<CurrencyMap> currency_rewards;
    std::string grantedItem;
    std::string grantedNFTItem;
    CurrencyMap grantedEventToken;
    bool operator==(const ArenaRewards&) const = default;
};
RECORD_JSON(ArenaRewards, currency_rewards, grantedItem, grantedNFTItem, grantedEventToken)

// The result of "AquireChest".
struct GrantedRewards {
    ArenaRewards data;
};
RECORD_JSON(GrantedRewards, data)

// One past arena game of the read-only data "ArenaHistories" ({"Items":[...]}, oldest first). date in
// the invariant form, UTC; win: the record's owner won; trophiesChange: what the owner's trophies moved.
struct ArenaHistory {
    std::string date;
    bool win = false;
    std::int32_t trophiesChange = 0;
    DamageDoneData playerOneDamageDoneData;
    DamageDoneData playerTwoDamageDoneData;
};
RECORD_JSON(ArenaHistory, date, win, trophiesChange, playerOneDamageDoneData, playerTwoDamageDoneData)

// The keys of the read-only data above.
inline constexpr const char* kArenaChestsKey = "ArenaChests";
inline constexpr const char* kArenaHistoriesKey = "ArenaHistories";

} // namespace protocol
