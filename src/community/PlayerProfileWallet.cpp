// The wallet group of a profile display: the link check, the panel states, the wallet's items and
// pictures, and unlinking.
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "community/PlayerProfileUI.h"
#include "community/WalletItem.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/VIPController.h"
#include "platform/backend/BackendClient.h"
#include "wallet/WalletBridge.h"

namespace game {

using engine::Handle;
using engine::Log;

namespace {

constexpr const char* kGetWalletItems = "GetWalletItems";
constexpr const char* kGetAllWalletNFTs = "GetAllWalletNFTs";
constexpr const char* kUnlinkWallet = "UnlinktWalletCustomeUrl";

bool SignedIn() {
    const platform::backend::BackendClient* backend = platform::backend::CurrentBackend();
    return backend && backend->IsSignedIn();
}

// The wallet widgets are optional, so an empty handle is passed over and the state methods below
// can name them without checking first.
void Enable(const Handle<engine::Button>& button, bool interactable) {
    if (engine::Button* live = button.Get())
        live->interactable = interactable;
}

void ShowObject(const Handle<engine::Image>& image, bool active) {
    if (engine::Image* live = image.Get())
        live->gameObject().SetActive(active);
}

} // namespace

// A display without a connectPanel has no wallet group, so it neither listens to the bridge nor
// asks the backend about a link.
void PlayerProfileUI::Start() {
    if (!connectPanel)
        return;
    // The listener captures a Handle instead of this, so a call that finds the display gone does
    // nothing. The token is kept for OnDestroy to remove the listener.
    if (WalletBridge* bridge = WalletBridge::Instance())
        connectToken_ = bridge->AddListenOnConnect([self = Handle<PlayerProfileUI>(this)] {
            if (PlayerProfileUI* display = self.Get())
                display->DisplaySignIn();
        });
    CheckForWallet();
}

// A display that never registered has no token to give back. The bridge is looked up afresh, as it
// may have gone first.
void PlayerProfileUI::OnDestroy() {
    if (connectToken_)
        if (WalletBridge* bridge = WalletBridge::Instance())
            bridge->RemoveListenOnConnect(*connectToken_);
    connectToken_.reset();
}

void PlayerProfileUI::SetAccountText(const std::string& text) {
    if (accountText)
        engine::Write(accountText, text);
}

// Second step of linking, run when the bridge reports a connection: the pairing code and deep link
// offered by ShowUnlinked give way to the sign button.
void PlayerProfileUI::DisplaySignIn() {
    Enable(signConnectButton, true);
    Enable(deeplinkButton, false);
    ShowObject(qrCodeImage, false);
}

// First step of linking: pairing by QR code or deep link is offered, while signConnectButton stays
// off until DisplaySignIn turns it on.
void PlayerProfileUI::ShowUnlinked() {
    engine::Show(connectPanel, false);
    engine::Show(notConnectPanel, true);
    Enable(signConnectButton, false);
    Enable(signFaceButton, false);
    Enable(deeplinkButton, true);
    ShowObject(qrCodeImage, true);
}

void PlayerProfileUI::ShowLinked() {
    engine::Show(connectPanel, true);
    Enable(signConnectButton, false);
    Enable(signFaceButton, false);
    Enable(deeplinkButton, false);
    ShowObject(qrCodeImage, false);
    engine::Show(notConnectPanel, false);
}

// Runs a chain of requests, the next one started from the answer before it: the pass, then the
// link and its address, then, for a linked wallet only, its items and pictures. Answers may arrive
// after the display is destroyed, so shared state is written regardless and widgets are touched
// only through self.
void PlayerProfileUI::CheckForWallet() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab || !SignedIn()) {
        // Nobody to ask for: the panel shows what this run last knew.
        CheckForWalletLocal();
        return;
    }
    const Handle<PlayerProfileUI> self(this);
    playfab->CreateWalletPass([self](const std::string& pass) {
        personalPass() = pass;
        PlayfabManager* manager = PlayfabManager::Instance();
        if (!manager)
            return;
        manager->GetWalletCustomeUrl([self](bool linked, const std::string& address) {
            // Stored before the display's own handling, so that a later CheckForWalletLocal can
            // use the answer even if this display has closed.
            walletLinked() = linked;
            PlayerProfileUI* display = self.Get();
            if (!linked) {
                if (display)
                    display->ShowUnlinked();
                return;
            }
            Profile::SetWalletAddress(address);
            if (display) {
                display->SetAccountText(kWalletPrefix + address);
                display->ShowLinked();
            }
            // The flag turns true only once LoadWalletItems has seen the inventory refresh
            // answered; from then on checks skip the items, while the pictures are fetched on
            // every linked check.
            if (!loadedItems())
                LoadWalletItems(true);
            LoadWalletImages();
        });
    });
}

void PlayerProfileUI::CheckForWalletLocal() {
    if (walletLinked())
        ShowLinked();
    else
        ShowUnlinked();
    engine::Show(withdrawlScreen, false);
    engine::Show(profileSection, true);
}

// The linked argument is not sent to the script; it becomes the value of loadedItems at the end.
// CheckForWallet passes true to prevent a second load, and OnUnlinked passes false so that the
// next linked check loads the items again.
void PlayerProfileUI::LoadWalletItems(bool linked) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab)
        return;
    // Without a result the wallet's service has not answered yet: asked again, a few times.
    playfab->ExecuteCloudScriptQueue(
        kGetWalletItems, std::nullopt,
        [linked](const engine::Json& result) {
            const std::string text = PlayfabManager::ValueText(result);
            auto items = engine::JsonHelper::FromJson<WalletItem>(text);
            if (!items) {
                Log::Failure("{} answered {}, not a list of wallet items ({}); the inventory stays as it was",
                             kGetWalletItems, text, items.error());
                return;
            }
            // The items are handed over before the inventory refresh is requested, and loadedItems
            // changes only when that refresh answers. After a failed parse the flag keeps its
            // value, so if it was false the next linked check tries again.
            PlayerInventory::UpdatePlayerWalletItems(std::move(items).value());
            if (PlayfabManager* manager = PlayfabManager::Instance())
                manager->UpdatePlayerInventory(
                    [linked](const platform::backend::GetUserInventoryResult&) { loadedItems() = linked; },
                    {}, true);
        },
        {}, true, kWalletItemsRetries);
}

void PlayerProfileUI::LoadWalletImages() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab)
        return;
    // Serves as both failure callbacks, so either kind of failed request shows the same pop-up; an
    // answer that cannot be parsed is only logged.
    const auto failed = [] { PlayfabManager::ShowPopup(kWalletImagesFailed); };
    playfab->ExecuteCloudScript(
        kGetAllWalletNFTs, std::nullopt,
        [](const engine::Json& result) {
            const std::string text = PlayfabManager::ValueText(result);
            auto pictures = engine::JsonHelper::FromJson<protocol::Icon>(text);
            if (!pictures) {
                Log::Failure(
                    "{} answered {}, not a list of pictures ({}); the wallet's pictures stay as they were",
                    kGetAllWalletNFTs, text, pictures.error());
                return;
            }
            if (GameManager* manager = GameManager::Instance())
                manager->SetWalletImages(std::move(pictures).value());
        },
        failed, failed);
}

void PlayerProfileUI::Disconnect() {
    SoundManager::PlayEffect("Click");
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab)
        return;
    // The answer can come after the display is destroyed; the handle then yields null and
    // OnUnlinked does not run.
    const Handle<PlayerProfileUI> self(this);
    const auto unlinked = [self] {
        if (PlayerProfileUI* display = self.Get())
            display->OnUnlinked();
    };
    // Any answer counts as done; a transport failure shows the request layer's pop-up and changes nothing.
    playfab->ExecuteCloudScript(
        kUnlinkWallet, std::nullopt, [unlinked](const engine::Json&) { unlinked(); }, {}, unlinked);
}

void PlayerProfileUI::OnUnlinked() {
    // With the offer to link again, so the panel never shows neither state.
    ShowUnlinked();
    VIPController::WalletUpdate();
    LoadWalletItems(false);
    LoadWalletImages();
    lastReturnAddress.clear();
}

// A missing bridge is logged as an error, but an empty link only as a warning, since the link may
// still arrive and the button can be pressed again.
void PlayerProfileUI::Open_DeepLink() {
    SoundManager::PlayEffect("Click");
    WalletBridge* bridge = WalletBridge::Instance();
    if (!bridge) {
        Log::Error("No wallet bridge: there is no pairing link to open");
        return;
    }
    const std::string link = bridge->GetDeepLink();
    if (link.empty()) {
        Log::Warning("The wallet has not given a pairing link yet; nothing opens");
        return;
    }
    engine::Engine::Current().application().OpenURL(link);
}

} // namespace game
