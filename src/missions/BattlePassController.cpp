/*
 * Runs the battle pass screen, from backend data to cells, timer and reward pop-up. Start
 * subscribes to inventory updates and asks the backend to create the pass; the creation reply, the
 * stored player data and a claim's result all pass through Keep, which stores the pass, rebuilds
 * the view and restarts the countdown. BattlePassView then makes one cell per tier from a
 * template, and clicking a reward shows its details in the shared holder. Backend callbacks hold a
 * handle to the controller and check it before use, because a reply can arrive after the screen
 * has gone.
 */
#include "missions/BattlePassController.h"

#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "platform/backend/BackendClient.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace game {

namespace {

using engine::Log;

// Horizontal space of one tier in the row, used by OpenPanel to turn a tier into an offset.
constexpr float kCellWidth = 300;

std::string Translate(const std::string& term) {
    return engine::Engine::Current().localization().Translate(term);
}

engine::UtcTime UtcNow() {
    return engine::Engine::Current().clock().system().UtcNow();
}

// Looks the code up in the game manager's currency list; an unknown code, or no manager, gives an
// empty name.
std::string CurrencyName(const std::string& code) {
    if (const GameManager* manager = GameManager::Instance())
        for (const VirtualCurrency& currency : manager->VirtualCurrencies())
            if (currency.code == code)
                return currency.displayName;
    return {};
}

} // namespace

void BattlePassItemView::Setup(std::int32_t tierNumber, std::int32_t nextTier, std::int32_t exp,
                               bool endPoint) {
    engine::Write(tier, std::to_string(tierNumber));
    // The first and last cells get their own bar sprites, and those in between keep the
    // template's. In a pass with a single tier the start sprites win, because the first test
    // already matches.
    if (tierNumber == 1)
        BattlePassBars::Apply(battlePassBars, false, emptyBar, fillBar);
    else if (endPoint)
        BattlePassBars::Apply(battlePassBars, true, emptyBar, fillBar);
    float fill = 0;
    // With nextTier 3 and 250 of 1000 exp, tiers 1 and 2 are full, tier 3 is filled to 0.25 and
    // tier 4 stays empty.
    if (tierNumber == nextTier)
        fill = static_cast<float>(exp) / static_cast<float>(BattlePass::kExpPerTier);
    else if (tierNumber < nextTier)
        fill = 1;
    engine::Fill(expFill, fill);
}

void BattlePassItemView::SetupItem(BattlePassViewObject& cell, const BattlePassItem& item, OnSelect onClick) {
    // An item without a name leaves the cell as the template made it, with no click listener
    // added.
    if (item.name.empty())
        return;
    const std::string sprite = GameManager::IconOrGameSprite(item.icon);
    engine::Picture(cell.icon, sprite);
    engine::Write(cell.amount, fmt::format("x{0}", item.amount));
    if (engine::Button* button = cell.button.Get()) {
        // Clearing first keeps a repeated setup from stacking listeners that would each fire on
        // one click.
        button->onClick.RemoveAllListeners();
        // The item is captured by copy, since the reference points into a pass that the next Keep
        // replaces.
        button->onClick.AddListener([onClick, item, sprite] {
            if (onClick)
                onClick(item.name, sprite, item.desc);
        });
    }
    cell.IsClaimed(item.claimed);
}

void BattlePassItemView::BuildTemplate(engine::Object& root) {
    auto& view = root.AddComponent<BattlePassItemView>();
    view.tier = &engine::MakeText(root, "Tier", "0");
    view.freeBattlePassViewObject = BattlePassViewObject::Build(root, "Free");
    view.premiumBattlePassViewObject = BattlePassViewObject::Build(root, "Premium");
    view.emptyBar = &engine::MakeImage(root, "EmptyBar", "PassBarEmpty");
    view.fillBar = &engine::MakeImage(root, "FillBar", "PassBarFill");
    view.expFill = &engine::MakeBar(root, "ExpFill", 0);
    // The flag tells the end bar (true) from the start bar (false), matching the values Setup
    // passes to Apply.
    view.battlePassBars = {{false, "PassBarStartEmpty", "PassBarStartFill"},
                           {true, "PassBarEndEmpty", "PassBarEndFill"}};
}

void BattlePassView::Setup(const BattlePass& battlePass) {
    // Cells are rebuilt from scratch on each call, so the old ones have to go first or the tiers
    // would appear twice.
    engine::DestroyChildren(contentParent);
    engine::Object* parent = contentParent.Get();
    for (std::int32_t t = 1; parent && t <= battlePass.tiers; ++t) {
        engine::Object* made = engine::Engine::Current().resources().Instantiate(battlePassItemView, parent);
        BattlePassItemView* cell = made ? made->GetComponent<BattlePassItemView>() : nullptr;
        if (!cell)
            continue;
        // currentTier counts from 0 while cells count from 1, so a currentTier of 2 makes cell 3
        // the one in progress.
        cell->Setup(t, battlePass.currentTier + 1, battlePass.exp, t == battlePass.tiers);
        // The callback holds the view's own address, so the view must stay in place as long as its
        // cells can be clicked.
        const auto select = [this](const std::string& name, const std::string& sprite,
                                   const std::string& desc) { ChangeRewardHolder(name, sprite, desc); };
        // Only the first item found for a tier is shown in each of the two lists; a tier without
        // one keeps the template's look.
        const auto ofTier = [t](const BattlePassItem& item) { return item.tier == t; };
        const auto& free = battlePass.normalBattlePassItems;
        if (auto found = std::find_if(free.begin(), free.end(), ofTier); found != free.end())
            cell->SetupFreeItem(*found, select);
        const auto& premium = battlePass.premiumBattlePassItems;
        if (auto found = std::find_if(premium.begin(), premium.end(), ofTier); found != premium.end())
            cell->SetupPremiumItem(*found, select);
    }
    engine::Write(exp, fmt::format("{0} / {1}", battlePass.exp, BattlePass::kExpPerTier));
    // The cast comes before the division; dividing two integers would give 0 for any exp below
    // 1000.
    engine::Fill(expProgress, static_cast<float>(battlePass.exp) / BattlePass::kExpPerTier);
    engine::Write(currentTier, std::to_string(battlePass.currentTier + 1));
    engine::Show(battlePassButton, battlePass.started);
}

void BattlePassView::OpenPanel(std::int32_t tier, bool gotPremium) {
    SoundManager::PlayEffect("Popup");
    engine::Show(panel, true);
    engine::Show(activePreiumButton, !gotPremium);
    if (engine::Object* row = contentParent.Get()) {
        auto& position = row->transform().localPosition;
        // The row shifts left by one cell per finished tier: tier 3 gives an x of -900. The height
        // is kept.
        position = {static_cast<float>(tier) * -kCellWidth, position.y, 0};
    }
}

void BattlePassView::UpdateTimer(const std::string& text) {
    engine::Write(timer, text);
}

void BattlePassView::ChangeRewardHolder(const std::string& name, const std::string& icon,
                                        const std::string& desc) {
    engine::Picture(selectedReward, icon);
    engine::Write(selectedRewardText, Translate(name) + "\n " + Translate(desc));
}

void BattlePassController::Start() {
    if (PlayfabManager* manager = PlayfabManager::Instance()) {
        const engine::Handle<BattlePassController> self(this);
        inventoryToken_ =
            manager->AddOnSystemUpdate([self](const platform::backend::GetUserInventoryResult&) {
                if (BattlePassController* screen = self.Get())
                    screen->UpdateBattlePass();
            });
        // Set only when a listener was really registered, so OnDestroy never removes a token that
        // was not handed out.
        listening_ = true;
    }
    CreateBattlePass();
}

void BattlePassController::OnDestroy() {
    if (!listening_)
        return;
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->RemoveOnSystemUpdate(inventoryToken_);
    listening_ = false;
}

// Asks the backend function for the pass and shows its reply at once, then has UpdateBattlePass
// read the stored copy. A missing or unreadable reply leaves whatever pass is already shown.
void BattlePassController::CreateBattlePass() {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<BattlePassController> self(this);
    manager->ExecuteCloudFunction(kCreateBattlePass, std::nullopt, [self](const engine::Json& value) {
        const auto reply = PlayfabManager::ReadResponse(value);
        BattlePassController* screen = self.Get();
        if (!reply || !screen)
            return;
        auto pass = engine::ReadRecord<BattlePass>(reply->result);
        if (!pass) {
            Log::Warning("{} answered no pass: {}", kCreateBattlePass, pass.error());
            return;
        }
        screen->Keep(std::move(pass).value());
        screen->UpdateBattlePass();
    });
}

// Reads the stored pass from the player's read-only data. It runs after creation and on every
// inventory update; a failed request, an absent key or an unreadable value keeps the current pass.
void BattlePassController::UpdateBattlePass() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<BattlePassController> self(this);
    backend->GetUserReadOnlyData(
        {BattlePass::kKey},
        [self](const platform::backend::UserData& data) {
            BattlePassController* screen = self.Get();
            const std::string* stored = platform::backend::FindValue(data, BattlePass::kKey);
            if (!screen || !stored)
                return;
            if (auto pass = engine::ReadRecord<BattlePass>(*stored))
                screen->Keep(std::move(pass).value());
            else
                Log::Warning("The battle pass does not read: {}", pass.error());
        },
        [](const platform::backend::BackendError&) {});
}

void BattlePassController::Keep(BattlePass battlePass) {
    // Stored before anything is shown, because the view is filled from this copy and TickTimer
    // reads the end date from it.
    battlePassData = BattlePassData{std::move(battlePass)};
    battlePassView.Setup(battlePassData->battlePass);
    // Writes the time left immediately; the countdown waits a second before its first tick.
    TickTimer();
    // Keep runs again with each refresh, and without this stop every call would leave another
    // countdown running.
    StopRoutine(countdown_);
    countdown_ = StartRoutine(Countdown());
}

void BattlePassController::TickTimer() {
    if (!battlePassData)
        return;
    // An end date that does not parse leaves the timer text untouched.
    const auto end = engine::FromInvariantText(battlePassData->battlePass.endDate);
    if (!end)
        return;
    // Past the end the components go negative, as the time left does.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(*end - UtcNow()).count();
    // 1530 minutes give 1530 / 1440 = 1 day, 25 % 24 = 1 hour and 1530 % 60 = 30 minutes, shown as
    // "1D:1H:30M". Left-over seconds were already cut off by the cast.
    battlePassView.UpdateTimer(
        fmt::format("{0}D:{1}H:{2}M", minutes / 1440, (minutes / 60) % 24, minutes % 60));
}

// Loops without an end of its own, even past the end date; Keep stops it through countdown_ when a
// new pass arrives.
engine::Routine BattlePassController::Countdown() {
    while (true) {
        co_await engine::WaitForSecondsRealtime{1};
        co_await engine::EndOfFrame{};
        TickTimer();
    }
}

void BattlePassController::OpenPanel() {
    // Before any pass has arrived the row opens at its start.
    const std::int32_t tier = battlePassData ? battlePassData->battlePass.currentTier : 0;
    battlePassView.OpenPanel(tier, PlayerInventory::GetPlayfabOwnedItem(kPremiumItem).has_value());
}

// Claims through the backend function, which answers with the granted items and the updated pass.
// The items become lines in the reward pop-up and the pass goes to Keep.
void BattlePassController::ClaimRewards() {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<BattlePassController> self(this);
    manager->ExecuteCloudFunction(
        kClaimBattlePass, std::nullopt,
        [self](const engine::Json& value) {
            // Placed before the reply is read, so the inventory is refreshed after a refused claim
            // as well.
            if (PlayfabManager* refresh = PlayfabManager::Instance())
                refresh->UpdatePlayerInventory({}, {}, true);
            const auto reply = PlayfabManager::ReadResponse(value);
            if (!reply)
                return; // the refusal is in the pop-up; the pass stays as it was
            auto result = engine::ReadRecord<BattlePassResult>(reply->result);
            if (!result) {
                Log::Error("{} answered what is not a claim: {}", kClaimBattlePass, result.error());
                return;
            }
            auto queue = std::make_shared<RewardQueue>();
            for (const BattlePassItem& item : result->battlePassItems) {
                RewardModel line{GameManager::IconOrGameSprite(item.icon), item.name, item.amount, false};
                if (item.catalog == "Currencies") {
                    // A currency shows the display name found by its code in place of the item's
                    // own name.
                    line.name = CurrencyName(item.itemId);
                } else if (item.catalog == "Weapons" || item.catalog == "Rings" ||
                           item.catalog == "Necklaces") {
                    // Only these three catalogs are looked up in the item database; the line glows
                    // when the record exists and its type is "NFT".
                    const auto record = PlayerInventory::GetItemDataBase(item.itemId);
                    line.glow = record && record->type == "NFT";
                }
                queue->push_back(std::move(line));
            }
            // The pop-up does not depend on this screen, so the rewards are shown even if the
            // panel was closed while the claim was under way.
            RewardController::Open(queue);
            if (BattlePassController* screen = self.Get())
                screen->Keep(std::move(result->battlePass));
        },
        {}, true);
}

void BattlePassController::ClosePanel() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void BattlePassController::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::Object& panel = engine::MakePanel(root, "Panel");
    auto& screen = root.AddComponent<BattlePassController>();
    // A reference to the controller's own member, so the handles below are set directly on the
    // view it will use.
    BattlePassView& view = screen.battlePassView;
    view.panel = &panel;
    view.battlePassItemView = BattlePassItemView::kTemplate;
    engine::MakeText(panel, "Title", "Battle pass");
    engine::MakeText(panel, "TierLabel", "Tier");
    // Matches a currentTier of 0, which Setup also displays as 1.
    view.currentTier = &engine::MakeText(panel, "CurrentTier", "1");
    view.exp = &engine::MakeText(panel, "Exp", "");
    view.expProgress = &engine::MakeBar(panel, "ExpProgress", 0);
    view.timer = &engine::MakeText(panel, "Timer", "");
    // Starts empty; BattlePassView::Setup fills it and clears it again for each pass.
    view.contentParent = &panel.AddChild("Tiers");
    engine::Object& holder = panel.AddChild("SelectedReward");
    view.selectedReward = &engine::MakeImage(holder, "Image", "");
    view.selectedReward.Get()->described = true;
    view.selectedRewardText = &engine::MakeText(holder, "Text", "");
    view.claimButton = &engine::MakeButton(panel, "ClaimButton", "Claim");
    view.claimButton.Get()->onClick.AddPersistentListener(
        engine::Wire(&screen, &BattlePassController::ClaimRewards));
    view.activePreiumButton = &engine::MakeButton(panel, "PremiumButton", "Get premium");
    // Hidden until OpenPanel has checked whether the player owns the premium item.
    view.activePreiumButton.Get()->gameObject().SetActive(false);
    engine::MakeButton(panel, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&screen, &BattlePassController::ClosePanel));
}

} // namespace game
