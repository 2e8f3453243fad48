#include "shops/Screens.h"

#include "core/Screens.h"

namespace game {

// The town shop's stock, the package unlock and the product list are services without a screen yet.
void RegisterShopsScreens(ScreenRegistry&) {}

} // namespace game
