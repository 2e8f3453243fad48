#include "shops/Screens.h"

#include "core/Screens.h"
#include "shops/ShopManager.h"
#include "shops/TownShop.h"
#include "shops/TownShopController.h"

namespace game {

// The town shop is a panel of the town (built by its scene) with its price tag template; the legacy
// unit shop is a scene nothing leads to.
void RegisterShopsScreens(ScreenRegistry& registry) {
    registry.RegisterScene("shops", ShopManager::kSceneName, ShopManager::BuildScene);
    registry.RegisterTemplate("shops", TownShop::kPriceTagTemplate, &TownShopController::BuildPriceTag);
}

} // namespace game
