// Cost of rebuilding the player's items from the backend inventory against a catalogue of a few hundred
// kinds, at several inventory sizes, to see that it grows linearly with the number of instances.
#include "backend/LoginManager.h"
#include "heroes/PlayerInventory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::ItemDB;
using game::PlayerInventory;
using platform::backend::ItemInstance;

// Times the rebuild of the owned items that PlayerInventory keeps in static state. Catalogue and
// Inventory make the two inputs, and their ids must agree: an instance is named after a record's
// id or after its merge id. The setup puts the skill power rows and the records in place before
// the instances that refer to them, and the loop then repeats the rebuild and reads the result.
// The static state outlives a run, so each run sets it again.
constexpr int kRecords = 300;
const char* const kRarities[] = {"Common", "Rare", "Epic", "Legendary", "Mystic"};
const char* const kEffects[] = {"HealOnHit", "Resist", "RageState", "ManaGain"};

std::vector<std::optional<ItemDB>> Catalogue() {
    std::vector<std::optional<ItemDB>> records;
    for (int i = 0; i < kRecords; ++i) {
        ItemDB record;
        record.itemID = "Item" + std::to_string(i);
        record.MergeItemID = record.itemID + "Plus";
        record.weaponName = "Weapon " + std::to_string(i);
        record.skillDescription = record.itemID + "Desc";
        record.itemSprite = record.itemID + "Sprite";
        record.category = "Weapons";
        record.heroClass = "All";
        record.Rarity = kRarities[i % 5];
        record.attack = 10 + i;
        record.AtkIncreaseValue = 3;
        if (i % 2 == 0) {
            record.passiveEffect = std::make_shared<protocol::PassiveEffectData>();
            // Only even indexes get here, so i % 4 is 0 or 2 and the records carry HealOnHit or
            // RageState; the other two names only add rows to the power table.
            record.passiveEffect->name = kEffects[i % 4];
        }
        records.emplace_back(std::move(record));
    }
    return records;
}

std::vector<ItemInstance> Inventory(int size) {
    std::vector<ItemInstance> inventory;
    inventory.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        ItemInstance instance;
        // Kinds late in the catalogue too, and enhanced copies found by their merge id.
        const int kind = (i * 7) % kRecords;
        // Since 7 and 300 share no factor, the first 300 instances name 300 different kinds before
        // any repeats. For i = 3 the id is "Item21Plus", and the same instance gets a prestige of
        // 3 below.
        instance.ItemId = "Item" + std::to_string(kind) + (i % 3 == 0 ? "Plus" : "");
        instance.ItemInstanceId = "instance-" + std::to_string(i);
        instance.CatalogVersion = "Items";
        instance.DisplayName = "Shown " + std::to_string(i);
        if (i % 3 == 0)
            instance.CustomData = {{"ItemPrestige", std::to_string(i % 10)}};
        if (i % 5 == 0)
            instance.RemainingUses = 4;
        inventory.push_back(std::move(instance));
    }
    return inventory;
}

void BM_RebuildPlayerItems(benchmark::State& state) {
    auto& rows = game::LoginManager::skillPowerMaps();
    // The rows are shared by all runs, so without this each run would add four more to those
    // already there.
    rows.clear();
    for (const char* effect : kEffects)
        rows.push_back(
            {effect, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}, "Icon", "Desc"});
    PlayerInventory::UpdateItemsDB(Catalogue(), {}, {});
    const int size = static_cast<int>(state.range(0));
    PlayerInventory::UpdatePlayerPlayfabItems(Inventory(size));
    for (auto _ : state) {
        PlayerInventory::UpdatePlayerInventory();
        benchmark::DoNotOptimize(PlayerInventory::GetOwnedItems());
    }
    state.SetComplexityN(size);
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(BM_RebuildPlayerItems)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

} // namespace
