#include "shops/Screens.h"

#include "core/Screens.h"
#include "shops/ShopManager.h"

namespace game {

// The town shop's stock, the package unlock and the product list are services without a screen yet;
// the legacy unit shop is a scene nothing leads to.
void RegisterShopsScreens(ScreenRegistry& registry) {
    registry.RegisterScene("shops", ShopManager::kSceneName, ShopManager::BuildScene);
}

} // namespace game
