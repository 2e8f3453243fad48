/*
 * Start draws the items from the inventory and asks the backend for the history; a change of focus
 * while signed in does the same once a fresh inventory arrives. The view's callback stores the
 * picked id in selectedId, and the routine begun in Start counts the hold in currentTime and
 * passes that id to MintItem when the hold is complete. Backend answers reach the controller
 * through a Handle tested on arrival, since the screen may be gone by then. MintItem raises the
 * loading display, so each way out of it and of its callbacks has to lower it again.
 */
#include "wallet/WalletController.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "heroes/PlayerInventory.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"

#include <utility>

namespace game {

using engine::Handle;
using engine::Log;

namespace {

// A counter that has taken its nine steps of 0.1 to 1.0 is there, whatever the float sums came to.
constexpr float kReachedSlack = 1e-4f;

// False without a backend as well as with one that is not signed in, so the caller needs no null
// check.
bool SignedIn() {
    const platform::backend::BackendClient* backend = platform::backend::CurrentBackend();
    return backend && backend->IsSignedIn();
}

// Does nothing without a PlayfabManager. It needs no controller, so a late callback can still
// lower the display after the screen is gone.
void Loading(bool active) {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->DisplayLoading(active);
}

} // namespace

void WalletController::Start() {
    StartRoutine(Hold());
    focusToken_ = engine::Engine::Current().application().focusChanged.Add(
        [self = Handle<WalletController>(this)](bool focused) {
            if (WalletController* controller = self.Get())
                controller->OnFocusChanged(focused);
        });
    FillData();
    // Drawn at once too, so the screen never opens empty until the app's focus changes.
    SetupView(false);
}

void WalletController::OnDestroy() {
    if (focusToken_)
        engine::Engine::Current().application().focusChanged.Remove(focusToken_);
    // An empty token tests false, so a second call would not try to remove the listener again.
    focusToken_ = {};
}

// The flag is not looked at: gaining and losing focus both refresh. The list is refilled inside
// the callback because FillData reads the inventory this call renews.
void WalletController::OnFocusChanged(bool) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab || !SignedIn())
        return;
    playfab->UpdatePlayerInventory(
        [self = Handle<WalletController>(this)](const platform::backend::GetUserInventoryResult&) {
            if (WalletController* controller = self.Get()) {
                controller->FillData();
                controller->SetupView(false);
            }
        });
}

void WalletController::FillData() {
    // Starts from empty because AddData only appends: with three mintable items, a second fill
    // would otherwise list six. The stored history is emptied too, until ReadTransactionHistory
    // gets its answer.
    walletData = WalletData{};
    if (const auto items = PlayerInventory::GetOwnedItems())
        for (const protocol::InventoryItem& item : *items)
            if (WalletData::Mintable(item))
                walletData.AddData(item);
    ReadTransactionHistory();
}

void WalletController::SetupView(bool activePanel) {
    const protocol::VIP vip = Profile::GetCurrentVip();
    // The callback only records the pick; nothing is minted until a hold completes. A player
    // without a linked wallet is drawn with an empty address. activePanel is true after a mint and
    // false on start and on a focus change.
    walletView.UpdateItemsView(
        [self = Handle<WalletController>(this)](const std::string& uniqueId) {
            if (WalletController* controller = self.Get())
                controller->selectedId = uniqueId;
        },
        walletData.GetItems(), Profile::WalletAddress().value_or(""), vip.level,
        Profile::GetTransferPotions(), vip.withdrawal, activePanel);
}

void WalletController::ReadTransactionHistory() {
    platform::backend::BackendClient* backend = platform::backend::CurrentBackend();
    if (!backend || !backend->IsSignedIn())
        return;
    backend->GetUserReadOnlyData(
        {kTransactionHistory},
        [self = Handle<WalletController>(this)](const platform::backend::UserData& data) {
            const std::string* value = platform::backend::FindValue(data, kTransactionHistory);
            // Without the key nothing is stored or redrawn.
            if (!value)
                return;
            auto histories = engine::JsonHelper::FromJson<protocol::TransactionHistory>(*value);
            if (!histories) {
                Log::Failure("The read-only \"{}\" is no list of mints ({}); the history stays as it was",
                             kTransactionHistory, histories.error());
                return;
            }
            // Tested only after the parsing, so a malformed value is logged even when the screen
            // has closed.
            WalletController* controller = self.Get();
            if (!controller)
                return;
            controller->walletData.UpdateTransactionHistories(std::move(histories).value());
            controller->walletView.UpdateHistoryView(controller->walletData.GetTransactionHistories());
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("The mint history did not load: {}", error.message);
            PlayfabManager::ShowPopup(kHistoryTimeout);
        });
}

void WalletController::OnHoldConfirmDown() {
    SoundManager::PlayEffect("Click");
    // Begins at one step instead of 0, because Hold wakes only for a value above 0; the press
    // itself thus counts as the first tenth.
    currentTime = kHoldStep;
}

void WalletController::OnHoldConfirmExit() {
    SoundManager::PlayEffect("Click");
    currentTime = -1;
    walletView.UpdateConfirmLoader(0, true);
}

engine::Routine WalletController::Hold() {
    while (true) {
        // Between holds the routine rests here, so one routine serves every press while the screen
        // lives.
        co_await engine::WaitUntil{[this] { return currentTime > 0; }};
        co_await engine::WaitForSecondsRealtime{kHoldStep};
        co_await engine::EndOfFrame{};
        // Let go during the step: the next step only waits for a press again.
        if (currentTime <= 0)
            continue;
        currentTime += kHoldStep;
        walletView.UpdateConfirmLoader(currentTime / totalTimeHolded, false);
        // With a total of 1.0 the press gives 0.1 and nine steps bring it to 1.0, with the loader
        // going 0.2, 0.3 and so on. The slack keeps a float sum just under the total from costing
        // a tenth step.
        if (currentTime + kReachedSlack >= totalTimeHolded) {
            // Reset before minting, so a finger still on the button does not start a second mint;
            // that takes a new press.
            currentTime = -1;
            walletView.UpdateConfirmLoader(0, true);
            MintItem(selectedId);
        }
    }
}

void WalletController::MintItem(const std::string& itemId) {
    SoundManager::PlayEffect("Buy");
    Loading(true);
    const std::optional<protocol::InventoryItem> item =
        itemId.empty() ? std::nullopt : PlayerInventory::GetItem(itemId);
    // The backend is asked for only when the id names an owned item, so this one null check covers
    // an empty id, an unknown item and a missing backend.
    platform::backend::BackendClient* backend = item ? PlayfabManager::Backend() : nullptr;
    if (!backend) {
        Loading(false);
        return;
    }
    const protocol::MintRequest mint{Profile::WalletAddress().value_or(""), item->itemId.value_or(""),
                                     item->cryptoId.value_or("")};
    platform::backend::ExecuteFunctionRequest request;
    request.FunctionName = kMintItem;
    request.FunctionParameter = PlayfabManager::Argument(mint);
    request.GeneratePlayStreamEvent = true;
    // The item is copied into the callback, since the local one is gone when the reply comes and
    // OnMinted still needs its name and icon.
    backend->ExecuteFunction(
        request,
        [self = Handle<WalletController>(this),
         minted = *item](const platform::backend::ExecuteFunctionResult& reply) {
            if (!reply.FunctionResult) {
                PlayfabManager::LogNoResult(kMintItem, reply.Error);
                Loading(false);
                PlayfabManager::ShowPopup(PlayfabManager::kSomethingWrong);
                return;
            }
            auto answer =
                engine::ReadRecord<protocol::MintResult>(PlayfabManager::ValueText(*reply.FunctionResult));
            if (!answer) {
                Log::Failure("{} answered what is no mint reply ({})", kMintItem, answer.error());
                Loading(false);
                PlayfabManager::ShowPopup(PlayfabManager::kSomethingWrong);
                return;
            }
            // A refusal ends here, before OnMinted, so neither the inventory nor the list is
            // refreshed.
            if (answer->error) {
                Loading(false);
                PlayfabManager::ShowPopup(answer->errorMessage);
                return;
            }
            if (WalletController* controller = self.Get())
                controller->OnMinted(minted, *answer);
            else
                Loading(false);
        },
        [](const platform::backend::BackendError& error) {
            Loading(false);
            Log::Error("{} did not get through: {}", kMintItem, error.message);
            PlayfabManager::ShowPopup(kMintTimeout);
        });
}

void WalletController::OnMinted(const protocol::InventoryItem& item, const protocol::MintResult& reply) {
    walletView.DisplayFeedbackPanel(GameManager::GameSprite(item.iconName.value_or("")),
                                    item.itemName.value_or(""),
                                    engine::Engine::Current().localization().Translate(reply.result));
    // The loading display stays up until the refresh succeeds or fails, and is lowered at once
    // when there is no manager to ask. The list is redrawn only on success.
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdatePlayerInventory(
            [self = Handle<WalletController>(this)](const platform::backend::GetUserInventoryResult&) {
                Loading(false);
                if (WalletController* controller = self.Get()) {
                    controller->FillData();
                    controller->SetupView(true);
                }
            },
            [] { Loading(false); }, true);
    else
        Loading(false);
    // Sent without waiting for the refresh above, so the mint is tracked even if that refresh
    // fails.
    if (auto* analytics = platform::analytics::CurrentAnalytics())
        analytics->TrackEvent(Settings::Current().walletMintEventToken,
                              {{"playerid", Profile::GetProfileData().playerId.value_or("")}});
}

} // namespace game
