/*
 * Fills and refreshes the arena panel. At each showing it updates the formation's stats and asks
 * the backend for the player's rank and the chest contents; the first showing also builds the
 * emotes and rewards. Backend answers and emote clicks reach the panel through a handle and do
 * nothing once it is gone. Emote choices change only a list kept here, whose index is the slot
 * number, until SaveEmotes hands it to the profile.
 */
#include "community/ArenaController.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "community/EmoteView.h"
#include "core/FirebaseHandler.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "core/SceneReferenceHandler.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "protocol/GameServerRecords.h"
#include "world/CampaignManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

using engine::Log;
using platform::backend::BackendError;

void StartBattle(protocol::GameMode mode) {
    SoundManager::PlayEffect("Click");
    protocol::GameServerRequest request;
    request.level = 1;
    request.gameMode = mode;
    request.mineType = protocol::MineType::Gold;
    request.stageType = protocol::StageType::Normal;
    if (PlayfabManager* requests = PlayfabManager::Instance())
        requests->StartGame(request);
    else
        Log::Error("No backend layer to start an arena game");
}

void RunNamedAction(const char* name) {
    SoundManager::PlayEffect("Click");
    if (SceneReferenceHandler* references = SceneReferenceHandler::Instance())
        references->ActiveObject(name);
    else
        Log::Warning("No scene offers the action {}", name);
}

} // namespace

void ArenaController::Awake() {
    // Instance follows showing and hiding, not creation.
}

void ArenaController::OnEnable() {
    // Claims the shared instance only when none is held; a second panel shown at the same time
    // still fills itself but leaves the instance with the first.
    if (!Instance()) {
        ClaimInstance(engine::InstancePolicy::KeepFirst, false);
        tookInstance = true;
    }
    UpdatePanel();
    if (shownOnce)
        return;
    // The emote and reward steps create objects without looking for earlier ones, so running them
    // again would show each entry twice. The refresh above has no such limit and runs at every
    // showing.
    shownOnce = true;
    SetupEmotes();
    SetupChests();
    SetupMatchHistory();
    SetupRewards();
}

void ArenaController::OnDisable() {
    ReleaseInstance();
    tookInstance = false;
}

void ArenaController::OnDestroy() {
    ReleaseInstance();
}

// Each full band adds one, up to 5: twice the band width gives 2, seven times gives 5, and
// anything below one band, negatives included, gives 0. The cap is applied in 64 bits before the
// cast, so a huge count cannot overflow the int.
int ArenaController::RankToggleIndex(std::int64_t trophies) {
    if (trophies < kBandWidth)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(trophies / kBandWidth, 5));
}

void ArenaController::UpdatePanel() {
    for (const std::string& hero : CharactersDataManager::GetFormation())
        if (!hero.empty())
            CharactersDataManager::UpdateCharacterStats(hero);
    ReadRank();
    ReadDrops();
    CampaignManager::RaiseTaskEnded("Arena", "Open");
}

void ArenaController::ReadRank() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<ArenaController> self(this);
    // Asks for a single row and takes it as the player's own. The answer may come after the panel
    // is destroyed, so the callback goes through the handle.
    backend->GetLeaderboardAroundPlayer(
        kTrophiesStatistic, 1,
        [self](const std::vector<platform::backend::PlayerLeaderboardEntry>& rows) {
            ArenaController* panel = self.Get();
            if (!panel)
                return;
            if (rows.empty()) {
                Log::Message("The arena board has no row of the player yet; the rank stays as shown");
                return;
            }
            panel->ApplyRank(rows.front());
        },
        [](const BackendError& error) { Log::Error("{}", error.message); });
}

void ArenaController::ApplyRank(const platform::backend::PlayerLeaderboardEntry& row) {
    // Position 0 is shown as rank 1. The trophies have to be stored before ChooseCorrectRank runs,
    // because it reads the member.
    engine::Write(playerRank, std::to_string(row.Position + 1));
    engine::Write(playerTrophies, std::to_string(row.StatValue));
    trophies = row.StatValue;
    ChooseCorrectRank();
}

void ArenaController::ChooseCorrectRank() {
    // Icon and toggle are chosen separately: the icon from rankViews, where no match keeps the old
    // picture, and the toggle from the band index, where an index without a toggle changes
    // nothing.
    if (const auto band = RankView::Find(rankViews, trophies))
        engine::Picture(rankIcon, band->rankIcon);
    const int index = RankToggleIndex(trophies);
    if (static_cast<std::size_t>(index) < rankToggles.size())
        if (engine::Toggle* toggle = rankToggles[static_cast<std::size_t>(index)].Get())
            toggle->SetIsOn(true);
    // Only indexes 2 and 3 are reported, that is, trophies from two up to just under four band
    // widths. The event is sent at each rank read within that range, not just on entering it.
    if (index != 2 && index != 3)
        return;
    auto* analytics = platform::analytics::CurrentAnalytics();
    if (!analytics)
        return;
    const Settings& settings = Settings::Current();
    analytics->TrackEvent(index == 2 ? settings.arenaThirdBandEventToken : settings.arenaFourthBandEventToken,
                          {{"playerid", Profile::GetProfileData().playerId.value_or("")}});
}

void ArenaController::ReadDrops() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<ArenaController> self(this);
    backend->GetTitleData(
        {kChestKeys[0], kChestKeys[1], kChestKeys[2]},
        [self](const platform::backend::TitleData& data) {
            if (ArenaController* panel = self.Get())
                panel->SetupNftDrops(std::map<std::string, std::string>(data.begin(), data.end()));
        },
        [](const BackendError& error) { Log::Error("{}", error.message); });
}

void ArenaController::SetupNftDrops(const std::map<std::string, std::string>& chestData) {
    GameManager* manager = GameManager::Instance();
    // The index ties each title data key to the chest parent at the same place. A missing key or
    // an unreadable text costs only that chest; the others are still filled.
    for (std::size_t kind = 0; kind < std::size(kChestKeys); ++kind) {
        const auto found = chestData.find(kChestKeys[kind]);
        if (found == chestData.end())
            continue;
        auto rewards = engine::ReadRecord<protocol::NftRewards>(std::string_view(found->second));
        if (!rewards) {
            Log::Error("The title data {} does not read: {}", kChestKeys[kind], rewards.error());
            continue;
        }
        for (const protocol::NftReward& reward : rewards->nft_rewards) {
            const std::string& id = reward.id;
            const auto record = PlayerInventory::GetItemDataBase(id);
            // Buttons are kept by reward id across refreshes, so a later call updates the existing
            // one. A reward listed in two chests shares one button, under whichever chest created
            // it. The index operator adds an empty entry for a new id, which is why a failed
            // creation below erases it again.
            engine::Handle<engine::Button>& button = createdNfts[id];
            if (!button) {
                engine::Object* parent = kind < chestParents.size() ? chestParents[kind].Get() : nullptr;
                engine::Object* made = manager && parent ? manager->CreateGO(nftDropButton, parent) : nullptr;
                engine::Button* widget = made ? made->GetComponent<engine::Button>() : nullptr;
                if (!widget) {
                    createdNfts.erase(id);
                    continue;
                }
                // Attached only at creation, so refreshes do not stack up listeners. The item
                // record is captured by value and stays the one found at that moment.
                widget->onClick.AddListener([record] {
                    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
                        effects->ShowItemDescription(record);
                });
                button = widget;
            }
            engine::Object& object = button->gameObject();
            if (object.childCount() < 3)
                continue;
            if (auto* image = object.child(0).GetComponent<engine::Image>())
                image->sprite = record ? GameManager::GameSprite(record->itemSprite) : std::string();
            const auto document = FirebaseHandler::Instance()
                                      ? FirebaseHandler::Instance()->GetDropItemData(id)
                                      : std::optional<platform::docdb::DocumentSnapshot>();
            // The picture is already set by now; missing counters hold back only the two texts,
            // which a later refresh can fill.
            if (!document) {
                Log::Warning("No drop counters of {} yet; its button keeps its texts", id);
                continue;
            }
            if (auto* supply = object.child(1).GetComponent<engine::Text>())
                supply->text = fmt::format("{}/{}", document->GetInt("remainItems").value_or(0),
                                           document->GetInt("totalItems").value_or(0));
            if (auto* halving = object.child(2).GetComponent<engine::Text>())
                halving->text = fmt::format("Halving: {}", document->GetInt("currentHalving").value_or(0));
        }
    }
}

void ArenaController::SetupEmotes() {
    const auto saved = Profile::GetProfileData().emotes;
    lastSavedEmotes.clear();
    // Null entries become empty strings instead of being dropped, so positions hold: A, null, B
    // becomes A, blank, B, and B stays in the third slot.
    if (saved)
        for (const auto& emote : *saved)
            lastSavedEmotes.push_back(emote.value_or(""));
    GameManager* manager = GameManager::Instance();
    const auto& owned = PlayerInventory::PlayerEmotes();
    for (const auto& item : owned) {
        engine::Object* made =
            manager && emoteParent ? manager->CreateGO(emoteView, emoteParent.Get()) : nullptr;
        auto* view = made ? made->GetComponent<EmoteView>() : nullptr;
        if (!view)
            continue;
        const engine::Handle<ArenaController> self(this);
        const std::string id = item.ItemId;
        const std::string name = item.DisplayName;
        view->Setup(GameManager::IconSprite(id), name, [self, id, name] {
            if (ArenaController* panel = self.Get())
                panel->UpdateEmotes(id, name);
        });
    }
    for (std::size_t i = 0; i < playerEmotes.size(); ++i) {
        EmoteView* slot = playerEmotes[i].Get();
        if (!slot)
            continue;
        if (i >= lastSavedEmotes.size() || lastSavedEmotes[i].empty()) {
            slot->SetDefault();
            continue;
        }
        const std::string& id = lastSavedEmotes[i];
        // Only the name depends on ownership: a saved emote missing from the inventory keeps its
        // slot and picture but gets an empty name.
        const auto ownedEmote =
            std::find_if(owned.begin(), owned.end(), [&](const auto& item) { return item.ItemId == id; });
        const engine::Handle<ArenaController> self(this);
        const int index = static_cast<int>(i);
        slot->Setup(GameManager::IconSprite(id),
                    ownedEmote == owned.end() ? std::string() : ownedEmote->DisplayName, [self, index] {
                        if (ArenaController* panel = self.Get())
                            panel->RemoveEmote(index);
                    });
    }
}

void ArenaController::UpdateEmotes(const std::string& emote, const std::string& emoteName) {
    if (playerEmotes.empty())
        return;
    // The first blank slot wins, then the place just past the list's end; if all slots are taken,
    // slot 0 is replaced. With four slots, A, blank, C picks 1; A, B picks 2; A, B, C, D picks 0.
    // The list is not searched for the same emote, so one can fill two slots.
    std::size_t slot = 0;
    const auto blank = std::find(lastSavedEmotes.begin(), lastSavedEmotes.end(), std::string());
    if (blank != lastSavedEmotes.end() &&
        static_cast<std::size_t>(blank - lastSavedEmotes.begin()) < playerEmotes.size())
        slot = static_cast<std::size_t>(blank - lastSavedEmotes.begin());
    else if (lastSavedEmotes.size() < playerEmotes.size())
        slot = lastSavedEmotes.size();
    if (lastSavedEmotes.size() <= slot)
        lastSavedEmotes.resize(slot + 1);
    lastSavedEmotes[slot] = emote;
    if (EmoteView* view = playerEmotes[slot].Get()) {
        const engine::Handle<ArenaController> self(this);
        // The handler keeps the slot number, not the emote, so a click clears whatever the slot
        // holds by then.
        const int index = static_cast<int>(slot);
        view->Setup(GameManager::IconSprite(emote), emoteName, [self, index] {
            if (ArenaController* panel = self.Get())
                panel->RemoveEmote(index);
        });
    }
}

void ArenaController::RemoveEmote(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= lastSavedEmotes.size())
        return;
    // Blanked, not erased: erasing would shift the later emotes away from the slots that show
    // them. UpdateEmotes looks for such a gap before it extends the list.
    lastSavedEmotes[static_cast<std::size_t>(index)] = "";
    if (static_cast<std::size_t>(index) < playerEmotes.size())
        if (EmoteView* view = playerEmotes[static_cast<std::size_t>(index)].Get())
            view->SetDefault();
}

void ArenaController::SaveEmotes() {
    Profile::UpdateEmotes(lastSavedEmotes);
}

void ArenaController::SetupRewards() {
    const auto& table = LoginManager::titleData();
    // An absent key and an empty text are treated alike: that table is skipped without an error.
    const auto read = [&table](const char* key) -> std::string {
        const auto found = table.find(key);
        return found == table.end() ? std::string() : found->second;
    };
    if (const std::string text = read("ArenaSeasonRewards"); !text.empty()) {
        auto season = engine::JsonHelper::FromJson<ArenaSeasonRewards>(text);
        if (season)
            arenaSeasonRewards = std::move(season).value();
        else
            Log::Error("The title data ArenaSeasonRewards does not read: {}", season.error());
    }
    const std::string text = read("ArenaRankRewards");
    if (text.empty())
        return;
    auto ranks = engine::JsonHelper::FromJson<ArenaRankRewards>(text);
    if (!ranks) {
        Log::Error("The title data ArenaRankRewards does not read: {}", ranks.error());
        return;
    }
    // Stored before the manager check, so the table is kept even when no reward can be drawn.
    arenaRankRewards = std::move(ranks).value();
    GameManager* manager = GameManager::Instance();
    if (!manager)
        return;
    // Entry i goes under parent i, and the shorter list ends the loop: five ranks with three
    // parents draw three.
    for (std::size_t i = 0; i < arenaRankRewards.size() && i < rankRewardsParents.size(); ++i) {
        for (const RewardStruct& reward : arenaRankRewards[i].rewardStructs) {
            engine::Object* made = rankRewardsParents[i]
                                       ? manager->CreateGO(arenaRewardObject, rankRewardsParents[i].Get())
                                       : nullptr;
            if (!made)
                continue;
            // The icon set is tried only when the game set gives an empty result for the same
            // name.
            std::string picture = GameManager::GameSprite(reward.rewardIcon);
            if (picture.empty())
                picture = GameManager::IconSprite(reward.rewardIcon);
            if (auto* image = made->GetComponent<engine::Image>())
                image->sprite = picture;
            if (made->childCount() > 0)
                if (auto* amount = made->child(0).GetComponent<engine::Text>())
                    amount->text = fmt::format("x{}", reward.amount);
        }
    }
}

void ArenaController::SearchMatch() {
    StartBattle(protocol::GameMode::Arena);
}

void ArenaController::OpenCreateRoom() {
    StartBattle(protocol::GameMode::Lobby);
}

void ArenaController::ClosePanel() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void ArenaController::OpenFormation() {
    RunNamedAction(kFormationAction);
}

void ArenaController::OpenArenaLeaderboard() {
    RunNamedAction(kLeaderboardAction);
}

void ArenaController::DisplayConfirmPanel(const std::string& text, std::function<void()> onClick) {
    PopupHandler* popup = PopupHandler::Instance();
    // Without a pop-up the action is dropped, not run unconfirmed.
    if (!popup) {
        Log::Error("No pop-up to ask: {}", text);
        return;
    }
    // The action is moved into the handler because it must outlast this call. An empty one is
    // accepted and leaves just the click sound.
    popup->DisplayPopup(
        text,
        [onClick = std::move(onClick)] {
            SoundManager::PlayEffect("Click");
            if (onClick)
                onClick();
        },
        true);
}

} // namespace game
