/*
 * Holds the town's buildings as one fixed table that pairs each building's object name and label
 * with the function a tap runs and the lock that can shut it. Where opening a building takes more
 * than one call, or a service that may not exist, a small function here wraps that work so that
 * the table can store a plain function pointer. FindTownBuilding searches the same table, so the
 * row it returns belongs to the table and not to the caller.
 */
#include "world/TownBuildings.h"

#include "community/GuildPanel.h"
#include "community/WorldChatController.h"
#include "core/AccountInformation.h"
#include "core/LoadingManager.h"
#include "engine/Log.h"
#include "missions/DailyRewardsPanel.h"
#include "missions/QuestManager.h"
#include "shops/ExchangeManager.h"
#include "shops/SkinPanel.h"
#include "shops/TownShopController.h"
#include "world/BossPanel.h"
#include "world/MiniGameScene.h"
#include "world/MiningManager.h"
#include "world/TownBuildingController.h"
#include "world/TownBuildingLockManager.h"
#include "world/UnderworldManager.h"

#include <algorithm>

namespace game {

namespace {

using Lock = TownBuildingLockManager;

// The heroes' building is the barracks: opening it is also what the tutorials hear.
void OpenBarracks() {
    TownBuildingController::OnBarracksOpened();
    Lock::OpenHeroPanel();
}

void OpenGuildHall() {
    // Reported before the panel is looked up, so the call is made even when there is no GuildPanel
    // instance and the tap ends in the log.
    TownBuildingController::OnGuildOpened();
    if (GuildPanel* guild = GuildPanel::Instance())
        guild->OpenGuildPanel();
    else
        engine::Log::Error("The town has no guild entry to open the guild panel with");
}

void OpenUnderworld() {
    AccountInformation::OnUnderworldOpen();
    Lock::OpenPanel(UnderworldManager::kSceneName);
}

void OpenQuests() {
    Lock::OpenPanel(QuestManager::kSceneName);
}

void OpenPicturePuzzle() {
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->LoadScene(std::string(kMiniGameScene), true);
    else
        engine::Log::Error("No loading service to take the player to the picture puzzle");
}

void OpenChat() {
    if (WorldChatController* chat = WorldChatController::Instance())
        chat->OpenChatPanel();
    else
        engine::Log::Error("The town has no chat button to open the chat with");
}

} // namespace

const std::vector<TownBuildingRow>& TownBuildings() {
    // Built on the first call and then kept, so references and row pointers handed out earlier
    // stay valid. Lock fields left out of a row keep their header defaults: {} means unlockLevel
    // 0, which is always open, and the Underworld row ends up with LockSwitch::None and both hide
    // flags false. The single true in the Boss row sets hideTagWhenOpen only, while the Guild row
    // sets both flags.
    static const std::vector<TownBuildingRow> rows{
        {"Map", "Town/Map", &Lock::LoadMapScene, {}},
        {"Barracks", "Town/Heroes", &OpenBarracks, {}},
        {"Formation", "Town/Formation", &Lock::OpenFormation, {}},
        {"Skins", "Town/Skins", &Lock::OpenSkinPanel, {}},
        {"Armory", "Town/Armory", &Lock::OpenArmoryPanel, {}},
        {"Forge", "Town/Forge", &Lock::OpenForgePanel, {}},
        {"Crafting", "Town/ShardChests", &Lock::OpenCraftingPanel, {}},
        {"Arena", "Town/Arena", &Lock::OpenArenaPanel, {6, "ArenaTag", "ArenaLock", LockSwitch::Button}},
        {"Mine", "Town/Mine", &MiningManager::OpenMinePanel, {4, "MineTag", "MineLock", LockSwitch::Button}},
        {"TownShop",
         "Town/TownShop",
         &TownShopController::OpenShop,
         {5, "ArmoryTag", "ArmoryLock", LockSwitch::Button}},
        {"Boss",
         "Town/Boss",
         &BossPanel::OpenBossPanel,
         {7, "BossTag", "BossLock", LockSwitch::TagButton, true}},
        {"Guild", "Town/Guild", &OpenGuildHall, {9, "GuildTag", "GuildLock", LockSwitch::None, true, true}},
        {"Underworld", "Town/Underworld", &OpenUnderworld, {8, "UnderworldTag", "UnderworldLock"}},
        {"Quests", "Town/Quests", &OpenQuests, {}},
        {"Settings", "Town/Settings", &Lock::OpenSettingsPanel, {}},
        {"MiniGame", "Town/MiniGame", &OpenPicturePuzzle, {}},
        {"Chat", "Town/Chat", &OpenChat, {}},
        {"SkinShop", "Town/SkinShop", &SkinPanel::OpenFromTown, {}},
        {"DailyRewards", "Town/DailyRewards", &DailyRewardsPanel::Open, {}},
        {"Exchange", "Town/Exchange", &ExchangeManager::OpenExchangeShop, {}},
    };
    return rows;
}

const TownBuildingRow* FindTownBuilding(std::string_view name) {
    const auto& rows = TownBuildings();
    // Compares characters, not addresses, because name is a string_view. The match is exact and
    // case-sensitive: "Mine" finds its row, "mine" runs to the end and gives null.
    auto found =
        std::find_if(rows.begin(), rows.end(), [&](const TownBuildingRow& row) { return row.name == name; });
    return found == rows.end() ? nullptr : &*found;
}

} // namespace game
