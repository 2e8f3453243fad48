/*
 * Runs the level half of the underworld screen. Build assembles the objects, wires the buttons and
 * then activates the root, after which Awake subscribes to inventory refreshes and fills the shop,
 * and Start makes one button per level and picks a default. A tap on a level button comes back
 * through SetLastClick, which leaves the choice in lastClickedLevel for LoadPuzzleScene to send,
 * or through UnlockLevel, whose purchase ends with a request for fresh inventory. Callbacks that
 * need the screen hold a Handle to it and look it up again when they run, since it may have been
 * closed by then.
 */
#include "world/UnderworldManager.h"

#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/InMemoryDataBase.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "protocol/GameServerRecords.h"
#include "world/BattlePassItemSOMView.h"
#include "world/PuzzleButton.h"
#include "world/PuzzleMaster.h"
#include "world/PuzzleUnlockWindow.h"
#include "world/SOMShopItemView.h"

namespace game {

namespace {

std::string Translate(const std::string& term) {
    return engine::Engine::Current().localization().Translate(term);
}

// Whether the player has a level to start: one cleared or one bought.
bool HasPlayableLevel() {
    // Either condition is enough: with 0 levels cleared, a bought level alone makes this true.
    // While there is no PuzzleMaster nothing counts as playable.
    const PuzzleMaster* master = PuzzleMaster::instance();
    return master && (master->GetLastPuzzleLevel() > 0 || master->GetLevelUnlockedState());
}

// The remaining uses as text; an item that is not owned, or that carries no use count, reads as
// "0".
std::string UsesOf(const char* itemId) {
    const auto owned = PlayerInventory::GetPlayfabOwnedItem(itemId);
    return std::to_string(owned ? owned->RemainingUses.value_or(0) : 0);
}

} // namespace

void UnderworldManager::Awake() {
    if (PlayfabManager* manager = PlayfabManager::Instance()) {
        const engine::Handle<UnderworldManager> self(this);
        // The token is kept because OnDestroy needs it to take this listener off again.
        inventoryToken_ =
            manager->AddOnSystemUpdate([self](const platform::backend::GetUserInventoryResult&) {
                if (UnderworldManager* screen = self.Get())
                    screen->UpdateOrbs();
            });
        // Set only after a subscription was really made, so that OnDestroy does not hand back a
        // token it never received.
        listening_ = true;
    }
    BuildSanctumShop();
}

void UnderworldManager::Start() {
    // Levels are numbered from 1, so the count is also the highest level number; it serves again
    // below as the upper limit for the default choice.
    const std::int32_t levels = InMemoryDataBase::GetUnderworldLevelSize();
    engine::Object* parent = puzzleLevelsParent.Get();
    for (std::int32_t level = 1; parent && level <= levels; ++level) {
        engine::Object* made = engine::Engine::Current().resources().Instantiate(puzzleButton, parent);
        PuzzleButton* button = made ? made->GetComponent<PuzzleButton>() : nullptr;
        // A template that could not be made, or that has no PuzzleButton, costs only its own
        // level; the rest of the row is still built.
        if (!button)
            continue;
        made->transform().localScale = {1, 1, 1};
        const engine::Handle<UnderworldManager> self(this);
        button->Setup(
            level, toggleGroup.Get(),
            [self](std::int32_t n, std::int32_t cost, const std::string& name, const std::string& desc,
                   bool activeRewards, PuzzleButton* tapped) {
                if (UnderworldManager* screen = self.Get())
                    screen->SetLastClick(n, cost, name, desc, activeRewards, tapped);
            },
            [self](std::int32_t n, std::int32_t cost, PuzzleButton* tapped) {
                if (UnderworldManager* screen = self.Get())
                    screen->UnlockLevel(n, cost, tapped);
            });
        lastClickedLevel = level;
    }
    UpdateOrbs();
    // Until a level is chosen a start goes to the highest playable one.
    if (const PuzzleMaster* master = PuzzleMaster::instance(); master && HasPlayableLevel()) {
        // A bought level counts as the one after the last cleared. With 4 cleared and the next one
        // bought this gives 5; with 4 cleared and nothing bought it stays 4, a replay.
        const std::int32_t playable =
            master->GetLastPuzzleLevel() + (master->GetLevelUnlockedState() ? 1 : 0);
        // The limit keeps the choice inside the list: with 5 levels, a computed 6 becomes 5. The
        // inner max keeps the limit at 1 or more even if the level count is 0.
        lastClickedLevel = std::min(playable, std::max(levels, 1));
    } else {
        // 0 stands for no level; ShowStartLevel hides the start button under the same condition.
        lastClickedLevel = 0;
    }
    LoadSanctumStatistic();
    LoadSanctumEntry();
}

void UnderworldManager::OnDestroy() {
    // Nothing to undo if Awake found no PlayfabManager. The manager is looked up again below
    // because it may be gone by the time the screen is destroyed.
    if (!listening_)
        return;
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->RemoveOnSystemUpdate(inventoryToken_);
    listening_ = false;
}

void UnderworldManager::ShowStartLevel() {
    engine::Show(startLevel, HasPlayableLevel());
}

// Runs once from Start and again on each inventory update, so the start button and the currency
// texts follow a purchase without the buying code touching them.
void UnderworldManager::UpdateOrbs() {
    ShowStartLevel();
    const std::string orbs = std::to_string(PuzzleMaster::GetPlayerOrbsCount());
    for (const auto& text : ownedOrbs)
        engine::Write(text, orbs);
    if (PlayerInventory::GetPlayfabOwnedItem(kSpiritCoin))
        engine::Write(ownedCoins, UsesOf(kSpiritCoin));
    if (PlayerInventory::GetPlayfabOwnedItem(kSanctumKey))
        engine::Write(ownedKeys, UsesOf(kSanctumKey));
}

// Makes the tapped level the one that LoadPuzzleScene will start. The terms are stored
// untranslated next to the button and number, while the labels receive the translated text. The
// cost is part of the callback's signature but plays no role here.
void UnderworldManager::SetLastClick(std::int32_t level, std::int32_t, const std::string& levelName,
                                     const std::string& levelDesc, bool activeRewards, PuzzleButton* button) {
    lastClickedButton = button;
    lastClickedLevel = level;
    levelNameTerm = levelName;
    levelDescriptionTerm = levelDesc;
    engine::Write(levelNameObject, Translate(levelName));
    engine::Write(levelDescriptionObject, Translate(levelDesc));
    // The two are opposites, so once a level has been chosen exactly one is meant to show: the
    // loot while it can still be earned, the cleared mark afterwards. Build hides both until then.
    engine::Show(clearedIcon, !activeRewards);
    engine::Show(clearLoot, activeRewards);
}

// Opens the purchase window for a level. Nothing is bought here: the work waits in the callback
// given to the window, which finds the button again through lastClickedButton.
void UnderworldManager::UnlockLevel(std::int32_t level, std::int32_t cost, PuzzleButton* button) {
    lastClickedButton = button;
    PuzzleUnlockWindow* window = unlockLevelWindow.Get();
    if (window) {
        window->gameObject().SetActive(true);
        const engine::Handle<UnderworldManager> self(this);
        window->Setup(level, cost, [self] {
            UnderworldManager* screen = self.Get();
            if (!screen)
                return;
            // The button is held by a handle and can have been destroyed while the window was
            // open; then neither the unlock nor the refresh is attempted.
            PuzzleButton* bought = screen->lastClickedButton.Get();
            if (!bought)
                return;
            // The button is given SetLastClick as its callback, so the bought level can become the
            // chosen one by the same path as an ordinary tap.
            bought->UnlockLevel([self](std::int32_t n, std::int32_t price, const std::string& name,
                                       const std::string& desc, bool activeRewards, PuzzleButton* tapped) {
                if (UnderworldManager* again = self.Get())
                    again->SetLastClick(n, price, name, desc, activeRewards, tapped);
            });
            // The orbs the purchase took, and the start of the bought level, come with the refresh.
            if (PlayfabManager* manager = PlayfabManager::Instance())
                manager->UpdatePlayerInventory();
        });
    }
    ShowStartLevel();
}

void UnderworldManager::LoadPuzzleScene() {
    SoundManager::PlayEffect("Click");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    // The level comes from lastClickedLevel, which is either the default set in Start or the last
    // choice reported to SetLastClick.
    protocol::GameServerRequest request;
    request.level = lastClickedLevel;
    request.gameMode = protocol::GameMode::Underworld;
    request.mineType = protocol::MineType::Gold;
    request.stageType = protocol::StageType::Normal;
    // The callback uses nothing of this screen, so it still works if the panel has been closed in
    // the meantime.
    manager->StartGame(request, [] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->DisplayLoadingBar(true);
    });
}

void UnderworldManager::ClosePanel() {
    SoundManager::PlayEffect("Click");
    // The scene is closed by name, so kSceneName must match the name under which it was added.
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void UnderworldManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "Underworld");
    // The screen's references are set before it wakes, as a scene's saved values are.
    root.SetActive(false);
    auto& screen = root.AddComponent<UnderworldManager>();
    screen.puzzleButton = PuzzleButton::kTemplate;
    screen.sOMShopItemView = SOMShopItemView::kTemplate;
    screen.battlePassItemSOMView = BattlePassItemSOMView::kTemplate;

    engine::Object& orbs = root.AddChild("Currencies");
    engine::MakeText(orbs, "OrbsLabel", "Orbs");
    // ownedOrbs is a list, and UpdateOrbs writes the same count to each entry; this layout
    // supplies one.
    screen.ownedOrbs.emplace_back(&engine::MakeText(orbs, "Orbs", "0"));
    engine::MakeText(orbs, "CoinsLabel", "Spirit coins");
    screen.ownedCoins = &engine::MakeText(orbs, "Coins", "0");
    engine::MakeText(orbs, "KeysLabel", "Sanctum keys");
    screen.ownedKeys = &engine::MakeText(orbs, "Keys", "0");

    engine::Object& levels = root.AddChild("Levels");
    screen.toggleGroup = &levels.AddComponent<engine::ToggleGroup>();
    screen.toggleGroup.Get()->allowSwitchOff = true;
    screen.puzzleLevelsParent = &levels;
    engine::Object& chosen = root.AddChild("ChosenLevel");
    screen.levelNameObject = &engine::MakeText(chosen, "LevelName", "");
    screen.levelDescriptionObject = &engine::MakeText(chosen, "LevelDescription", "");
    engine::Object& rewards = chosen.AddChild("Rewards");
    screen.rewards = &rewards;
    screen.clearLoot = &engine::MakeText(rewards, "ClearLoot", "First-clear loot").gameObject();
    screen.clearedIcon = &engine::MakeText(rewards, "ClearedIcon", "Cleared").gameObject();
    screen.clearLoot.Get()->SetActive(false);
    screen.clearedIcon.Get()->SetActive(false);
    screen.startLevel = &engine::MakeButton(root, "StartLevel", "Start");
    screen.startLevel.Get()->onClick.AddPersistentListener(
        engine::Wire(&screen, &UnderworldManager::LoadPuzzleScene));

    engine::Object& sanctum = root.AddChild("Sanctum");
    engine::MakeText(sanctum, "HighestLevelLabel", "Highest sanctum level");
    // "0" stays on screen until LoadSanctumStatistic gets its answer, and also when that request
    // fails.
    screen.highestLevel = &engine::MakeText(sanctum, "HighestLevel", "0");
    engine::MakeText(sanctum, "FreeEntryLabel", "Free entries");
    screen.freeEntry = &engine::MakeText(sanctum, "FreeEntry", "");
    screen.remainTime = &engine::MakeText(sanctum, "RemainTime", "");
    screen.remainWeeklyTime = &engine::MakeText(sanctum, "RemainWeeklyTime", "");
    engine::MakeButton(sanctum, "StartSanctum", "Enter the sanctum")
        .onClick.AddPersistentListener(engine::Wire(&screen, &UnderworldManager::LoadSanctumOfMysteries));
    screen.rewardParents = &sanctum.AddChild("Pass");
    engine::Object& shop = sanctum.AddChild("Shop");
    screen.weaponsShopParent = &shop.AddChild("Weapons");
    screen.resourcesShopParent = &shop.AddChild("Resources");
    // Orb offers share this single view, so it is made here and not per offer. It has to exist
    // before the root is activated, because Awake fills the shop. If it cannot be made, the handle
    // stays empty and BuildSanctumShop passes over the orb offers.
    engine::Object* trade =
        engine::Engine::Current().resources().Instantiate(SOMShopItemView::kTemplate, &shop);
    if (trade) {
        trade->SetName("OrbTrade");
        screen.orbTradeItemView = trade->GetComponent<SOMShopItemView>();
    }

    screen.unlockLevelWindow = &PuzzleUnlockWindow::Build(root);
    engine::MakeButton(root, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&screen, &UnderworldManager::ClosePanel));
    // Activation comes last: Awake and Start read the templates, parents and texts assigned above.
    root.SetActive(true);
}

} // namespace game
