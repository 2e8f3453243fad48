#pragma once

namespace game {

class ScreenRegistry;

// The wallet's screens: the wallet panel, its item tile and its history row.
void RegisterWalletScreens(ScreenRegistry& registry);

} // namespace game
