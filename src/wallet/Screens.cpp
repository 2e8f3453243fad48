/*
 * Registers the wallet's build functions under one area name: the wallet panel as a scene, and the
 * item tile and history row as templates that are built onto a root object handed to them.
 */
#include "wallet/Screens.h"

#include "core/Screens.h"
#include "engine/Object.h"
#include "wallet/WalletController.h"
#include "wallet/WalletHistoryView.h"
#include "wallet/WalletItemView.h"

namespace game {

void RegisterWalletScreens(ScreenRegistry& registry) {
    constexpr std::string_view kArea = "wallet";
    registry.RegisterScene(kArea, WalletController::kSceneName, WalletController::BuildPanel);
    registry.RegisterTemplate(kArea, WalletItemView::kTemplate,
                              [](engine::Object& root) { WalletItemView::Build(root); });
    registry.RegisterTemplate(kArea, WalletHistoryView::kTemplate,
                              [](engine::Object& root) { WalletHistoryView::Build(root); });
}

} // namespace game
