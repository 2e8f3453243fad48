#pragma once

#include "community/RankView.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "protocol/ArenaRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Scene;
class Text;
class Toggle;
} // namespace engine

namespace platform::backend {
struct PlayerLeaderboardEntry;
}

namespace game {

class ChestView;
class EmoteView;

// One reward of a rank reward row: a sprite's name and the amount.
struct RewardStruct {
    std::string rewardIcon;
    std::int32_t amount = 0;
};
RECORD_JSON(RewardStruct, rewardIcon, amount)

// The rewards of one rank band, from the title data "ArenaRankRewards".
struct ArenaRankRewards {
    std::string rankName;
    std::vector<RewardStruct> rewardStructs;
};
RECORD_JSON(ArenaRankRewards, rankName, rewardStructs)

// The season's rewards, from the title data "ArenaSeasonRewards" (read and kept, not shown).
struct ArenaSeasonRewards {
    std::vector<std::string> rewardIcons;
};
RECORD_JSON(ArenaSeasonRewards, rewardIcons)

// An empty marker component of the arena's objects.
class ArenaData : public engine::Behaviour {};

// The arena panel ("ArenaPanel", added over the town): the player's trophies and rank, the rank bands'
// rewards, the live supply of the NFT items the arena chests drop, the emote loadout, the four chest
// slots and the match history; its buttons start matchmaking or the rooms' lobby. Instance is the shown
// panel (taken on showing when none, given up on hiding). Each showing re-reads the rank and the drop
// supplies; the first showing builds the emotes, chests, history and reward rows. The chest slots belong
// to the server: every change is a hosted function, after which the slots are read again.
class ArenaController : public engine::Behaviour, public engine::SingleInstance<ArenaController> {
public:
    static constexpr const char* kSceneName = "ArenaPanel";
    static constexpr const char* kDecreaseChestCooldown = "DecreaseChestCooldown";
    static constexpr const char* kOpenChest = "OpenChest";
    static constexpr const char* kSkipChest = "SkipChest";
    static constexpr const char* kAquireChest = "AquireChest";
    static constexpr const char* kTrophiesStatistic = "Trophies";
    static constexpr const char* kFormationAction = "OpenFormation";
    static constexpr const char* kLeaderboardAction = "OpenArenaLeaderboard";
    static constexpr const char* kSkipConfirmationTerm = "Skip_Chest_Confirmation";
    static constexpr const char* kOpeningLog = "Starting with Chest Opening Animation";
    static constexpr const char* kChestKeys[] = {"ChestID1Live", "ChestID2Live", "ChestID3Live"};
    static constexpr int kBandWidth = 900; // trophies per rank toggle
    static constexpr double kOpeningWait = 0.5;
    static constexpr double kPunchSeconds = 0.5;

    // Editor-set.
    std::vector<engine::Handle<engine::Toggle>> rankToggles; // six, lowest band first
    engine::Handle<engine::Image> rankIcon;
    std::vector<RankView> rankViews;
    engine::Handle<engine::Text> playerRank;
    engine::Handle<engine::Text> playerTrophies;
    std::string emoteView; // template of an owned emote
    engine::Handle<engine::Object> emoteParent;
    std::vector<engine::Handle<EmoteView>> playerEmotes; // the equipped slots
    std::string arenaRewardObject;                       // template: an image whose first child is a text
    std::vector<engine::Handle<engine::Object>> rankRewardsParents;
    std::string nftDropButton; // template: a button with an image, a supply text and a halving text
    std::vector<engine::Handle<engine::Object>> chestParents;
    std::vector<engine::Handle<ChestView>> chestViews;
    engine::Handle<engine::Object> arenaChestOpenerPanel;
    std::vector<engine::Handle<engine::Object>> ChestAnimations; // named after the chest ids
    engine::Handle<engine::Object> historyParent;
    std::string historyRow; // template of a MatchHistoryView
    std::string heroRow;    // template of a HeroHistoryView
    engine::Handle<engine::Object> historyPopup;
    engine::Handle<engine::Object> historyDetailsPopup;
    engine::Handle<engine::Object> playerOneHistoryParent;
    engine::Handle<engine::Object> playerTwoHistoryParent;
    engine::Handle<engine::Object> victoryObject;
    engine::Handle<engine::Object> defeatObject;
    engine::Handle<engine::Text> trophiesChange;
    engine::Handle<engine::Text> matchDate;
    engine::Handle<engine::Text> playerOneName;
    engine::Handle<engine::Text> playerTwoName;

    static ArenaController* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The buttons.
    void SearchMatch();
    void OpenCreateRoom();
    void ClosePanel();
    void OpenFormation();
    void OpenArenaLeaderboard();
    void SaveEmotes();
    // The emote picker: fills the first "" slot, else a missing one, else slot 1.
    void UpdateEmotes(const std::string& emote, const std::string& emoteName);
    void RemoveEmote(int index);
    // The shared pop-up with a cancel button; OK plays "Click" and runs onClick.
    void DisplayConfirmPanel(const std::string& text, std::function<void()> onClick);
    void UpdateItemDropCounter(const std::string& itemId, int count, int totalCount, int currentHalving) {}

    // The chests.
    void SetupChests();
    void OpenChest(int index);
    void ClaimChest(int index, const std::string& chestId);
    void SkipChest(int index, std::int32_t cost);
    // Asks the backend to shorten the opening chests by the player's cooldown items (under the loading
    // overlay), then reads the slots again.
    void DecreaseChestCooldown();
    void ShowChestGrantMessage(const protocol::GrantedRewards& grantedRewards, const std::string& chestId);

    // The history.
    void SetupMatchHistory();
    void OnHistoryClick(const protocol::ArenaHistory& arenaHistory);

    // The rank toggle (0 to 5) of a trophy count.
    static int RankToggleIndex(std::int64_t trophies);

    // State, for the screens and tests that read it.
    std::int32_t trophies = 0;
    std::vector<ArenaRankRewards> arenaRankRewards;
    std::vector<ArenaSeasonRewards> arenaSeasonRewards;
    std::vector<std::string> lastSavedEmotes;
    std::map<std::string, engine::Handle<engine::Button>> createdNfts;
    std::vector<protocol::ArenaChest> arenaChests;
    std::vector<protocol::ArenaHistory> arenaHistories;

    static constexpr const char* kRewardTemplate = "Arena/RankReward";
    static constexpr const char* kNftDropTemplate = "Arena/NftDrop";
    static void BuildPanel(engine::Scene& scene);
    static void BuildRewardTemplate(engine::Object& root);
    static void BuildNftDropTemplate(engine::Object& root);

private:
    void UpdatePanel();
    void ReadRank();
    void ApplyRank(const platform::backend::PlayerLeaderboardEntry& row);
    void ChooseCorrectRank();
    void ReadDrops();
    void SetupNftDrops(const std::map<std::string, std::string>& chestData);
    void SetupEmotes();
    void SetupRewards();
    void ChestFunction(const char* functionName, int index, std::function<void(const engine::Json&)> onReply);
    engine::Routine OpeningSequence(protocol::GrantedRewards grantedRewards, std::string chestId);
    void SetupSlots(const std::vector<protocol::ArenaChest>& slots);

    bool shownOnce = false;
    bool tookInstance = false;
};

} // namespace game
