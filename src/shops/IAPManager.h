#pragma once
namespace game {
class IAPManager {
public:
    static IAPManager* Instance() { return nullptr; }
    void RefreshIAPItems() {}
};
} // namespace game
