/*
 * Refreshes the player's inventory, currencies and stored data from the backend. Both public
 * refreshes go through ReadInventory, which handles the overlay, the access check and the
 * failures. UpdatePlayerCurrency stops after the currencies, while UpdatePlayerInventory also
 * applies the items and then makes a second read for the player data. Its success action and the
 * system listeners run only after that second read, when both halves are in place.
 */
#include "backend/LoginManager.h"
#include "backend/PlayerDataKeys.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "backend/UpdatePlayerName.h"
#include "community/ArenaController.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "heroes/InventoryHUB.h"
#include "heroes/PlayerInventory.h"
#include "missions/DailyMissionMaster.h"
#include "platform/backend/BackendClient.h"
#include "protocol/ProfileData.h"
#include "world/Data.h"
#include "world/PuzzleMaster.h"

#include <algorithm>
#include <memory>

namespace game {

using engine::Handle;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::GetUserInventoryResult;
using platform::backend::ItemInstance;
using platform::backend::UserData;

using player_data::Contains;
using player_data::ReadBool;
using player_data::SetLoginMessage;

namespace {

constexpr const char* kCouldNotLoad = "Could not load the data due to {}";

// The item-driven hooks of a fresh inventory: a rename item opens the name entry (once, for the first
// such item) and a chest-cooldown item shortens the arena chests' wait while the arena is open.
void ApplyItemHooks(const GetUserInventoryResult& inventory) {
    const auto& items = inventory.Inventory;
    const auto rename = std::find_if(items.begin(), items.end(),
                                     [](const ItemInstance& item) { return item.ItemId == "AccountRename"; });
    // The instance id is passed along with the request because it names this one item, whereas
    // ItemId is the same for all rename items.
    if (rename != items.end()) {
        if (auto* nameEntry = UpdatePlayerName::instance())
            nameEntry->DisplayNameCanvas({}, true, rename->ItemInstanceId);
        else
            Log::Warning("The inventory holds a rename item but there is no name entry to open");
    }
    // Asks only whether such an item exists, so three cooldown items shorten the wait once, not
    // three times.
    const bool cooldown = std::any_of(items.begin(), items.end(), [](const ItemInstance& item) {
        return Contains(item.ItemId, "ChestCooldown");
    });
    if (cooldown) {
        if (auto* arena = ArenaController::Instance())
            arena->DecreaseChestCooldown();
    }
}

// Exactly one of the two routes is taken. The hub receives the whole inventory result, the item
// model only its list of items.
void HandToItemHub(const GetUserInventoryResult& inventory) {
    if (auto* hub = InventoryHUB::Instance()) {
        hub->SetLocalData(inventory);
        return;
    }
    // Without a hub in the scene the items still reach the item model, so nothing granted goes unshown.
    PlayerInventory::UpdatePlayerPlayfabItems(inventory.Inventory);
}

} // namespace

// The caller has to keep the token, since RemoveOnSystemUpdate finds the listener by it.
engine::EventToken PlayfabManager::AddOnSystemUpdate(InventoryCallback listener) {
    return onSystemUpdate.Add(std::move(listener));
}

void PlayfabManager::RemoveOnSystemUpdate(engine::EventToken token) {
    onSystemUpdate.Remove(token);
}

void PlayfabManager::UpdateSystem(const GetUserInventoryResult& inventory) {
    onSystemUpdate.Raise(inventory);
}

// Both refreshes: the overlay when asked, the access check, then one inventory read. A refused check has
// shown its pop-up; the overlay comes down so the pop-up can be answered, and the failure action runs so
// that a caller waiting on the refresh (the login's load, a locked screen) is not left waiting.
void PlayfabManager::ReadInventory(bool showLoading, InventoryCallback onInventory,
                                   FailureCallback FailedAction) {
    // Shown before the check so that the wait for the check is covered too. Lowering it after a
    // good read is left to onInventory; this method lowers it only on failure or refusal.
    if (showLoading)
        DisplayLoading(true);
    Handle<PlayfabManager> self(this);
    IsValidAccess(
        [self, onInventory, FailedAction] {
            auto* backend = Backend();
            if (!backend || !self)
                return;
            backend->GetUserInventory(
                [self, onInventory](const GetUserInventoryResult& inventory) {
                    // A result that arrives after the manager is gone is dropped without running
                    // the callback.
                    if (self)
                        onInventory(inventory);
                },
                [self, FailedAction](const BackendError& error) {
                    // Runs before the overlay comes down and the pop-up opens, and whether or not
                    // the manager still exists, because the waiting caller may be another object.
                    if (FailedAction)
                        FailedAction();
                    if (auto* manager = self.Get()) {
                        manager->DisplayLoading(false);
                        ShowPopup(kConnectionTimeOut);
                    }
                    Log::Error(kCouldNotLoad, error.message);
                });
        },
        [self, FailedAction] {
            if (auto* manager = self.Get())
                manager->DisplayLoading(false);
            if (FailedAction)
                FailedAction();
        });
}

// Makes two reads in sequence, the inventory and then the player data. FailedAction is given to
// both steps, so it runs whichever of them fails; SuccessAction needs both to succeed.
void PlayfabManager::UpdatePlayerInventory(InventoryCallback SuccessAction, FailureCallback FailedAction,
                                           bool showLoading) {
    SetLoginMessage("Loading please wait...");
    Handle<PlayfabManager> self(this);
    ReadInventory(
        showLoading,
        [self, SuccessAction, FailedAction](const GetUserInventoryResult& result) {
            // The currencies and items apply at once; a failure of the data read below leaves them applied.
            auto inventory = std::make_shared<const GetUserInventoryResult>(result);
            ApplyItemHooks(*inventory);
            Profile::UpdateProfileCurreny(*inventory);
            HandToItemHub(*inventory);
            auto* backend = Backend();
            auto* manager = self.Get();
            if (!backend || !manager)
                return;
            backend->GetUserData(
                manager->requestData, std::nullopt,
                [self, SuccessAction, inventory](const UserData& data) {
                    // Applied before SuccessAction and the listeners, so they find the new player
                    // data as well as the new items.
                    GetDataForExistingPlayer(data);
                    if (SuccessAction)
                        SuccessAction(*inventory);
                    // The manager is looked up again after each outside call, since SuccessAction
                    // or a listener may have brought about its end.
                    if (auto* manager = self.Get())
                        manager->UpdateSystem(*inventory);
                    if (auto* login = LoginManager::Instance())
                        login->CloseReportBug();
                    if (auto* manager = self.Get())
                        manager->DisplayLoading(false);
                },
                [self, FailedAction](const BackendError& error) {
                    // Unlike a failed inventory read, this shows no pop-up: the overlay comes down
                    // and the error goes to the log.
                    if (FailedAction)
                        FailedAction();
                    if (auto* manager = self.Get())
                        manager->DisplayLoading(false);
                    Log::Error(kCouldNotLoad, error.message);
                });
        },
        FailedAction);
}

// The lighter refresh: it applies the currencies and leaves out the item hooks, the item hub, the
// player data and the system listeners. SuccessAction therefore runs after a single read, while
// the overlay is still up.
void PlayfabManager::UpdatePlayerCurrency(InventoryCallback SuccessAction, FailureCallback FailedAction,
                                          bool showLoading) {
    Handle<PlayfabManager> self(this);
    ReadInventory(
        showLoading,
        [self, SuccessAction](const GetUserInventoryResult& inventory) {
            Profile::UpdateProfileCurreny(inventory);
            if (SuccessAction)
                SuccessAction(inventory);
            if (auto* manager = self.Get())
                manager->DisplayLoading(false);
        },
        FailedAction);
}

// Each row applies when the key contains its text, so one key can meet several rows. A value that
// cannot be read is logged and skipped; the other keys still apply.
void PlayfabManager::GetDataForExistingPlayer(const UserData& data) {
    // The rows are separate tests, not an else chain. A key such as "MissionXP" would go to the
    // experience row and then to the mission row.
    for (const auto& [key, record] : data) {
        const std::string& value = record.Value;
        if (Contains(key, "XP"))
            player_data::ApplyExperience(key, value);
        if (Contains(key, "LevelProgress"))
            player_data::ApplyLevelProgress(value);
        if (Contains(key, "ActiveQ"))
            SetLoginMessage(" Getting quests data from server...");
        if (Contains(key, "Mission"))
            player_data::ApplyMission(key, value);
        // Called for every key without a test here, so ApplyAdvertFlags has to pick out its own
        // keys.
        player_data::ApplyAdvertFlags(key, value);
        if (Contains(key, "MapRewardProgress"))
            player_data::ApplyMapReward(value);
        // Any key containing "Profile" triggers this row, but the record is read from kProfileKey,
        // not from the key at hand. The text "null" stands for no profile, so it is skipped
        // without an error in either place.
        if (Contains(key, "Profile") && value != "null") {
            const std::string* stored = platform::backend::FindValue(data, Profile::kProfileKey);
            if (stored && *stored != "null") {
                auto profile = engine::ReadRecord<protocol::ProfileData>(*stored);
                if (profile)
                    Profile::Setup(profile.value(), false);
                else
                    Log::Error("Player data \"Profile\" is not a profile record ({}); profile kept",
                               profile.error());
            }
        }
        // The value is read before the puzzle master is looked for, so a bad value is logged even
        // when no puzzle is present. A good value without a puzzle master is not kept.
        if (Contains(key, "PuzzleUnlock")) {
            const auto unlocked = ReadBool(value);
            if (!unlocked)
                Log::Error("Player data \"{}\" is \"{}\", not True or False; puzzle state kept", key, value);
            else if (auto* puzzle = PuzzleMaster::instance())
                puzzle->levelUnlocked = *unlocked;
        }
        // Follows the same pattern with a whole number: "3" sets puzzleProcess to 3, while a text
        // that is no number leaves it unchanged.
        if (Contains(key, "PuzzleProcess")) {
            const auto process = engine::ParseInt32(value);
            if (!process)
                Log::Error("Player data \"{}\" is \"{}\", not a whole number; puzzle state kept", key, value);
            else if (auto* puzzle = PuzzleMaster::instance())
                puzzle->puzzleProcess = *process;
        }
    }
}

} // namespace game
