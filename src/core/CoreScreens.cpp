/*
 * Enters one scene and a series of templates into the screen registry under a shared area name.
 * Nothing is built here: the registry receives build functions to run on a root object.
 */
#include "core/CoreScreens.h"

#include "core/AccountInformation.h"
#include "core/EquipmentManager.h"
#include "core/HPParticleScript.h"
#include "core/HudTransition.h"
#include "core/Rotate.h"
#include "core/Screens.h"
#include "core/TouchCamera.h"
#include "core/TouchTest.h"
#include "core/UICustomAnimations.h"
#include "core/UIOverrideForAllInShader.h"
#include "core/VFXProjectileShoot.h"
#include "core/popUpWindow.h"
#include "engine/Object.h"

namespace game {

namespace {
constexpr std::string_view kArea = "core";

// Widget must offer a kTemplate name and a static Build that accepts the root. The lambda drops
// whatever Build returns, so widgets may return different types.
template <typename Widget> void RegisterWidget(ScreenRegistry& registry) {
    registry.RegisterTemplate(kArea, Widget::kTemplate, [](engine::Object& root) { Widget::Build(root); });
}
} // namespace

void RegisterCoreScreens(ScreenRegistry& registry) {
    registry.RegisterScene(kArea, AccountInformation::kPanelName, AccountInformation::BuildPanel);
    // Registered by hand because this Build also needs a title, here "Notice".
    registry.RegisterTemplate(kArea, "UI/popUpWindow",
                              [](engine::Object& root) { popUpWindow::Build(root, "Notice"); });
    RegisterWidget<UICustomAnimations>(registry);
    RegisterWidget<UIOverrideForAllInShader>(registry);
    RegisterWidget<TouchCamera>(registry);
    RegisterWidget<TouchTest>(registry);
    RegisterWidget<VFXProjectileShoot>(registry);
    RegisterWidget<Rotate>(registry);
    RegisterWidget<HPParticleScript>(registry);
    RegisterWidget<HudTransition>(registry);
    RegisterWidget<EquipmentManager>(registry);
}

} // namespace game
