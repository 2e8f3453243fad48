// The wallet panel as its scene holds it: the account texts, the item tiles, the picked item with the
// withdraw button and the hold-to-confirm button, the history and the feedback of a mint.
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/PointerTrigger.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "wallet/WalletController.h"

namespace game {

namespace {

// Above the profile panel it opens from.
constexpr int kPanelSortingOrder = 1;

// The picture starts with an empty name, to be filled once there is an item to show. The reference
// is returned so that the caller can keep its address in the view.
engine::Image& Described(engine::Object& parent, const char* name) {
    engine::Image& image = engine::MakeImage(parent, name, "");
    image.described = true;
    return image;
}

// Fills the withdraw part of the controller's view and wires the hold to the controller, which
// must therefore exist already. The way to a mint has three stages: an enabled withdraw button,
// the confirm object it reveals, and a completed hold.
void BuildWithdrawPanel(engine::Object& parent, WalletController& controller) {
    WalletView& view = controller.walletView;
    engine::Object& withdraw = parent.AddChild("WithdrawPanel");
    view.withdrawPanel = &withdraw;
    view.withdrawImages.push_back(&Described(withdraw, "PickedImage"));
    view.withdrawNames.push_back(&engine::MakeText(withdraw, "PickedName", ""));
    engine::Button& withdrawButton = engine::MakeButton(withdraw, "WithdrawButton", "Withdraw");
    // Disabled at first, as no item is picked yet; the view keeps the button's address so that it
    // can be enabled later.
    withdrawButton.interactable = false;
    view.withdrawButton = &withdrawButton;

    engine::Object& confirm = withdraw.AddChild("ConfirmObject");
    confirm.SetActive(false);
    view.confirmObject = &confirm;
    engine::MakeText(confirm, "ConfirmCaption", "Hold to mint the item to your wallet");
    engine::Button& hold = engine::MakeButton(confirm, "ConfirmButton", "Confirm");
    // A click reports only a finished tap, while the hold needs both ends: down starts the count
    // in the controller and up cancels it.
    auto& trigger = hold.gameObject().AddComponent<engine::PointerTrigger>();
    trigger.onPointerDown.AddPersistentListener(
        engine::Wire(&controller, &WalletController::OnHoldConfirmDown));
    trigger.onPointerUp.AddPersistentListener(
        engine::Wire(&controller, &WalletController::OnHoldConfirmExit));
    view.confirmLoader = &engine::MakeBar(confirm, "ConfirmLoader", 0);
    // Only reveals the hold button; no request is sent from here. The lambda refers to the confirm
    // object itself, so the two must live equally long.
    withdrawButton.onClick.AddPersistentListener([&confirm] {
        SoundManager::PlayEffect("Click");
        confirm.SetActive(true);
    });
}

// Built hidden, with blank fields for the minted item's picture, its name and the translated
// answer. OK only hides the panel, so the same one can serve the next mint.
void BuildFeedbackPanel(engine::Object& parent, WalletView& view) {
    engine::Object& feedback = engine::MakePanel(parent, "FeedbackPanel");
    feedback.SetActive(false);
    view.feedbackPanel = &feedback;
    view.feedbackImage = &Described(feedback, "FeedbackImage");
    view.feedbackName = &engine::MakeText(feedback, "FeedbackName", "");
    view.feedbackText = &engine::MakeText(feedback, "FeedbackText", "");
    engine::MakeButton(feedback, "FeedbackOk", "OK").onClick.AddPersistentListener([&feedback] {
        SoundManager::PlayEffect("Click");
        feedback.SetActive(false);
    });
}

} // namespace

void WalletController::BuildPanel(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>().sortingOrder = kPanelSortingOrder;
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "Wallet");
    // Added before the parts below because they store their addresses in its view and wire their
    // buttons to its methods. Start draws through that view, so a pointer left out here would
    // leave its part of the screen without a target.
    auto& controller = root.AddComponent<WalletController>();
    WalletView& view = controller.walletView;

    engine::Object& account = root.AddChild("Account");
    view.walletAddressText = &engine::MakeText(account, "WalletAddress", "");
    view.vipLevelText = &engine::MakeText(account, "VipLevel", "");
    engine::MakeText(account, "WithdrawLimitLabel", "Withdrawal limit:");
    view.withdrawLimit = &engine::MakeText(account, "WithdrawLimit", "0");
    engine::MakeText(account, "PotionsLabel", "Transfer potions:");
    // Despite its name, this text stands behind the transfer potions caption; the limit has its
    // own text above.
    view.withdrawAmount = &engine::MakeText(account, "WithdrawAmount", "");

    engine::Object& items = root.AddChild("Items");
    engine::MakeText(items, "ItemsCaption", "Tradable items");
    // The view gets the inner Content object, not Items, which keeps the caption apart from the
    // tiles. The history below is split the same way.
    view.itemsContentParent = &items.AddChild("Content");
    BuildWithdrawPanel(root, controller);

    engine::Object& history = root.AddChild("History");
    engine::MakeText(history, "HistoryCaption", "Past mints");
    view.historyContentParent = &history.AddChild("Content");

    BuildFeedbackPanel(root, view);
    // Closes by the same name the root object was created with. Without a LoadingManager the tap
    // only plays its sound.
    engine::MakeButton(root, "CloseButton", "Close").onClick.AddPersistentListener([] {
        SoundManager::PlayEffect("Click");
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->Close(kSceneName);
    });
}

} // namespace game
