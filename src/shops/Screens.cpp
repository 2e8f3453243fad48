#include "shops/Screens.h"

#include "core/Screens.h"
#include "shops/ChestManager.h"
#include "shops/DealView.h"
#include "shops/ExchangeManager.h"
#include "shops/PackageView.h"
#include "shops/PackagesController.h"
#include "shops/ShopManager.h"
#include "shops/SkinController.h"
#include "shops/TownShop.h"
#include "shops/TownShopController.h"

namespace game {

// The town shop is a panel of the town (built by its scene) with its price tag template, and so is the
// hot deals' panel, each package with its card; the skin shop is a panel over the town; the legacy
// unit shop is a scene nothing leads to. The exchange is a panel over the town with its two cards.
void RegisterShopsScreens(ScreenRegistry& registry) {
    registry.RegisterScene("shops", ShopManager::kSceneName, ShopManager::BuildScene);
    registry.RegisterTemplate("shops", TownShop::kPriceTagTemplate, &TownShopController::BuildPriceTag);
    registry.RegisterScene("shops", SkinController::kSceneName, SkinController::BuildScene);
    registry.RegisterTemplate("shops", SkinController::kTileTemplate, SkinController::BuildTile);
    for (const std::string& name : PackagesController::PackageNames())
        registry.RegisterTemplate("shops", PackagesController::kTemplateFolder + name,
                                  PackagesController::BuildCard);
    registry.RegisterScene("shops", ExchangeManager::kSceneName, ExchangeManager::BuildScene);
    registry.RegisterTemplate("shops", ExchangeManager::kDealTemplate, &DealView::Build);
    registry.RegisterTemplate("shops", ExchangeManager::kPackageTemplate, &PackageView::Build);
    // The king chest stands in the town; its scene holds the chest alone.
    registry.RegisterScene("shops", ChestManager::kSceneName, ChestManager::BuildScene);
}

} // namespace game
