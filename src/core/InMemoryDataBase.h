#pragma once

#include "core/EventStageDrop.h"
#include "heroes/ItemDB.h"
#include "world/LevelDetails.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace game {

// The game world as the title data describes it, held for the rest of the run: the campaign stages, the
// underworld levels and their descriptions, the event stages with their loot, and the event shop's
// offers. At launch it also turns the item database into catalogue records and, once the profile picture
// and frame catalogues have been read, hands all three to the item model. Filled at login; lookups take
// 1-based level numbers and answer none outside the stored levels. Static state; main thread only.
class InMemoryDataBase {
public:
    static constexpr int kCatalogueAttempts = 5;
    static constexpr double kCatalogueRetrySeconds = 2.0; // game time between attempts

    // Reads the item database ({"WeaponsData":[...]}), starts the two catalogue reads, stores the event
    // drops and shop offers and runs OnDone at once, without waiting for the catalogues. A catalogue read
    // that fails is tried again a few times before the run goes on without an item database.
    static void FillItemDictionaryAtLaunch(const std::string& jsonString,
                                           std::vector<EventStageDrop> eventDrops,
                                           std::vector<ShopItemData> shopItems, std::function<void()> OnDone);

    static void CreateWorldMap(std::vector<LevelDetails> levels);
    static void CreateUnderworldMap(std::vector<LevelDetails> levels);
    static void CreateEventStages(std::vector<LevelDetails> levels);
    static void CreateUnderworldInformation(std::vector<UnderworldInformation> informations);

    static const std::vector<ShopItemData>& ShopItemDatas();
    static void ShopItemDatas(std::vector<ShopItemData> items);

    static std::optional<LevelDetails> GetMapLevelInfo(std::int32_t level);
    static std::optional<UnderworldInformation> GetUnderworldLevelInfo(std::int32_t level);
    static std::int32_t GetUnderworldLevelSize();
    static std::optional<LevelDetails> GetEventStageInfo(std::int32_t level);
    static std::optional<EventStageDrop> GetEventStageDropInfo(std::int32_t level);
    static std::int32_t GetEventLevelSize();

    // A copy of the item hub's slot template under parent showing the record's picture; none for an absent
    // record, an empty item id or a category that is None or names no category.
    static engine::Object* CreateItemUIObject(const std::optional<ItemDB>& item, engine::Object* parent);

    // The item database as last read (every entry present).
    static const std::vector<std::optional<ItemDB>>& ItemsDB();

private:
    static void ReadCatalogues(std::vector<std::optional<ItemDB>> items, int attempt);
};

} // namespace game
