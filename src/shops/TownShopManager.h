#pragma once
#include <functional>
#include <string>
namespace game {
class TownShopManager {
public:
    static TownShopManager* Instance() { return nullptr; }
    std::string EnjinShopActiveOrder;
    void GetTownShopDatafromTitle(std::function<void()>) {}
    void GetShopItemsFromStore(std::function<void()>) {}
    void GetRingShopItemsFromStore(std::function<void()>) {}
    void GetNecklaceShopItemsFromStore(std::function<void()>) {}
};
} // namespace game
