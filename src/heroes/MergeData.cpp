/*
 * Keeps three parallel lists, in which one index stands for one candidate's item, pick flag and
 * remaining copies, and four optional slots that hold their own copy of an item with the index it
 * came from. Slots and copy counts are changed by separate calls: filling a slot goes together
 * with RemoveStack, and freeing one with AddStack, or the counts drift from what the slots hold.
 * Cost and statistics are static calculations that depend on their arguments and not on this
 * state.
 */
#include "heroes/MergeData.h"

#include "engine/Log.h"
#include "heroes/PlayerInventory.h"

namespace game {

namespace {
// SlotAt returns a reference, so its answer to a bad index must be an empty slot that outlives the
// call.
const std::optional<MergeData::Slot> kNoSlot;
} // namespace

// Checks against the item list alone, which is enough because the three lists grow and shrink
// together. With 3 candidates, 0 to 2 pass, while -1 and 3 are logged with the refused operation.
bool MergeData::InRange(int id, const char* what) const {
    if (id >= 0 && id < GetItemsCount())
        return true;
    engine::Log::Failure("The forge has no candidate {} ({} of {}); {} refused", id, id, GetItemsCount(),
                         what);
    return false;
}

void MergeData::AddData(const Item& item, bool isMergable) {
    inventoryItems.push_back(item);
    isMergables.push_back(isMergable);
    stacks.push_back(item.count);
    // Appending and then removing leaves the lists as they were, and the next candidate takes the
    // index. Counts of 2, 0 and 5 give candidates 0 and 1 with 2 and 5 copies.
    if (stacks.back() <= 0)
        RemoveData(GetItemsCount() - 1);
}

void MergeData::RemoveData(int id) {
    if (!InRange(id, "removal"))
        return;
    // Candidates behind id move down by one in all three lists. Indexes already stored in slots
    // are not adjusted, so remove candidates before filling slots.
    inventoryItems.erase(inventoryItems.begin() + id);
    isMergables.erase(isMergables.begin() + id);
    stacks.erase(stacks.begin() + id);
}

void MergeData::Reset() {
    inventoryItems.clear();
    isMergables.clear();
    stacks.clear();
    // The slots go too, because their candidate indexes refer to the lists just emptied.
    FreeSlots();
}

const MergeData::Item* MergeData::GetItemAt(int id) const {
    return InRange(id, "lookup") ? &inventoryItems[static_cast<std::size_t>(id)] : nullptr;
}

std::int32_t MergeData::GetStacksAt(int id) const {
    return InRange(id, "stack lookup") ? stacks[static_cast<std::size_t>(id)] : 0;
}

bool MergeData::GetIsMergableAt(int id) const {
    return InRange(id, "flag lookup") && isMergables[static_cast<std::size_t>(id)];
}

// Leaves the remaining copies as they are, even when the new item has another count.
void MergeData::UpdateItem(int id, const Item& item, bool isMergable, bool /*isBlockChain*/) {
    if (!InRange(id, "update"))
        return;
    inventoryItems[static_cast<std::size_t>(id)] = item;
    isMergables[static_cast<std::size_t>(id)] = isMergable;
}

void MergeData::SetMergable(int id, bool isMergable) {
    if (InRange(id, "flag change"))
        isMergables[static_cast<std::size_t>(id)] = isMergable;
}

// There is no lower limit here, so check GetStacksAt for a remaining copy first.
void MergeData::RemoveStack(int id) {
    if (InRange(id, "stack change"))
        --stacks[static_cast<std::size_t>(id)];
}

void MergeData::AddStack(int id) {
    if (InRange(id, "stack change"))
        ++stacks[static_cast<std::size_t>(id)];
}

// The first match wins. Its copy count is untouched, and a miss is not logged.
int MergeData::ResetItem(const Item& item) {
    for (int id = 0; id < GetItemsCount(); ++id)
        if (inventoryItems[static_cast<std::size_t>(id)].uniqueId == item.uniqueId) {
            isMergables[static_cast<std::size_t>(id)] = true;
            return id;
        }
    return -1;
}

const std::optional<MergeData::Slot>& MergeData::SlotAt(int slot) const {
    if (slot < 0 || slot >= kSlots) {
        engine::Log::Failure("The forge has no slot {}", slot);
        return kNoSlot;
    }
    return mergeItems[static_cast<std::size_t>(slot)];
}

bool MergeData::FillSlot(int slot, int id) {
    // The range is tested before the slot is read. A taken slot is refused so that the item in it
    // is not overwritten without its copy being given back.
    if (slot < 0 || slot >= kSlots || mergeItems[static_cast<std::size_t>(slot)]) {
        engine::Log::Failure("The forge's slot {} cannot take an item", slot);
        return false;
    }
    const Item* item = GetItemAt(id);
    if (!item)
        return false;
    // The slot holds a copy, so a later UpdateItem on the candidate does not change what was
    // picked.
    mergeItems[static_cast<std::size_t>(slot)] = Slot{*item, id};
    return true;
}

void MergeData::FreeSlot(int slot) {
    if (slot >= 0 && slot < kSlots)
        mergeItems[static_cast<std::size_t>(slot)].reset();
}

void MergeData::FreeSlots() {
    for (auto& slot : mergeItems)
        slot.reset();
}

int MergeData::FreeSlotsCount() const {
    int free = 0;
    for (const auto& slot : mergeItems)
        free += slot ? 0 : 1;
    return free;
}

// Starts at 1 to pass over the main slot. With 1 and 3 taken the answer is 2, so a gap is filled
// before anything else.
int MergeData::FirstFreeFodderSlot() const {
    for (int slot = 1; slot < kSlots; ++slot)
        if (!mergeItems[static_cast<std::size_t>(slot)])
            return slot;
    return -1;
}

bool MergeData::FodderSlotsFull() const {
    return FirstFreeFodderSlot() < 0;
}

const MergeData::Item* MergeData::MainItem() const {
    const auto& main = mergeItems[kMainSlot];
    return main ? &main->item : nullptr;
}

std::optional<std::int32_t> MergeData::MergeCost(std::int32_t prestige) {
    if (prestige < 0 || prestige >= kMaxPrestige) {
        engine::Log::Failure("No merge from prestige {}: the forge merges prestige 0 to {}", prestige,
                             kMaxPrestige - 1);
        return std::nullopt;
    }
    // The plain product would make a merge from prestige 0 free. As it is, prestige 0 and 1 both
    // cost 100, and the last merge, from 5, costs 500.
    return prestige == 0 ? kCostStep : prestige * kCostStep;
}

std::optional<std::int32_t> MergeData::StatAt(std::int32_t prestige, std::int32_t base,
                                              std::int32_t increase) {
    // The highest prestige is allowed here, unlike in MergeCost: a merge from 5 gives an item at
    // 6, whose statistics must still be computed.
    if (prestige < 0 || prestige > kMaxPrestige) {
        engine::Log::Failure("No item statistics at prestige {}: prestige runs from 0 to {}", prestige,
                             kMaxPrestige);
        return std::nullopt;
    }
    return PlayerInventory::CalculateItemAttackValue(prestige, base, increase);
}

} // namespace game
