/*
 * Fills the stage panel and turns a click on its start button into a battle request. Opening
 * resets what the previous stage left, then writes the drops and enemies of the new one;
 * EnableHardMode is the one place that binds the start button, and both modes end in StartStage.
 * Two countings run side by side: selectedLevel and the enemy lookup count from 1, while the
 * shared SelectedLevel() and the drop lookup count from 0. Listeners on the reward buttons are
 * cleared on opening and added by ShowLevelDrops, so the two must run in that order.
 */
#include "world/LevelPanel.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "battle/GameController.h"
#include "core/CurrencyManager.h"
#include "core/FirebaseHandler.h"
#include "core/GameManager.h"
#include "core/InMemoryDataBase.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/ItemDropMaster.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardUIEffectManager.h"
#include "protocol/GameServerRecords.h"
#include "protocol/HeroStats.h"
#include "world/CampaignManager.h"
#include "world/EnemyInfo.h"
#include "world/LevelSelectionLogic.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

bool FoodPackage() {
    CurrencyManager::CheckFoodPackage();
    return CurrencyManager::FoodPackageActive();
}

void ShowItemDescription(const std::string& itemId) {
    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
        effects->ShowItemDescription(PlayerInventory::GetItemDataBase(itemId));
}

// A field that yields no integer counts as 0, so an incomplete document still gives a full supply
// line.
std::int32_t FieldOf(const platform::docdb::DocumentSnapshot& document, const char* field) {
    return document.GetInt(field).value_or(0);
}

} // namespace

void LevelPanel::Start() {
    CampaignManager::RaiseTaskEnded("Adventure", "Open");
}

void LevelPanel::RefreshFormation() {
    for (const std::string& hero : CharactersDataManager::GetFormation())
        if (!hero.empty())
            CharactersDataManager::UpdateCharacterStats(hero);
}

void LevelPanel::OpenSelectedLevelPanel(std::int32_t level, bool hardModeOffered, bool finished) {
    SoundManager::PlayEffect("Popup");
    hardModeAvailable = hardModeOffered;
    isFinished = finished;
    engine::Write(dropData, "");
    // The panel is reused for each stage, so the last stage's picture and click handler go first;
    // ShowLevelDrops may return without setting new ones.
    if (engine::Button* nft = nftButton.Get()) {
        nft->onClick.RemoveAllListeners();
        if (auto* image = nft->gameObject().GetComponent<engine::Image>())
            image->sprite = emptySprite;
    }
    engine::Show(extraRewardButton, false);
    if (engine::Button* extra = extraRewardButton.Get())
        extra->onClick.RemoveAllListeners();
    // Binds the start button to normal mode and resets the cost text. Its enemy rows still use the
    // earlier selectedLevel; ShowLevelEnemies below replaces them.
    EnableHardMode(false);
    // Must be read before Show, which would make it true. The formation is updated only when the
    // panel goes from hidden to shown, not when another stage is picked while it is open.
    const bool wasShown = panel.Get() && panel.Get()->activeSelf();
    engine::Show(panel, true);
    if (!wasShown)
        RefreshFormation();

    LevelSelectionLogic::SelectedLevel() = level - 1;
    engine::Write(levelNumber,
                  fmt::format("{} {}", engine::Engine::Current().localization().Translate("Level"), level));
    ShowLevelDrops(level - 1);
    engine::Show(clearedRewared, finished);

    const std::int32_t food = Profile::GetFood();
    const bool package = FoodPackage();
    // Measured against the normal cost even where hard mode is offered: with 7 food and no package
    // Start is enabled, but the hard-mode switch stays hidden because it needs 10.
    if (engine::Button* start = startButton.Get())
        start->interactable = food >= kFoodCost || package;
    // Set before the switch is touched, since turning it on runs EnableHardMode, which reads
    // selectedLevel for its enemy rows.
    selectedLevel = level;
    ShowLevelEnemies(level, protocol::StageType::Normal);

    if (engine::Toggle* toggle = hardModeToggle.Get()) {
        toggle->gameObject().SetActive(false);
        // Switched off without notice, so that SetIsOn(true) below is a real change and runs
        // EnableHardMode. An offered and affordable hard mode is thus preselected, with the cost
        // at X10.
        toggle->SetIsOnWithoutNotify(false);
        if (hardModeOffered && (food >= kHardFoodCost || package)) {
            toggle->gameObject().SetActive(true);
            toggle->SetIsOn(true);
        }
    }
}

void LevelPanel::ShowLevelDrops(std::int32_t index) {
    // True from the first stage of the second chapter on; the whole first chapter goes without the
    // shard.
    engine::Show(extraShard, index > LevelSelectionLogic::kStagesPerChapter - 1);
    const std::string itemId = ItemDropMaster::GetLevelDropItem(index);
    const std::optional<ItemDB> record =
        itemId.empty() ? std::nullopt : PlayerInventory::GetItemDataBase(itemId);
    const FirebaseHandler* documents = FirebaseHandler::Instance();
    const auto supply = documents && !itemId.empty() ? documents->GetDropItemData(itemId) : std::nullopt;
    // The supply and the item record are independent: with a supply document but no record the
    // button shows the empty sprite, and the counts are still written. Counts of 40 and 100 with
    // halving 2 read "40/100 Halving: 2".
    if (supply) {
        if (engine::Button* nft = nftButton.Get()) {
            if (auto* image = nft->gameObject().GetComponent<engine::Image>())
                image->sprite = record ? GameManager::GameSprite(record->itemSprite) : emptySprite;
            nft->onClick.AddListener([itemId] { ShowItemDescription(itemId); });
        }
        engine::Write(dropData,
                      fmt::format(kDropFormat, FieldOf(*supply, "remainItems"),
                                  FieldOf(*supply, "totalItems"), FieldOf(*supply, "currentHalving")));
    }
    if (!record)
        return;
    // An unparsable category or None ends here, which leaves the extra reward hidden, as the
    // opening set it.
    const auto category = ItemEnumNames::ParseCategory(record->category);
    if (!category || *category == protocol::InventoryItemCategory::None)
        return;
    engine::Picture(extraRewardImage, GameManager::GameSprite(record->itemSprite));
    if (engine::Button* extra = extraRewardButton.Get())
        extra->onClick.AddListener([itemId] { ShowItemDescription(itemId); });
    engine::Show(extraRewardButton, true);
}

void LevelPanel::ShowLevelEnemies(std::int32_t level, protocol::StageType stageType) {
    // Old rows go before the checks, so a stage without layout data shows an empty list rather
    // than the enemies of the stage before.
    engine::DestroyChildren(enemyParent);
    engine::Object* parent = enemyParent.Get();
    const auto stage = InMemoryDataBase::GetMapLevelInfo(level);
    if (!parent || !stage)
        return;
    const bool hard = stageType == protocol::StageType::Hard;
    for (const protocol::LevelCharacterData& enemy : stage->enemyTeam) {
        protocol::LevelCharacterData unit = enemy;
        // The copy takes the preview level, leaving the stage's data untouched. Normal mode grows
        // the stats from level 0 and labels the row 1; hard mode uses 5 for both.
        unit.level = hard ? kHardEnemyLevel : 0;
        const protocol::LevelCharacterData stats = CalculateCharacterStats(unit, kMonster);
        engine::Object* row = engine::Engine::Current().resources().Instantiate(enemyInfo, parent);
        EnemyInfo* info = row ? row->GetComponent<EnemyInfo>() : nullptr;
        if (!info)
            continue;
        const auto details = GameController::LoadDetails(enemy.name.value_or(""));
        engine::Picture(info->icon, details ? details->rectIcon : std::string());
        engine::Write(info->attack, std::to_string(stats.attackPower));
        engine::Write(info->hp, std::to_string(stats.hp));
        engine::Write(info->def, std::to_string(stats.defense));
        engine::Write(info->level, hard ? "5" : "1");
    }
}

protocol::LevelCharacterData
LevelPanel::CalculateCharacterStats(const protocol::LevelCharacterData& currentData,
                                    const std::string& characterName) {
    const protocol::CharacterBaseStats base = CharactersDataManager::GetCharacterBaseStats(characterName);
    // Base and own value are added in 64 bits and held to the 32-bit range before growth, so
    // 2147483647 + 1 stays 2147483647 instead of overflowing. A negative result after growth
    // becomes 0.
    const auto grown = [level = currentData.level](std::int32_t baseValue, std::int32_t own,
                                                   std::int32_t multiplier) {
        const std::int64_t sum = static_cast<std::int64_t>(baseValue) + own;
        const auto held = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
        return std::max(0, protocol::GrownStatistic(held, multiplier, level));
    };
    protocol::LevelCharacterData result;
    // The rest is copied field by field, so a field added to LevelCharacterData must be added here
    // too or it keeps its default.
    result.name = currentData.name;
    result.level = currentData.level;
    result.ownerPlayfabId = currentData.ownerPlayfabId;
    result.attackRange = currentData.attackRange;
    result.attackPoints = currentData.attackPoints;
    result.movementRange = currentData.movementRange;
    result.energyType = currentData.energyType;
    result.energy = currentData.energy;
    result.activeSkillData = currentData.activeSkillData;
    result.passiveEffects = currentData.passiveEffects;
    result.inventoryItems = currentData.inventoryItems;
    result.attackPower = grown(base.baseAtk, currentData.attackPower, base.atkMultiplier);
    result.defense = grown(base.baseDef, currentData.defense, base.defMultiplier);
    result.hp = grown(base.baseHp, currentData.hp, base.hpMultiplier);
    return result;
}

void LevelPanel::EnableHardMode(bool on) {
    hardMode = on;
    // Handlers of the earlier mode must go, or one click would send a request for each. The new
    // one holds the mode by value but reads selectedLevel at the click, so it follows a later
    // change of stage.
    if (engine::Button* start = startButton.Get())
        start->onClick.RemoveAllListeners();
    ShowLevelEnemies(selectedLevel, on ? protocol::StageType::Hard : protocol::StageType::Normal);
    engine::Write(foodCost, on ? "X10" : "X5");
    if (engine::Button* start = startButton.Get())
        start->onClick.AddListener([this, on] {
            SoundManager::PlayEffect("Click");
            if (on)
                EatFoodToTravelHardMode(selectedLevel);
            else
                EatFoodToTravel(selectedLevel);
        });
}

void LevelPanel::EatFoodToTravel(std::int32_t level) {
    StartStage(level, protocol::StageType::Normal, kFoodCost);
}

void LevelPanel::EatFoodToTravelHardMode(std::int32_t level) {
    StartStage(level, protocol::StageType::Hard, kHardFoodCost);
}

void LevelPanel::StartStage(std::int32_t level, protocol::StageType stageType, std::int32_t cost) {
    // The food is checked again here because the button's state dates from the opening and knows
    // only the normal cost. Exactly enough passes, and an active package lets any amount through.
    if (Profile::GetFood() < cost && !FoodPackage()) {
        PlayfabManager::ShowPopup(kNotEnoughFood);
        return;
    }
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        engine::Log::Failure("Stage {} cannot start: there is no backend service", level);
        return;
    }
    protocol::GameServerRequest request;
    request.level = level;
    request.gameMode = protocol::GameMode::Stage;
    request.mineType = protocol::MineType::Gold;
    request.stageType = stageType;
    // The loading bar waits for the callback, so a start turned away by the checks above never
    // shows it.
    playfab->StartGame(request, [] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->DisplayLoadingBar(true);
    });
}

} // namespace game

namespace game {

void LevelPanel::BuildEnemyTemplate(engine::Object& root) {
    EnemyInfo::BuildTemplate(root);
}

LevelPanel& LevelPanel::Build(engine::Object& parent) {
    engine::Object& holder = parent.AddChild("LevelPanel");
    auto& screen = holder.AddComponent<LevelPanel>();
    // The component sits on the holder and only root below it is hidden, so closing the panel
    // leaves the component's own object active.
    engine::Object& root = engine::MakePanel(holder, "StagePanel");
    screen.panel = &root;
    screen.levelNumber = &engine::MakeText(root, "LevelNumber", "");
    engine::Object& cleared = engine::MakeText(root, "Cleared", "Cleared").gameObject();
    cleared.SetActive(false);
    screen.clearedRewared = &cleared;
    engine::Object& shard = engine::MakeText(root, "ExtraShard", "Shard drop").gameObject();
    shard.SetActive(false);
    screen.extraShard = &shard;
    engine::Button& nft = engine::MakeButton(root, "LimitedSupply", "Limited supply");
    auto& nftImage = nft.gameObject().AddComponent<engine::Image>();
    nftImage.sprite = screen.emptySprite;
    nftImage.described = true;
    screen.nftButton = &nft;
    screen.dropData = &engine::MakeText(root, "DropData", "");
    engine::Button& extra = engine::MakeButton(root, "ExtraReward", "Extra reward");
    auto& extraImage = engine::MakeImage(extra.gameObject(), "Image", "");
    extraImage.described = true;
    screen.extraRewardImage = &extraImage;
    extra.gameObject().SetActive(false);
    screen.extraRewardButton = &extra;
    engine::MakeText(root, "EnemiesTitle", "Enemies (level, attack, hp, defence)");
    screen.enemyParent = &root.AddChild("Enemies");
    engine::Toggle& hard = engine::MakeToggle(root, "HardMode", "Hard mode", false);
    hard.onValueChanged.AddPersistentListener(engine::Wire(&screen, &LevelPanel::EnableHardMode));
    hard.gameObject().SetActive(false);
    screen.hardModeToggle = &hard;
    screen.foodCost = &engine::MakeText(root, "FoodCost", "X5");
    screen.startButton = &engine::MakeButton(root, "StartButton", "Start");
    engine::Button& close = engine::MakeButton(root, "CloseButton", "Close");
    close.onClick.AddPersistentListener([&root] { root.SetActive(false); });
    screen.closeButton = &close;
    root.SetActive(false);
    return screen;
}

} // namespace game
