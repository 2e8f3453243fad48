/*
 * Feeds the VIP panel from the backend and pages through its levels. A window request runs
 * AskForWindow, Refresh and ShowWindow in turn: the window's end, then the player's VIP record,
 * then the view. The first window shown starts a routine that measures the time left each second
 * and asks again once it has run out. Wallet changes come in through the static onWalletUpdate and
 * lead to new points and a new window request. Replies can arrive after the controller is gone, so
 * the callbacks hold a Handle and test it.
 */
#include "missions/VIPController.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Statics.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"
#include "world/CampaignManager.h"

#include <tuple>
#include <utility>

namespace game {

using engine::Log;

namespace {

// One slot, not a list: the action of the controller whose Start ran last is the one called.
engine::Static<std::function<void()>> liveController;

// The VIP records belong to a player: without one signed in there is nothing to ask for.
bool SignedIn() {
    const platform::backend::BackendClient* backend = platform::backend::CurrentBackend();
    return backend && backend->IsSignedIn();
}

// The window's end is measured against the game manager's server time, so a wrong device clock
// does not shift the countdown; the device clock serves only while there is no manager.
engine::UtcTime ServerNow() {
    const GameManager* manager = GameManager::Instance();
    return manager ? manager->serverTime : engine::Engine::Current().clock().system().UtcNow();
}

} // namespace

// Returns a reference so that Start and OnDestroy can assign the action through it.
std::function<void()>& VIPController::onWalletUpdate() {
    return *liveController;
}

// Does nothing while no controller has set the action, so callers need not know whether one
// exists.
void VIPController::WalletUpdate() {
    if (const auto& update = onWalletUpdate())
        update();
}

void VIPController::Start() {
    engine::Handle<VIPController> self(this);
    onWalletUpdate() = [self] {
        if (VIPController* controller = self.Get())
            controller->CalculateWalletPoints();
    };
    // Asked for here as well as after the points arrive, so the window does not depend on the
    // points request succeeding.
    AskForWindow();
    CalculateWalletPoints();
}

void VIPController::OnDestroy() {
    onWalletUpdate() = nullptr;
}

void VIPController::AskForWindow() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab || !SignedIn())
        return;
    engine::Handle<VIPController> self(this);
    playfab->GetClaimVipTimeWindow([self](const protocol::VipResultBody& window) {
        if (VIPController* controller = self.Get())
            controller->Refresh(window);
    });
}

// Stores the player's VIP level in Profile before the window is shown. A missing record still
// shows the window with the level already held, while an unreadable one stops before anything
// changes.
void VIPController::Refresh(const protocol::VipResultBody& window) {
    platform::backend::BackendClient* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    engine::Handle<VIPController> self(this);
    backend->GetUserReadOnlyData(
        {kVipKey},
        [self, window](const platform::backend::UserData& data) {
            VIPController* controller = self.Get();
            if (!controller)
                return;
            if (const std::string* value = platform::backend::FindValue(data, kVipKey)) {
                auto vip = engine::ReadRecord<protocol::VIP>(*value);
                if (!vip) {
                    Log::Error("The read-only \"Vip\" is not a VIP record ({}); the screen keeps its values",
                               vip.error());
                    return;
                }
                Profile::SetCurrentVipLevel(*vip);
            }
            controller->ShowWindow(window);
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("Could not load the data due to {}", error.message);
        });
}

void VIPController::ShowWindow(const protocol::VipResultBody& window) {
    // The date is read before any field is touched, so a bad one leaves the earlier window, its
    // body and its countdown whole.
    auto end = engine::FromInvariantText(window.remainTime);
    if (!end) {
        Log::Error("The VIP window's end \"{}\" is not a date ({}); the screen keeps its values",
                   window.remainTime, end.error());
        return;
    }
    windowEnd = *end;
    vipResultBody = window;
    remainTimer = *windowEnd - ServerNow();
    vIPView.UpdateProgress(vipResultBody.withdrawal != 0, remainTimer, vipResultBody.withdrawal);
    engine::Handle<VIPController> self(this);
    vIPView.SetupView([self] {
        if (VIPController* controller = self.Get())
            controller->ClaimWithdraw();
    });
    // This runs again for each refreshed window, and a second routine would double the ticks and
    // the requests made after the end.
    if (!countdownStarted) {
        countdownStarted = true;
        StartRoutine(Countdown());
    }
}

void VIPController::UpdateTimer() {
    // There is nothing to count until a window has been shown.
    if (!windowEnd)
        return;
    // Worked out anew from the fixed end instead of taking a second off, so late or missed ticks
    // do not add up to an error.
    remainTimer = *windowEnd - ServerNow();
    vIPView.UpdateProgress(vipResultBody.withdrawal != 0, remainTimer, vipResultBody.withdrawal);
    // A window that has ended is asked for again each second until the backend names a later end.
    if (remainTimer <= engine::SystemClock::duration::zero())
        AskForWindow();
}

engine::Routine VIPController::Countdown() {
    while (true) {
        co_await engine::WaitForSecondsRealtime{1.0};
        co_await engine::EndOfFrame{};
        UpdateTimer();
    }
}

void VIPController::CalculateWalletPoints() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab || !SignedIn())
        return;
    engine::Handle<VIPController> self(this);
    playfab->ExecuteCloudScript(
        kCalculateWalletPoints, std::nullopt,
        [self](const engine::Json& result) {
            VIPController* controller = self.Get();
            if (!controller)
                return;
            // A reply that does not read leaves the points view untouched and tells the player
            // with the same popup as a failed call.
            auto points = engine::ReadRecord<protocol::VipPointsBody>(PlayfabManager::ValueText(result));
            if (!points) {
                Log::Failure("{} answered {}, not a VipPointsBody ({})", kCalculateWalletPoints,
                             PlayfabManager::ValueText(result), points.error());
                PlayfabManager::ShowPopup(PlayfabManager::kSomethingWrong);
                return;
            }
            // The window is requested again after each successful calculation, so both parts of
            // the panel are refreshed by one wallet update.
            controller->AskForWindow();
            controller->vIPView.SetupPointsView(*points);
        },
        {}, [] { PlayfabManager::ShowPopup(PlayfabManager::kSomethingWrong); });
}

// Each opening takes a new snapshot of the levels and the player's VIP, and the arrows page
// through that copy. A level gained while the panel is open therefore appears at the next opening.
// Without a game manager the list of levels stays empty. Closing only hides the panel.
void VIPController::OpenVipPanel(bool active) {
    if (!active) {
        vIPView.OpenPanel(false);
        return;
    }
    SoundManager::PlayEffect("Popup");
    VIPData data;
    if (const GameManager* manager = GameManager::Instance())
        data.vIPDatas = manager->GetVipLevels();
    data.currentVIP = Profile::GetCurrentVip();
    vIPData = std::move(data);
    vIPView.OpenPanel(true);
    const protocol::VIP shown = vIPData->GetDefaultVip();
    // The second argument is the level shown before; on opening there is none, so the same record
    // is passed twice.
    vIPView.UpdateView(shown, shown);
    CampaignManager::RaiseTaskEnded("VIP", "Open");
}

void VIPController::RightArrow() {
    // No snapshot exists until the panel has been opened once.
    if (!vIPData)
        return;
    SoundManager::PlayEffect("Click");
    // Read in a statement of its own because C++ does not fix the order in which the arguments of
    // one call are evaluated; inside the call it might be read after GetNextVipData.
    const protocol::VIP before = vIPData->GetCurrentVip();
    vIPView.UpdateView(vIPData->GetNextVipData(), before);
}

void VIPController::LeftArrow() {
    if (!vIPData)
        return;
    SoundManager::PlayEffect("Click");
    const protocol::VIP before = vIPData->GetCurrentVip();
    vIPView.UpdateView(vIPData->GetPreviousVipData(), before);
}

void VIPController::OpenTransferPanel() {
    SoundManager::PlayEffect("Popup");
    vIPView.OpenTransferPanel();
}

void VIPController::ClaimWithdraw() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab)
        return;
    SoundManager::PlayEffect("Buy");
    engine::Handle<VIPController> self(this);
    playfab->ClaimWithdraw([self](const protocol::VipResultBody& window) {
        VIPController* controller = self.Get();
        if (!controller)
            return;
        // Only the withdrawal count is taken over into the view: windowEnd and remainTimer stay,
        // so the countdown goes on to the same end. The next tick uses the new body.
        controller->vipResultBody = window;
        controller->vIPView.UpdateProgress(window.withdrawal != 0, controller->remainTimer,
                                           window.withdrawal);
    });
}

void VIPController::Build(engine::Object& parent) {
    engine::Object& root = parent.AddChild("Vip");
    auto& controller = root.AddComponent<VIPController>();
    VIPView& view = controller.vIPView;

    engine::Button& entry = engine::MakeButton(root, "VipButton", "VIP 1");
    entry.onClick.AddPersistentListener([&controller] { controller.OpenVipPanel(true); });
    // The label outside the panel is the button's own child, looked up by name; if none is called
    // "Text", outsideVipLevel stays unset.
    if (engine::Object* label = entry.gameObject().Find("Text"))
        view.outsideVipLevel = label->GetComponent<engine::Text>();

    engine::Object& panel = engine::MakePanel(root, "VipMainPanel");
    view.vipMainPanel = &panel;
    view.panelVipLevel = &engine::MakeText(panel, "PanelVipLevel", "");
    view.progressText = &engine::MakeText(panel, "ProgressText", "");
    view.progressBar = &engine::MakeBar(panel, "ProgressBar", 0);
    view.timer = &engine::MakeText(panel, "Timer", "");
    engine::MakeText(panel, "RemainPotionsLabel", "Withdrawals open");
    view.remainPoitionsText = &engine::MakeText(panel, "RemainPotions", "0");
    // No listener is added here: ShowWindow gives the view its claim action through SetupView once
    // a window has arrived.
    view.claimButton = &engine::MakeButton(panel, "ClaimButton", "Claim");

    engine::MakeButton(panel, "LeftArrow", "<")
        .onClick.AddPersistentListener(engine::Wire(&controller, &VIPController::LeftArrow));
    view.selectedVip = &engine::MakeText(panel, "SelectedVip", "");
    engine::MakeButton(panel, "RightArrow", ">")
        .onClick.AddPersistentListener(engine::Wire(&controller, &VIPController::RightArrow));
    engine::Object& bonuses = panel.AddChild("Bonuses");
    // Each row pairs an object's name with the view field that will hold it, so a further bonus
    // needs one row and one field. The first row names std::pair to fix the type for the plain
    // braces after it.
    for (auto [name, field] : {std::pair{"Gold", &VIPView::goldObject},
                               {"Food", &VIPView::foodObject},
                               {"Exp", &VIPView::expObject},
                               {"Chest", &VIPView::chestObject},
                               {"Transfer", &VIPView::transferObject},
                               {"Discount", &VIPView::discountObject},
                               {"Items", &VIPView::itemObject}}) {
        engine::Object& bonus = bonuses.AddChild(name);
        engine::MakeText(bonus, "Text", "");
        // Bonuses start hidden.
        bonus.SetActive(false);
        view.*field = &bonus;
    }
    engine::Object& none = engine::MakeText(bonuses, "NoBenefits", "No bonuses at this level").gameObject();
    view.noBenefitsObject = &none;

    engine::Object& points = panel.AddChild("WalletPoints");
    // The same scheme with a third column: the label is a fixed text of its own, and the field
    // gets the value text, which reads 0 until points arrive.
    for (auto [name, label, field] :
         {std::tuple{"TradableItemPoints", "Tradable item points", &VIPView::nftPoints},
          {"KnightPoints", "Knight points", &VIPView::knightPoints},
          {"InGamePoints", "In-game points", &VIPView::inGamePoints},
          {"TotalPoints", "Total points", &VIPView::totalPoints}}) {
        engine::MakeText(points, std::string(name) + "Label", label);
        view.*field = &engine::MakeText(points, name, "0");
    }

    engine::MakeButton(panel, "TransferButton", "Transfer potions")
        .onClick.AddPersistentListener(engine::Wire(&controller, &VIPController::OpenTransferPanel));
    engine::Object& transfer = engine::MakePanel(panel, "TransferPotionPanel");
    engine::MakeText(transfer, "Text", "Transfer potions carry items to your wallet.");
    engine::MakeButton(transfer, "CloseTransfer", "Close").onClick.AddPersistentListener([&transfer] {
        transfer.SetActive(false);
    });
    transfer.SetActive(false);
    view.transferPoitionPanel = &transfer;
    engine::MakeButton(panel, "CloseVip", "Close").onClick.AddPersistentListener([&controller] {
        controller.OpenVipPanel(false);
    });
    // Hidden until OpenVipPanel(true); the entry button lies outside the panel and stays visible.
    panel.SetActive(false);
}

} // namespace game
