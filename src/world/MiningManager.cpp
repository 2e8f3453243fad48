/*
 * Runs the mine screen, where a pick-axe or an active mine package opens the gold and rune mines.
 * While enabled, it listens for currency updates and switches the mine buttons to match. Start
 * asks the backend for the dungeon statistic, which is shown and also stored in the preferences.
 * Both mine buttons end in StartRun, which tests the entry condition once more before it starts
 * the battle.
 */
#include "world/MiningManager.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/CurrencyManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersDataManager.h"
#include "platform/backend/BackendClient.h"
#include "protocol/GameServerRecords.h"
#include "shops/ExchangeManager.h"
#include "world/BattleStart.h"
#include "world/TownBuildingLockManager.h"

namespace game {

using engine::Log;

void MiningManager::OnEnable() {
    // The subscription calls back later, so it holds a handle that can be checked instead of a
    // bare pointer to the screen.
    const engine::Handle<MiningManager> self(this);
    currencyToken_ = Profile::SubscribeToCurrenyUpdate([self] {
        if (MiningManager* screen = self.Get())
            screen->CheckMineTicketStatus();
    });
    // Marks currencyToken_ as held, so that OnDisable gives back only a token that was really
    // taken.
    listening_ = true;
    for (const std::string& hero : CharactersDataManager::GetFormation())
        if (!hero.empty())
            CharactersDataManager::UpdateCharacterStats(hero);
    // Sets the buttons at once instead of leaving them as they are until the next currency update.
    CheckMineTicketStatus();
}

void MiningManager::Start() {
    GetHighestDungeonLevel();
}

void MiningManager::OnDisable() {
    if (listening_)
        Profile::UnsubscribeFromCurrenyUpdate(currencyToken_);
    listening_ = false;
}

void MiningManager::CheckMineTicketStatus() {
    // Either one is enough, and both mines share the result. StartRun tests the same condition, so
    // a change here belongs there too.
    const bool open = Profile::GetMineAxe() > 0 || CurrencyManager::MinePackageActive();
    for (const auto& handle : mineButtons)
        if (engine::Button* button = handle.Get())
            button->interactable = open;
}

// The answer arrives through a callback. Without a backend, or when the request fails, the text
// keeps what it shows, which is the 0 from Build on a new screen.
void MiningManager::GetHighestDungeonLevel() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<MiningManager> self(this);
    backend->GetPlayerStatistics(
        {kDungeonStatistic},
        [self](const std::vector<platform::backend::StatisticValue>& values) {
            MiningManager* screen = self.Get();
            if (!screen)
                return;
            // The statistic is picked out by name; if the answer does not contain it, the field,
            // the preference and the text all stay unchanged.
            for (const auto& value : values) {
                if (value.StatisticName != kDungeonStatistic)
                    continue;
                screen->HighestDungeonLevel = value.Value;
                engine::Engine::Current().prefs().SetInt(kLevelPreference, value.Value);
                Log::Message("Highest Dungeon level is {}", value.Value);
                engine::Write(screen->dungeonleveltext, std::to_string(value.Value));
            }
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("Highest Dungeon level konnte nicht gefunden wqerden {}", error.message);
        });
}

void MiningManager::GetEventLeaderboard(const std::string&) {}

void MiningManager::GoToGoldDungeon() {
    StartRun(true);
}

void MiningManager::GoToRuneDungeon() {
    StartRun(false);
}

void MiningManager::StartRun(bool gold) {
    SoundManager::PlayEffect("Click");
    // The buttons are only as current as the last check, so the condition is tested again at the
    // tap. With no pick-axe and no package, the player gets the message and no battle starts.
    if (Profile::GetMineAxe() <= 0 && !CurrencyManager::MinePackageActive()) {
        PlayfabManager::ShowPopup(kNoPickAxe);
        return;
    }
    StartFirstLevelBattle(protocol::GameMode::Mine,
                          gold ? protocol::MineType::Gold : protocol::MineType::MagicRunes);
}

void MiningManager::ClosePanel() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void MiningManager::OpenMinePanel() {
    TownBuildingLockManager::OpenPanel(kSceneName);
}

void MiningManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "Mines");
    // Inactive before the component is added, so that OnEnable and its button check wait until the
    // texts and buttons are wired; the last line then switches the screen on.
    root.SetActive(false);
    auto& screen = root.AddComponent<MiningManager>();
    engine::MakeText(root, "DungeonLevelLabel", "Deepest mine level");
    screen.dungeonleveltext = &engine::MakeText(root, "DungeonLevel", "0");
    screen.rankLevel = &engine::MakeText(root, "RankLevel", "");
    screen.rankLevel.Get()->gameObject().SetActive(false);
    auto& gold = engine::MakeButton(root, "GoldMine", "Gold mine");
    gold.onClick.AddPersistentListener(engine::Wire(&screen, &MiningManager::GoToGoldDungeon));
    auto& rune = engine::MakeButton(root, "RuneMine", "Rune mine");
    rune.onClick.AddPersistentListener(engine::Wire(&screen, &MiningManager::GoToRuneDungeon));
    // Only these two are switched by the ticket check. The button for getting pick-axes stays out
    // of the list, so it remains usable when the player has none.
    screen.mineButtons = {&gold, &rune};
    engine::MakeButton(root, "GetPickAxesButton", "Get pick-axes").onClick.AddPersistentListener([] {
        ExchangeManager::OpenAtTab(ExchangeManager::Tab::Mine);
    });
    engine::MakeButton(root, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&screen, &MiningManager::ClosePanel));
    root.SetActive(true);
}

} // namespace game
