/*
 * Treats the level table as a ring with one shared pointer: browsing starts at the player's own
 * row, and each step returns a copy of the row it lands on.
 */
#include "missions/VIPData.h"

namespace game {

protocol::VIP VIPData::GetDefaultVip() {
    const std::int32_t level = currentVIP.level == 0 ? 1 : currentVIP.level;
    currentPointer = 0;
    for (std::size_t i = 0; i < vIPDatas.size(); ++i)
        if (vIPDatas[i].level == level) {
            currentPointer = i;
            break;
        }
    return GetCurrentVip();
}

protocol::VIP VIPData::GetCurrentVip() const {
    return currentPointer < vIPDatas.size() ? vIPDatas[currentPointer] : protocol::VIP{};
}

protocol::VIP VIPData::GetNextVipData() {
    if (!vIPDatas.empty())
        currentPointer = currentPointer + 1 >= vIPDatas.size() ? 0 : currentPointer + 1;
    return GetCurrentVip();
}

protocol::VIP VIPData::GetPreviousVipData() {
    // With three rows, a step back from 0 lands on 2.
    if (!vIPDatas.empty())
        currentPointer = currentPointer == 0 ? vIPDatas.size() - 1 : currentPointer - 1;
    return GetCurrentVip();
}

} // namespace game
