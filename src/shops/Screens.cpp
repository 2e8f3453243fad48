#include "shops/Screens.h"

#include "core/Screens.h"
#include "shops/PackagesController.h"
#include "shops/ShopManager.h"
#include "shops/SkinController.h"

namespace game {

// The town shop's stock and the product list are services without a screen yet; the legacy unit shop is a
// scene nothing leads to. The hot deals' panel is part of the town; each package has its card.
void RegisterShopsScreens(ScreenRegistry& registry) {
    registry.RegisterScene("shops", ShopManager::kSceneName, ShopManager::BuildScene);
    registry.RegisterScene("shops", SkinController::kSceneName, SkinController::BuildScene);
    registry.RegisterTemplate("shops", SkinController::kTileTemplate, SkinController::BuildTile);
    for (const std::string& name : PackagesController::PackageNames())
        registry.RegisterTemplate("shops", PackagesController::kTemplateFolder + name,
                                  PackagesController::BuildCard);
}

} // namespace game
