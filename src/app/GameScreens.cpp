/*
 * Fills one registry with the screens of the core and of the game's areas by passing it to each
 * area's own register function in turn; the registry stays the caller's, and a new area needs its
 * include and its call here.
 */
#include "app/GameScreens.h"

#include "backend/Screens.h"
#include "battle/Screens.h"
#include "community/Screens.h"
#include "core/CoreScreens.h"
#include "heroes/Screens.h"
#include "missions/Screens.h"
#include "net/Screens.h"
#include "shops/Screens.h"
#include "wallet/Screens.h"
#include "world/Screens.h"

namespace app {

void RegisterGameScreens(game::ScreenRegistry& registry) {
    game::RegisterCoreScreens(registry);
    game::RegisterBackendScreens(registry);
    game::RegisterNetScreens(registry);
    game::RegisterBattleScreens(registry);
    game::RegisterHeroesScreens(registry);
    game::RegisterWorldScreens(registry);
    game::RegisterMissionsScreens(registry);
    game::RegisterShopsScreens(registry);
    game::RegisterCommunityScreens(registry);
    game::RegisterWalletScreens(registry);
}

} // namespace app
