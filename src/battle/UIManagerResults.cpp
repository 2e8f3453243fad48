// The end of a battle on the battle interface: the game-end routine, the result panel of each game mode,
// the advert offer that doubles a won stage's gold and experience, and the buttons that lead on.
#include "battle/BattleTicks.h"
#include "battle/UIManager.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "battle/DamageDoneIcon.h"
#include "battle/DropInfo.h"
#include "battle/Utility.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/RewardedAdsHandler.h"
#include "core/Settings.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "net/MainNetworkManager.h"
#include "platform/ads/AdvertsClient.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "protocol/BattleResults.h"
#include "world/CampaignManager.h"
#include "world/SanctumRecords.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

using engine::Fill;
using engine::Handle;
using engine::Log;
using engine::Object;
using engine::Show;
using engine::Write;
using protocol::GameMode;

namespace {

// Takes the parameters by value so that the player's id can be added to them here. emplace leaves
// a "playerid" that the caller has already supplied. Without an analytics client the event is
// dropped.
void Track(const std::string& token, std::map<std::string, std::string> parameters) {
    if (auto* analytics = platform::analytics::CurrentAnalytics()) {
        parameters.emplace("playerid", Profile::GetProfileData().playerId.value_or(""));
        analytics->TrackEvent(token, parameters);
    }
}

// Asks the backend for the player's inventory again after rewards may have changed it. The routine
// at the battle's end passes false to work behind the panels, while the advert reward and giving
// up pass true.
void Refresh(bool showLoading) {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdatePlayerInventory({}, {}, showLoading);
}

// The picture of a drop: the game sprite of its type, else the icon of that name.
std::string DropPicture(const std::string& type) {
    // Without a game manager the answer is an empty string, the same as for a type that has
    // neither a sprite nor an icon, so callers have a single case for "no picture".
    const GameManager* game = GameManager::Instance();
    if (!game)
        return {};
    if (auto sprite = game->GetSprite(type))
        return *sprite;
    return game->assetsManager.GetIcon(type).value_or("");
}

// Shows the banner of the outcome and leaves the other one untouched, so the other has to be
// hidden already when this runs.
void Banner(const Handle<Object>& winBanner, const Handle<Object>& loseBanner, bool win) {
    battle_ticks::PlaySound(win ? "Win" : "Lose");
    Show(win ? winBanner : loseBanner, true);
}

} // namespace

// ---- The game-end routine ----

engine::Routine UIManager::DisplayGameEnd(std::string respond, protocol::GameMode mode, bool win) {
    // From now on a lost link is no battle to rejoin.
    *MainNetworkManager::gameEnded = true;
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdateMissionsData();
    // Requested before the wait below, so that the new inventory can arrive while the battle's
    // last moments still play.
    Refresh(false);
    if (engine::Animator* animator = view.skillAnimator.Get())
        animator->SetBool("Active", false);
    // The routine is suspended here. The response, mode and outcome are parameters taken by value,
    // so they live in the coroutine's own frame; references to the caller's objects could dangle
    // by the time it resumes.
    co_await engine::WaitForSeconds{kGameEndSeconds};
    co_await engine::NextFrame{};
    // SetupUI makes the button's object active again for the next level.
    if (engine::Button* skill = view.skillButton.Get())
        skill->gameObject().SetActive(false);
    // Listeners hear of the end, and the result is recorded, before a panel is looked up. Both
    // therefore happen for a mode without a panel too. ClearRows empties the recorded result
    // again.
    onGameEnded.Raise();
    gameEndShown = GameEndResult{mode, win, respond};
    // The table maps a mode to a member function of this class, which is called through the
    // pointer with the raw response. Each panel method parses that text itself, or ignores it.
    const auto panel = gameEndPanels.find(mode);
    // A spectator has no result panel.
    if (panel != gameEndPanels.end())
        (this->*(panel->second))(respond, win);
}

// Instantiates the template under the parent and fills its DropInfo. The handle returned is empty
// when the parent is gone, the template gives no copy or the copy carries no DropInfo, so callers
// that keep it must test it before use.
Handle<DropInfo> UIManager::AddCounter(const std::string& dropTemplate, const Handle<Object>& parent,
                                       const std::string& icon, int amount, const std::string& type) {
    Object* target = parent.Get();
    Object* copy = target ? engine::Engine::Current().resources().Instantiate(dropTemplate, target) : nullptr;
    DropInfo* info = copy ? copy->GetComponent<DropInfo>() : nullptr;
    if (!info)
        return {};
    info->Setup(icon, amount, false, type);
    return Handle<DropInfo>(info);
}

// Makes one counter for each entry and merges nothing: two entries of the same type give two
// counters. A missing type is passed on as an empty string. The handles are not kept, so these
// counters cannot be updated later.
void UIManager::ShowDrops(const std::vector<protocol::DroppedRewards>& drops, const std::string& dropTemplate,
                          const Handle<Object>& parent) {
    for (const protocol::DroppedRewards& drop : drops) {
        const std::string type = drop.itemType.value_or("");
        AddCounter(dropTemplate, parent, DropPicture(type), drop.amount, type);
    }
}

// ---- Arena and lobby ----

void UIManager::DisplayGameEndArena(const std::string& respond, bool) {
    // Raised before the response is read, so the task counts as finished after a win, a loss or an
    // unreadable result.
    CampaignManager::RaiseTaskEnded("Arena", "Finish");
    auto record = engine::ReadRecord<protocol::ArenaRespond>(respond);
    if (!record) {
        Log::Error("The arena result could not be read, so no result is shown: {}", record.error());
        return;
    }
    const ArenaEndGamePanel& panel = view.results.arena;
    Show(panel.panel, true);
    // The outcome comes from the winner's id in the record; the win flag handed to this method is
    // unnamed and unused. Both banners are then set explicitly, one on and one off.
    const bool won = record->winnerPlayfabId == LocalPlayerId();
    Show(panel.winBanner, won);
    Show(panel.loseBanner, !won);
    if (won) {
        battle_ticks::PlaySound("Win");
        Write(panel.trophies, fmt::format("+{}", record->winnerTrophies));
        const auto& chests = view.results.chestViews;
        // The record names the chest and the view's list translates that name into a sprite. A
        // name that is not in the list gives an empty sprite name.
        const auto chest =
            std::find_if(chests.begin(), chests.end(), [&](const ResultPanels::ChestView& entry) {
                return entry.chestName == record->chestName;
            });
        engine::Picture(panel.chestImage, chest == chests.end() ? "" : chest->chestSprite);
        Track(Settings::Current().arenaWinEventToken, {});
    } else {
        battle_ticks::PlaySound("Lose");
        // The minus sign is added here, so the record's value is treated as a plain amount: 8 is
        // shown as "-8".
        Write(panel.trophies, fmt::format("-{}", record->loserTrophies));
    }
    // The match is over, so neither button may take another tap. Reset makes the skill button
    // interactable again for a following level.
    for (const auto& button : {view.skillButton, view.endTurnButton})
        if (engine::Button* target = button.Get())
            target->interactable = false;
    if (engine::Animator* animator = view.skillAnimator.Get())
        animator->SetBool("Active", false);
    // The bars are left full and their texts blank, so no value from the last turn stands beside
    // the result.
    Fill(view.healthPerc, 1);
    Write(view.healthText, "");
    Write(view.resourceText, "");
    Fill(view.resourcePerc, 1);

    const auto& one = record->playerOnedamage.unitDamages;
    const auto& two = record->playerTwodamage.unitDamages;
    // With no damage rows on either side there is nothing to rank, and the rest of the panel is
    // already complete.
    if (one.empty() && two.empty())
        return;
    // Both sides are measured against one value. With 40 and 70 on one side and 70 and 20 on the
    // other, the highest is 70, and the row of each unit with 70 is marked.
    const int highest = Utility::SetTheHighestDamage(one, two);
    engine::Resources& resources = engine::Engine::Current().resources();
    // The pairs hold pointers to the damage lists, which avoids copying them, and tie each list to
    // the parent its rows belong under.
    for (const auto& [damages, parent] :
         {std::pair{&one, panel.playerOneParent}, std::pair{&two, panel.playerTwoParent}}) {
        for (const protocol::UnitDamage& unit : *damages) {
            Object* target = parent.Get();
            Object* copy = target ? resources.Instantiate(panel.damageDoneIcon, target) : nullptr;
            auto* row = copy ? copy->GetComponent<DamageDoneIcon>() : nullptr;
            if (!row)
                continue;
            // Every unit whose damage is the highest is the match's best, on either side.
            const auto details =
                std::find_if(cachedUnitDetails.begin(), cachedUnitDetails.end(), [&](const auto& entry) {
                    // AddCharacterInfo also stores empty entries for heroes without details, so an
                    // entry has to be tested before its name is read.
                    return entry && entry->unitName == unit.unitInfo.unitName;
                });
            // A unit without cached details still gets its row and damage, with an empty icon
            // name.
            row->Setup(details == cachedUnitDetails.end() ? "" : (*details)->rectIcon, unit.damage,
                       unit.damage == highest);
        }
    }
}

// ---- Stage and event ----

void UIManager::DisplayGameEndStage(const std::string& respond, bool win) {
    ShowStageResult(respond, win, true);
}

// Shares the stage's panel but passes false for the stage flag, which leaves out the catalogue
// look-up, the campaign tasks and the analytics events.
void UIManager::DisplayGameEndEvent(const std::string& respond, bool win) {
    ShowStageResult(respond, win, false);
}

// On a loss this shows the banner and returns without reading the response. On a win it shows the
// server's drops, copies the counters gathered during battle, lights the stars and, for a stage,
// reports the progress.
void UIManager::ShowStageResult(const std::string& respond, bool win, bool stage) {
    const StageEndGamePanel& panel = view.results.stage;
    const Settings& settings = Settings::Current();
    Show(panel.panel, true);
    if (!win) {
        Banner(panel.winBanner, panel.loseBanner, false);
        if (stage)
            Track(settings.stageEndEventToken, {{"stage", std::to_string(level)}, {"result", "lose"}});
        return;
    }
    battle_ticks::PlaySound("Win");
    auto record = engine::ReadRecord<protocol::StageRespond>(respond);
    if (!record) {
        Log::Error("The stage result could not be read; its drops and stars are not shown: {}",
                   record.error());
        // The win itself does not depend on the text, so an empty record stands in for it. The
        // banner, the counters copied from the battle and the stage's win event still follow.
        record = protocol::StageRespond{};
    }
    Show(panel.winBanner, true);
    for (const protocol::DroppedRewards& drop : record->droppedRewards) {
        const std::string type = drop.itemType.value_or("");
        // An event never consults the catalogue, so each of its drops takes the counter path
        // below.
        const auto item = stage ? PlayerInventory::GetItemDataBaseBySprite(type) : std::nullopt;
        if (!item) {
            AddCounter(panel.dropInfo, panel.dropsParent, DropPicture(type), drop.amount, type);
            continue;
        }
        // An item of the catalogue comes in the reward pop-up.
        auto queue = std::make_shared<RewardQueue>();
        // The queue is shared and captured by value below, so it stays alive if the panel calls
        // back after this function has returned. Each catalogue item has a queue and a pop-up
        // request of its own.
        const GameManager* game = GameManager::Instance();
        queue->push_back(RewardModel{game ? game->GetSprite(item->itemSprite).value_or("") : "",
                                     item->weaponName, drop.amount, item->type == "NFT"});
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->Open(RewardController::kPanelName, [queue] {
                // The controller is looked up when the callback runs, not when the panel is
                // requested, as it may not exist until the panel is open.
                if (RewardController* rewards = RewardController::Instance())
                    rewards->DisplayReward(queue);
            });
    }
    // Rebuilt for each won battle, pairing an item type with its counter on this panel.
    // UpdateAdRewards searches this list by type, so leftovers from an earlier stage would be
    // found first. The server's drops added above are not entered in it.
    dropInfosEndGame.clear();
    for (const DropCounter& counter : dropInfos) {
        const DropInfo* info = counter.info.Get();
        // DisplayDrops keeps an entry even when its view could not be made, so an empty handle is
        // possible here.
        if (!info)
            continue;
        dropInfosEndGame.push_back(
            {counter.itemType, AddCounter(panel.dropInfo, panel.dropsParent, info->GetDropInfoSprite(),
                                          info->GetDropInfoTotal(), counter.itemType)});
    }
    const bool hard = record->stageType == protocol::StageType::Hard;
    // The server's star count is bounded by the stars the panel has.
    const auto stars = static_cast<std::size_t>(std::max(record->stars, 0));
    // A negative count was raised to 0 before the conversion, because -1 as std::size_t would
    // become a huge number. A count of 5 on a panel of 3 is logged, and the loop below stops at 3.
    if (stars > panel.stars.size())
        Log::Error("The stage result has {} stars for a panel of {}", record->stars, panel.stars.size());
    for (std::size_t j = 0; j < stars && j < panel.stars.size(); ++j)
        if (engine::Animator* star = panel.stars[j].Get())
            star->SetTrigger(hard ? "Hard" : "Normal");
    // An event is finished here; what follows concerns campaign progress.
    if (!stage)
        return;
    if (hard)
        CampaignManager::RaiseTaskEnded("Stage", "Hard");
    if (level == 11)
        CampaignManager::RaiseTaskEnded("Stage", "10");
    // The tokens are keyed by the level in decimal text, so level 20 looks for "20". A milestone
    // event is sent in addition to the ordinary win event below.
    const auto milestone = settings.stageMilestoneEventTokens.find(std::to_string(level));
    if (milestone != settings.stageMilestoneEventTokens.end())
        Track(milestone->second, {});
    Track(settings.stageEndEventToken, {{"stage", std::to_string(level)}, {"result", "win"}});
}

// ---- Boss, underworld, mine, sanctum, tutorial ----

namespace {

// A drop list in its {"Items":[...]} form; none for an empty text, and none (logged) for a bad one.
std::vector<protocol::DroppedRewards> DropList(const std::string& respond) {
    if (respond.empty())
        return {};
    auto drops = engine::JsonHelper::FromJson<protocol::DroppedRewards>(respond);
    if (!drops) {
        Log::Error("The result's drop list could not be read: {}", drops.error());
        return {};
    }
    return *drops;
}

} // namespace

void UIManager::DisplayGameEndBoss(const std::string& respond, bool win) {
    const BossEndGamePanel& panel = view.results.boss;
    // Read whatever the outcome, so drops that come with a lost boss battle are shown too. The
    // finished task is likewise raised for a win and a loss.
    const auto drops = DropList(respond);
    Show(panel.panel, true);
    Banner(panel.winBanner, panel.loseBanner, win);
    ShowDrops(drops, panel.dropInfo, panel.dropsParent);
    CampaignManager::RaiseTaskEnded("Boss", "Finish");
}

void UIManager::DisplayGameEndUnderWorld(const std::string& respond, bool win) {
    const UnderworldEndGamePanel& panel = view.results.underworld;
    std::vector<protocol::DroppedRewards> drops;
    Show(panel.panel, true);
    Banner(panel.winBanner, panel.loseBanner, win);
    // Set in both directions: a loss offers another try, and a win hides a button left over from
    // an earlier loss.
    Show(panel.restartLevelButton, !win);
    if (win) {
        // The response is parsed on a win only. After a loss the list stays empty and ShowDrops
        // adds nothing.
        drops = DropList(respond);
        CampaignManager::RaiseTaskEnded("Underworld", "Finish");
    }
    ShowDrops(drops, panel.dropInfo, panel.dropsParent);
}

void UIManager::DisplayGameEndMine(const std::string&, bool win) {
    const MineEndGamePanel& panel = view.results.mine;
    Show(panel.panel, true);
    Banner(panel.winBanner, panel.loseBanner, win);
    // This panel has no drops and ignores the response. The outcome decides whether the way to the
    // next level is open.
    Show(panel.nextLevelButton, win);
    CampaignManager::RaiseTaskEnded("Mines", "1");
}

void UIManager::DisplayGameEndSOM(const std::string&, bool win) {
    const SOMEndGamePanel& panel = view.results.som;
    Show(panel.panel, true);
    Banner(panel.winBanner, panel.loseBanner, win);
    Show(panel.nextLevelButton, win);
    Show(panel.progressBar, !win);
    // The button outlives a single result, so old listeners go first; otherwise one tap would also
    // run the action of an earlier outcome. After a win it opens the quit panel, and after a loss
    // it quits directly.
    if (engine::Button* town = panel.townButton.Get()) {
        town->onClick.RemoveAllListeners();
        if (win)
            town->onClick.AddListener([quit = panel.quitPanel] { Show(quit, true); });
        else
            town->onClick.AddListener(engine::Wire(this, &UIManager::OnQuitGameClicked));
    }
    CampaignManager::RaiseTaskEnded("Mines", "1");
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // The answer can arrive after the interface is gone, so the callback holds a handle and
    // resolves it on arrival instead of relying on the bare pointer.
    backend->GetUserReadOnlyData(
        {PersonalSOMEntry::kKey},
        [self = Handle<UIManager>(this)](const platform::backend::UserData& data) {
            UIManager* ui = self.Get();
            if (!ui)
                return;
            // A player without this entry is passed on as an empty text, which ShowSanctumTiers
            // takes as a fresh record and not as an error.
            const std::string* entry = platform::backend::FindValue(data, PersonalSOMEntry::kKey);
            ui->ShowSanctumTiers(entry ? *entry : std::string());
        },
        // The tiers stay as they are.
        [](const platform::backend::BackendError&) {});
}

void UIManager::ShowSanctumTiers(const std::string& entryText) {
    PersonalSOMEntry entry;
    if (!entryText.empty()) {
        auto read = engine::ReadRecord<PersonalSOMEntry>(entryText);
        if (!read) {
            Log::Error("The sanctum record could not be read, so the tiers stay as they are: {}",
                       read.error());
            return;
        }
        entry = *read;
    }
    std::vector<BattlePassSOMItem> tiers;
    const auto& titleData = LoginManager::titleData();
    // The tiers are configuration from the title data, separate from the player's own record. If
    // they are missing or unreadable the list stays empty and both searches below find nothing.
    if (const auto found = titleData.find(BattlePassSOMItem::kTitleKey); found != titleData.end()) {
        auto read = engine::JsonHelper::FromJson<BattlePassSOMItem>(found->second);
        if (read)
            tiers = std::move(*read);
        else
            Log::Error("The sanctum pass tiers could not be read: {}", read.error());
    }
    const auto reached = std::find_if(tiers.begin(), tiers.end(),
                                      [&](const auto& tier) { return tier.level <= entry.amountOfEntries; });
    // The first tier in list order above the player's count. The bar divides the count by that
    // tier's level, starting from zero and not from the tier before: 12 entries towards a tier at
    // 20 fill 12 / 20 = 0.6. The casts to float matter, since the integer division would give 0.
    const auto next = std::find_if(tiers.begin(), tiers.end(),
                                   [&](const auto& tier) { return tier.level > entry.amountOfEntries; });
    const SOMEndGamePanel& panel = view.results.som;
    Write(panel.currentTier, std::to_string(reached == tiers.end() ? 0 : reached->level));
    Write(panel.nextTier, std::to_string(next == tiers.end() ? 0 : next->level));
    // With every tier reached there is no next one to measure against: the bar is full.
    Fill(panel.progressBarImage,
         next == tiers.end() ? 1.0f
                             : static_cast<float>(entry.amountOfEntries) / static_cast<float>(next->level));
}

// The tutorial has no panel here and ends on the winning sound whatever the outcome.
void UIManager::DisplayGameTutorial(const std::string&, bool) {
    battle_ticks::PlaySound("Win");
}

// ---- The advert offer ----

void UIManager::DisplayAdPanel() {
    const ResultPanels& results = view.results;
    Show(results.adPanel, true);
    // Reads the live battle counters, not their copies on the result panel, so it has to run
    // before ClearRows empties that list.
    for (const DropCounter& counter : dropInfos) {
        const DropInfo* info = counter.info.Get();
        // The offer covers the types "EXP" and "GD"; counters of other types, and those without a
        // view, are left out.
        if (!info || (counter.itemType != "EXP" && counter.itemType != "GD"))
            continue;
        // This is a preview of the doubled total: 150 is offered as 300. The result panel keeps
        // its amounts until UpdateAdRewards receives the rewards.
        AddCounter(results.adDropInfo, results.adDropParent, info->GetDropInfoSprite(),
                   engine::SaturatingMultiply(info->GetDropInfoTotal(), 2), counter.itemType);
    }
}

void UIManager::OnWatchAdClicked() {
    battle_ticks::PlaySound("Click");
    // The callback is optional and runs before the advert is requested.
    if (watchAd)
        watchAd();
    ShowRewardedAdvert();
}

void UIManager::ShowRewardedAdvert() {
    const Handle<UIManager> self(this);
    // One ending serves both callbacks, with true for a watched advert and false for an error. It
    // holds a handle because an advert may outlast the interface: a vanished interface is ignored
    // silently, while one without a finishAd callback is logged.
    const auto finish = [self](bool watched) {
        UIManager* ui = self.Get();
        if (ui && ui->finishAd)
            ui->finishAd(watched);
        else if (ui)
            Log::Error("The advert ended with no agent to report it");
    };
    // No advert ready: nothing goes to the server and the offer stays for another tap.
    RewardedAdsHandler::ShowAd(
        [finish](const platform::ads::AdPlacement&, const platform::ads::AdInfo&) { finish(true); },
        [finish](const platform::ads::AdError&, const platform::ads::AdInfo&) { finish(false); });
}

void UIManager::UpdateAdRewards(const std::vector<protocol::DroppedRewards>& droppedRewards) {
    battle_ticks::PlaySound("LevelingUp");
    for (const protocol::DroppedRewards& reward : droppedRewards) {
        const std::string type = reward.itemType.value_or("");
        // Finds the counters that ShowStageResult copied to the result panel. A reward whose type
        // has no counter there is passed over, and no new counter is made for it.
        const auto counter = std::find_if(dropInfosEndGame.begin(), dropInfosEndGame.end(),
                                          [&](const DropCounter& entry) { return entry.itemType == type; });
        if (counter != dropInfosEndGame.end())
            if (DropInfo* info = counter->info.Get())
                info->UpdateDrop(reward.amount);
    }
    // The offer is withdrawn once its reward has been applied, and the inventory is fetched again
    // to match.
    Show(view.results.adPanel, false);
    Refresh(true);
}

// ---- Leaving and continuing ----

void UIManager::RaiseMineClose() const {
    // The next-level, give-up and quit buttons all call this, so the mode is tested here once and
    // not in each of them.
    if (gameMode == GameMode::Mine)
        CampaignManager::RaiseTaskEnded("Mines", "Close");
}

void UIManager::OnNextLevelClicked() {
    battle_ticks::PlaySound("Click");
    // The action is optional; without one the tap still gives its sound and, in a mine, the
    // closing task.
    if (nextLevelAction)
        nextLevelAction();
    RaiseMineClose();
}

void UIManager::OnRestartLevelClicked() {
    battle_ticks::PlaySound("Click");
    if (restartLevelAction)
        restartLevelAction();
}

void UIManager::OnGiveupClicked() {
    battle_ticks::PlaySound("Click");
    // Raised before the leave action, while this interface is certain to be in place.
    RaiseMineClose();
    if (leaveGame)
        leaveGame();
    Refresh(true);
    *MainNetworkManager::gameEnded = true;
}

void UIManager::OnQuitGameClicked() {
    battle_ticks::PlaySound("Click");
    RaiseMineClose();
    *MainNetworkManager::gameEnded = true;
    // The flag above has to be set before the client stops, because stopping ends the link and a
    // link lost without the flag would count as a battle to rejoin.
    MainNetworkManager::StopClient();
}

} // namespace game
