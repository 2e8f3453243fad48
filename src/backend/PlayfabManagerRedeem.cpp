/*
 * Redeems a code through a cloud script and shows what it granted. RedeemCode checks access,
 * raises the loading overlay and sends the script; the reply handler then reports an error or
 * refreshes the inventory, notes the progress and opens the reward window. Both the reply and the
 * failure handler lower the overlay again.
 */
#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "platform/backend/BackendClient.h"
#include "protocol/CloudBodies.h"
#include "world/CampaignManager.h"

#include <memory>

namespace game {

using engine::Handle;
using engine::Json;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;

namespace {

// The picture of a granted item: its catalogue picture, else the icon of that name, else the game sprite
// of that name; empty when none of them exists.
AssetsManager::Sprite GrantedPicture(const std::string& itemId) {
    // Without a game manager there are no assets to search. The empty sprite still lets ShowReward
    // open with the item's name and amount.
    const GameManager* manager = GameManager::Instance();
    if (!manager)
        return {};
    const AssetsManager& assets = manager->assetsManager;
    if (auto item = PlayerInventory::GetItemDataBase(itemId))
        if (auto sprite = assets.GetGameSprite(item->itemSprite))
            return *sprite;
    if (auto icon = assets.GetIcon(itemId))
        return *icon;
    return assets.GetGameSprite(itemId).value_or(AssetsManager::Sprite{});
}

// RewardController takes a shared queue, so the single granted item is wrapped in a queue of one.
void ShowReward(const protocol::CodeResultMessage& granted) {
    auto queue = std::make_shared<RewardQueue>();
    queue->push_back(RewardModel{GrantedPicture(granted.itemId), granted.itemName, granted.amount, false});
    RewardController::Open(queue);
}

} // namespace

void PlayfabManager::RedeemCode(const std::string& redeemCode) {
    Handle<PlayfabManager> self(this);
    const auto hide = [self] {
        if (PlayfabManager* manager = self.Get())
            manager->DisplayLoading(false);
    };
    // A reply can fail at three levels: no result at all, a result that is not a ResultBody, or a
    // body that carries an error. Only the last has a message meant for the player; the first two
    // are logged and show the general text.
    const auto onReply = [self, hide](const ExecuteCloudScriptResult& reply) {
        if (!reply.FunctionResult) {
            LogNoResult("RedeemCode", reply.Error);
            ShowPopup(kErrorHappened);
            return hide();
        }
        auto body = engine::ReadRecord<protocol::ResultBody>(ValueText(*reply.FunctionResult));
        if (!body) {
            Log::Failure("RedeemCode answered {}, not a ResultBody ({})", ValueText(*reply.FunctionResult),
                         body.error());
            ShowPopup(kErrorHappened);
        } else if (body->error) {
            ShowPopup(body->errorMessage);
        } else if (PlayfabManager* manager = self.Get()) {
            // The granted item is not added locally: a new inventory read brings it in. The reward
            // window does not wait for that read, as it is filled from the reply's own message.
            manager->UpdatePlayerInventory({}, {}, true);
            CampaignManager::RaiseTaskEnded("Profile", "RedeemCode");
            manager->missionTracker.UpdateMission("Redeem", "1");
            ShowReward(body->message);
        }
        hide();
    };
    const auto onFailure = [hide](const BackendError& error) {
        Log::Error("{}", error.message);
        ShowPopup(kConnectionTimeOut);
        hide();
    };
    const Json param = Argument(protocol::CodeBody{redeemCode});
    // Not GuardedScript: the overlay goes up between the check and the script.
    IsValidAccess([self, param, onReply, onFailure] {
        PlayfabManager* manager = self.Get();
        auto* backend = Backend();
        // Both are tested before the overlay goes up, so this early return can't leave it on the
        // screen.
        if (!manager || !backend)
            return;
        manager->DisplayLoading(true);
        ExecuteCloudScriptRequest request;
        request.FunctionName = "RedeemCode";
        request.FunctionParameter = param;
        request.Revision = Config::defaultRevision;
        request.GeneratePlayStreamEvent = true;
        // From here on the two handlers are responsible for lowering the overlay, so any new exit
        // added to either has to call hide as well.
        backend->ExecuteCloudScript(request, onReply, onFailure);
    });
}

} // namespace game
