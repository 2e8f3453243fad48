/*
 * Opens the king chest through the backend and shows what came out, one bundle content at a time.
 * A press sends an unlock request, the contents in the reply join pendingRewards_, and one routine
 * takes them off in order, plays the opening, waits and fills the result area. Each result then
 * asks for an inventory refresh, whose reply sets _chest again, and Update turns that count into
 * the visibility of the chest's picture. Replies and button presses reach the component through an
 * engine::Handle, so one that comes after it is gone does nothing.
 */
#include "shops/ChestManager.h"

#include "backend/PlayfabManager.h"
#include "core/PopupHandler.h"
#include "core/SoundManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"

#include <algorithm>
#include <array>

namespace game {

using engine::Log;

namespace {

struct ChestBundle {
    std::string_view content;
    ChestReward reward;
};

// What each bundle of the chest holds; the chest's pictures are named after the reward.
const std::array<ChestBundle, 4>& ChestBundles() {
    // Contents are matched exactly, case included. Each amount stands twice, as text for the panel
    // and as a number for analytics, so the two must change together.
    static const std::array<ChestBundle, 4> bundles{{
        {"goldFromChest", {"200", "Gold", "GD", 200}},
        {"GemFromChest", {"50", "Gem", "GM", 50}},
        {"RuneFromChest", {"50", "Rune", "RN", 50}},
        {"bigRunesFromChest", {"100", "Rune", "RN", 100}},
    }};
    return bundles;
}

// OpenedChestResults picks a picture by exact name, so a reward whose picture is missing here
// would show none. kEmptyPicture serves the failure result.
constexpr const char* kRewardPictures[] = {"Gold", "Gem", "Rune", ChestManager::kEmptyPicture};

// The first text below object, depth first.
engine::Text* FirstText(engine::Object& object) {
    // The text of object itself is not considered, and a child's own text comes before those below
    // it.
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        engine::Object& child = object.child(i);
        if (auto* text = child.GetComponent<engine::Text>())
            return text;
        if (engine::Text* inner = FirstText(child))
            return inner;
    }
    return nullptr;
}

} // namespace

ChestReward ChestManager::RewardOf(std::string_view bundleContent) {
    for (const ChestBundle& bundle : ChestBundles())
        if (bundle.content == bundleContent)
            return bundle.reward;
    // ShowChestResult recognises an unknown content by the empty currency.
    return {"", "Gold", "", 0};
}

void ChestManager::Start() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab)
        return;
    engine::Handle<ChestManager> self(this);
    auto listener = [self](const platform::backend::GetUserInventoryResult& inventory) {
        if (ChestManager* chest = self.Get())
            chest->GetInventoryCallback(inventory);
    };
    // The subscription is what brings in later counts: ShowChestResult asks for a refresh without
    // a callback of its own. The request below it fetches the first count.
    systemUpdateToken_ = playfab->AddOnSystemUpdate(listener);
    playfab->UpdatePlayerInventory(listener, {}, true);
}

void ChestManager::Update() {
    // Runs each frame, so code that changes _chest need not touch the picture; SetActive is called
    // only when the state differs.
    if (engine::Object* sprite = chestSprite.Get())
        if (sprite->activeSelf() != (_chest > 0))
            sprite->SetActive(_chest > 0);
}

void ChestManager::OnDestroy() {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->RemoveOnSystemUpdate(systemUpdateToken_);
}

void ChestManager::GetInventoryCallback(const platform::backend::GetUserInventoryResult& inventory) {
    // Matching stacks are not added up: 3 uses followed by 2 leave _chest at 2. A stack without
    // RemainingUses counts as 0.
    for (const platform::backend::ItemInstance& item : inventory.Inventory)
        if (item.ItemId == kContainerItemId)
            _chest = item.RemainingUses.value_or(0);
}

void ChestManager::TryToOpenChest() {
    // The panel opens before the reply is in, with the chest closed so that the reveal can open
    // it. The count is not consulted; whether there is a chest to open is the backend's answer.
    engine::Show(chestPanel, true);
    if (engine::Animator* animator = chestUI.Get())
        animator->SetBool(kOpenedBool, false);
    auto* backend = PlayfabManager::Backend();
    if (!backend) {
        Log::Failure("No backend to open the king chest with");
        return;
    }
    engine::Handle<ChestManager> self(this);
    backend->UnlockContainerItem(
        kContainerItemId, kCatalog,
        [self](const platform::backend::UnlockContainerItemResult& result) {
            if (ChestManager* chest = self.Get())
                chest->TryToSpinCallback(result);
        },
        [self](const platform::backend::BackendError& error) {
            Log::Error("{} {}", kErrorDueTo, error.message);
            // The count stays: nothing was opened, and the player may press again.
            if (ChestManager* chest = self.Get())
                chest->OnApiCallError();
        });
}

// One reply may grant several items with several contents each; all are queued in the order they
// arrive.
void ChestManager::TryToSpinCallback(const platform::backend::UnlockContainerItemResult& result) {
    for (const platform::backend::ItemInstance& item : result.GrantedItems)
        for (const std::string& content : item.BundleContents) {
            Log::Message("{}{}", kItemFromChest, content);
            pendingRewards_.push_back(content);
        }
    // One chest went, whatever it held; the refresh after the result confirms the count.
    _chest = std::max(_chest - 1, 0);
    // A running routine finds the new entries when it tests the queue again. Starting a second
    // would have two of them taking from one queue, with their animations and results overlapping.
    if (!revealing_ && !pendingRewards_.empty())
        StartRoutine(ShowCorrectResult());
}

engine::Routine ChestManager::ShowCorrectResult() {
    revealing_ = true;
    // Tested again after each wait, so contents that arrive during a reveal get their turn. Two
    // contents queued together show after 2.4 and 4.8 seconds.
    while (!pendingRewards_.empty()) {
        // Copied out before the pop, which destroys the queue's own string.
        chestReward = pendingRewards_.front();
        pendingRewards_.pop_front();
        // Needed for each content, because OpenedChestResults clears the flag after the one
        // before.
        if (engine::Animator* animator = chestUI.Get())
            animator->SetBool(kOpenedBool, true);
        if (SoundManager* sound = SoundManager::Instance())
            sound->PlayVFXSound("Click", false);
        co_await engine::WaitForSeconds{kRevealSeconds};
        ShowChestResult(chestReward);
    }
    revealing_ = false;
}

void ChestManager::ShowChestResult(const std::string& itemName) {
    const ChestReward reward = RewardOf(itemName);
    OpenedChestResults(reward.amountText, reward.picture);
    // Only a known bundle is reported to analytics; an unknown one shows the gold picture with an
    // empty amount and leaves a warning.
    if (!reward.currency.empty()) {
        if (auto* analytics = platform::analytics::CurrentAnalytics())
            analytics->TrackResource({platform::analytics::ResourceFlow::Source, reward.currency,
                                      static_cast<double>(reward.amount), "Level Up", "King Chest"});
    } else {
        Log::Warning("The king chest gave {}, which it has no reward for", itemName);
    }
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdatePlayerInventory({}, {}, true);
}

void ChestManager::OpenedChestResults(const std::string& amount, const std::string& rewardName) {
    engine::Object* background = chestBackground.Get();
    if (background) {
        background->SetActive(true);
        if (background->childCount() > 0) {
            // The pictures are found by position, so the holder that Build calls "Rewards" must
            // stay the first child.
            engine::Object& pictures = background->child(0);
            for (std::size_t i = 0; i < pictures.childCount(); ++i)
                pictures.child(i).SetActive(pictures.child(i).name() == rewardName);
        }
        // The search passes through the pictures before it reaches "Amount", so a text placed
        // inside a picture would receive the amount instead.
        if (engine::Text* text = FirstText(*background))
            text->text = amount;
        background->SetActive(true);
    }
    if (engine::Animator* animator = chestUI.Get()) {
        // The trigger takes the transition to "Closed" that Build registers, and clearing the flag
        // lets the next opening raise it again.
        animator->SetTrigger(kResetTrigger);
        animator->SetBool(kOpenedBool, false);
    }
}

// Only hides things: the queue and a running reveal go on, and rewards still due are reported as
// usual.
void ChestManager::CloseChestPanel() {
    if (engine::Animator* animator = chestUI.Get())
        animator->SetTrigger(kResetTrigger);
    engine::Show(chestBackground, false);
    engine::Show(chestPanel, false);
}

void ChestManager::OnApiCallError() {
    // Reuses the reward display, with the retry text in place of an amount.
    OpenedChestResults(kTryAgain, kEmptyPicture);
    if (PopupHandler* popup = PopupHandler::Instance())
        popup->DisplayPopup(kCannotOpen, {}, false);
}

ChestManager& ChestManager::Build(engine::Object& parent) {
    engine::Object& root = parent.AddChild("KingChest");
    auto& chest = root.AddComponent<ChestManager>();
    engine::Handle<ChestManager> self(&chest);
    // Wraps a method as a button listener that looks the component up at each press.
    const auto bind = [self](void (ChestManager::*action)()) {
        return [self, action] {
            if (ChestManager* live = self.Get())
                (live->*action)();
        };
    };

    engine::Object& picture = root.AddChild("ChestSprite");
    engine::MakeImage(picture, "ChestPicture", "KingChest");
    engine::MakeButton(picture, "OpenChestButton", "Open king chest")
        .onClick.AddPersistentListener(bind(&ChestManager::SearchForKingChestsInInventory));
    // Hidden to match the initial count of 0; Update shows it once a refresh reports a chest.
    picture.SetActive(false);
    chest.chestSprite = &picture;

    engine::Object& panel = engine::MakePanel(root, "KingChestPanel");
    engine::Object& chestObject = panel.AddChild("Chest");
    auto& animator = chestObject.AddComponent<engine::Animator>();
    animator.controller = "KingChest";
    animator.AddTransition(kResetTrigger, "Closed");
    animator.Play("Closed");
    chest.chestUI = &animator;
    engine::MakeButton(chestObject, "ChestButton", "Open another")
        .onClick.AddPersistentListener(bind(&ChestManager::TryToOpenChest));
    chest.sparx = &panel.AddChild("Sparx");
    chest.sparx.Get()->SetActive(false);

    // "Rewards" is added before "Amount" because OpenedChestResults relies on that order.
    engine::Object& result = panel.AddChild("ChestResult");
    engine::Object& pictures = result.AddChild("Rewards");
    for (const char* name : kRewardPictures) {
        engine::Image& reward = engine::MakeImage(pictures, name, name);
        reward.described = true;
        reward.gameObject().SetActive(false);
    }
    engine::MakeText(result, "Amount", "");
    result.SetActive(false);
    chest.chestBackground = &result;

    engine::MakeButton(panel, "CloseButton", "Close")
        .onClick.AddPersistentListener(bind(&ChestManager::CloseChestPanel));
    panel.SetActive(false);
    chest.chestPanel = &panel;
    return chest;
}

void ChestManager::BuildScene(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("KingChestCanvas");
    root.AddComponent<engine::Canvas>();
    Build(root);
}

} // namespace game
