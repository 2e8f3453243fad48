#pragma once

#include "protocol/InventoryItem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace game {

// The forge's state: the candidates (the player's items that may be merged, in player item order) with
// whether each may be picked now and how many of its copies are not yet in a slot, and the four slots
// (0 the main item, 1 to 3 the fodder). Every lookup by index checks its list: an index from outside
// the lists is logged and refused, never read. Plain value, owned by MergeController.
class MergeData {
public:
    using Item = protocol::InventoryItem;
    static constexpr int kSlots = 4;
    static constexpr int kMainSlot = 0;
    // A main item at this prestige is fully enhanced.
    static constexpr std::int32_t kMaxPrestige = 6;
    static constexpr std::int32_t kCostStep = 100;

    // One filled slot: the copy it holds and the candidate it was taken from.
    struct Slot {
        Item item;
        int candidate = -1;
    };

    // A candidate with stack = its count; one without copies is not kept.
    void AddData(const Item& item, bool isMergable);
    void RemoveData(int id);
    // Empties the candidates and frees the four slots.
    void Reset();
    const Item* GetItemAt(int id) const;
    std::int32_t GetStacksAt(int id) const; // 0 for an index outside the list
    bool GetIsMergableAt(int id) const;     // false for an index outside the list
    int GetItemsCount() const { return static_cast<int>(inventoryItems.size()); }
    // Sets the candidate and its flag; isBlockChain has no use here.
    void UpdateItem(int id, const Item& item, bool isMergable, bool isBlockChain);
    void SetMergable(int id, bool isMergable);
    void RemoveStack(int id);
    void AddStack(int id);
    // The index of the candidate with this item's instance id (its flag becomes true), or -1.
    int ResetItem(const Item& item);

    const std::array<std::optional<Slot>, kSlots>& MergeItems() const { return mergeItems; }
    const std::vector<Item>& GetItems() const { return inventoryItems; }
    const std::vector<std::int32_t>& GetStacks() const { return stacks; }
    const std::optional<Slot>& SlotAt(int slot) const;
    // Puts a copy of candidate id into a free slot; false (logged) for a taken slot or a bad index.
    bool FillSlot(int slot, int id);
    void FreeSlot(int slot);
    void FreeSlots();
    int FreeSlotsCount() const;
    // The first free fodder slot (1 to 3), or -1.
    int FirstFreeFodderSlot() const;
    bool FodderSlotsFull() const;
    const Item* MainItem() const;

    // The gold a merge of a main item at this prestige costs: prestige x 100, and 100 at prestige 0 (the
    // backend charges the same). None (logged) past the highest prestige or below 0: there is no merge
    // from there. The analytics event of a merge reports (prestige + 1) x 100 all the same.
    static std::optional<std::int32_t> MergeCost(std::int32_t prestige);
    // base + increase x prestige at a prestige the forge reaches (0 to kMaxPrestige); none (logged) else.
    static std::optional<std::int32_t> StatAt(std::int32_t prestige, std::int32_t base,
                                              std::int32_t increase);

private:
    bool InRange(int id, const char* what) const;

    std::vector<Item> inventoryItems;
    std::vector<bool> isMergables;
    std::vector<std::int32_t> stacks;
    std::array<std::optional<Slot>, kSlots> mergeItems;
};

} // namespace game
