// The scene of the arena panel and the templates of its rows.
#include "community/ArenaController.h"
#include "community/ChestView.h"
#include "community/EmoteView.h"
#include "community/HeroHistoryView.h"
#include "community/MatchHistoryView.h"
#include "core/LoadingManager.h"
#include "core/SceneReferenceHandler.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/TeamSelection.h"

#include <string>

namespace game {

namespace {

using engine::Handle;
using engine::Object;

// Under the reward panel and the pop-up, which open over it.
constexpr int kPanelSortingOrder = 0;
constexpr const char* kLeaderboardScene = "LeaderBoards";
// Each name is used twice, for a parent of the NFT drops and for an image of the chest opener.
// OpeningSequence compares the images' object names with the claimed chest's id, so a name changed
// here without the id changing too would leave that chest with no animation.
constexpr const char* kChestKinds[] = {"WoodenChest", "SilverChest", "GoldenChest"};
// Lowest band first. The position is the toggle's index, so "Bronze" is 0 and "Champion" is 5, the
// range RankToggleIndex answers in.
constexpr const char* kBandNames[] = {"Bronze", "Silver", "Gold", "Platinum", "Diamond", "Champion"};

// The loading service is looked up at the moment of the call, so the actions that use this need to
// capture nothing. Without the service the call does nothing.
void OpenPanelNamed(const char* name) {
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Open(name);
}

// Makes the rank line and the six band toggles and stores their handles in the controller. The
// texts "-" and "0" stand until a rank is written over them.
void BuildRank(Object& root, ArenaController& arena) {
    Object& rank = root.AddChild("Rank");
    engine::Image& icon = engine::MakeImage(rank, "RankIcon", "");
    icon.described = true;
    arena.rankIcon = &icon;
    arena.rankViews = RankView::Bands();
    engine::MakeText(rank, "RankCaption", "Rank:");
    arena.playerRank = &engine::MakeText(rank, "PlayerRank", "-");
    engine::MakeText(rank, "TrophiesCaption", "Trophies:");
    arena.playerTrophies = &engine::MakeText(rank, "PlayerTrophies", "0");

    Object& bands = root.AddChild("RankBands");
    auto& group = bands.AddComponent<engine::ToggleGroup>();
    // Each pass appends one entry to rankToggles and one to rankRewardsParents, so the same index
    // means the same band in both lists. Index 2, for example, is the "Gold" toggle and the parent
    // of the "Gold" rewards.
    for (std::size_t i = 0; i < std::size(kBandNames); ++i) {
        Object& band = bands.AddChild(std::string("Band") + kBandNames[i]);
        arena.arenaRewardObject = ArenaController::kRewardTemplate;
        engine::Toggle& toggle = engine::MakeToggle(band, "Toggle", kBandNames[i], false);
        toggle.SetGroup(&group);
        arena.rankToggles.emplace_back(&toggle);
        arena.rankRewardsParents.emplace_back(&band.AddChild("Rewards"));
    }
}

void BuildEmotes(Object& root, ArenaController& arena) {
    Object& emotes = root.AddChild("Emotes");
    Object& equipped = emotes.AddChild("Equipped");
    // The object names count from 1 but playerEmotes counts from 0, so "Slot1" is playerEmotes[0]
    // and "Slot3" is playerEmotes[2].
    for (int i = 1; i <= 3; ++i) {
        Object& slot = equipped.AddChild("Slot" + std::to_string(i));
        EmoteView& view = EmoteView::Build(slot);
        view.SetDefault();
        arena.playerEmotes.emplace_back(&view);
    }
    // Only the template and the parent of the owned emotes are set here. Their rows depend on the
    // player and are made at the first showing.
    arena.emoteView = EmoteView::kTemplate;
    arena.emoteParent = &emotes.AddChild("Owned");
    engine::MakeButton(emotes, "SaveEmotesButton", "Save emotes")
        .onClick.AddPersistentListener(engine::Wire(&arena, &ArenaController::SaveEmotes));
}

void BuildChests(Object& root, ArenaController& arena) {
    Object& chests = root.AddChild("Chests");
    // The order of chestViews is the order of the server's slots. SetupSlots pairs the two lists
    // by position, so "ChestSlot1" shows slot 0 and "ChestSlot4" shows slot 3.
    for (int i = 1; i <= 4; ++i)
        arena.chestViews.emplace_back(&ChestView::Build(chests.AddChild("ChestSlot" + std::to_string(i))));
    arena.nftDropButton = ArenaController::kNftDropTemplate;
    Object& drops = root.AddChild("NftDrops");
    for (const char* kind : kChestKinds)
        arena.chestParents.emplace_back(&drops.AddChild(kind));

    Object& opener = engine::MakePanel(root, "ChestOpener");
    engine::MakeText(opener, "OpenerText", "Opening the chest...");
    for (const char* kind : kChestKinds) {
        engine::Image& animation = engine::MakeImage(opener, kind, kind);
        animation.described = true;
        // Each animation starts hidden so that OpeningSequence can switch on just the one whose
        // name matches the claimed chest.
        animation.gameObject().SetActive(false);
        arena.ChestAnimations.emplace_back(&animation.gameObject());
    }
    // Hidden until ShowChestGrantMessage shows it. The callback given to the reward panel hides it
    // again.
    opener.SetActive(false);
    arena.arenaChestOpenerPanel = &opener;
}

void BuildHistory(Object& root, ArenaController& arena) {
    Object& history = root.AddChild("History");
    // The popup that the details take the place of is the list itself, so historyPopup and the
    // parent of historyParent are the same object.
    arena.historyPopup = &history;
    arena.historyParent = &history.AddChild("Games");
    arena.historyRow = MatchHistoryView::kTemplate;
    arena.heroRow = HeroHistoryView::kTemplate;

    Object& details = engine::MakePanel(root, "HistoryDetails");
    arena.historyDetailsPopup = &details;
    arena.matchDate = &engine::MakeText(details, "MatchDate", "");
    arena.trophiesChange = &engine::MakeText(details, "TrophiesChange", "");
    Object& victory = details.AddChild("Victory");
    engine::MakeText(victory, "VictoryLabel", "Victory");
    arena.victoryObject = &victory;
    Object& defeat = details.AddChild("Defeat");
    engine::MakeText(defeat, "DefeatLabel", "Defeat");
    arena.defeatObject = &defeat;
    arena.playerOneName = &engine::MakeText(details, "PlayerOneName", "");
    arena.playerOneHistoryParent = &details.AddChild("PlayerOneHeroes");
    arena.playerTwoName = &engine::MakeText(details, "PlayerTwoName", "");
    arena.playerTwoHistoryParent = &details.AddChild("PlayerTwoHeroes");
    // The listener keeps handles rather than references to the local names, because it runs long
    // after this function has returned. It undoes the last two steps of OnHistoryClick: the
    // details go and the list comes back.
    Handle<Object> list(&history);
    Handle<Object> popup(&details);
    engine::MakeButton(details, "BackButton", "Back").onClick.AddPersistentListener([list, popup] {
        engine::Show(popup, false);
        engine::Show(list, true);
    });
    details.SetActive(false);
}

} // namespace

// Builds the whole panel under one root object. The controller has to be added before the sections
// are built, because each Build function writes its handles and templates straight into it.
void ArenaController::BuildPanel(engine::Scene& scene) {
    Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>().sortingOrder = kPanelSortingOrder;
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "Arena");
    auto& arena = root.AddComponent<ArenaController>();
    root.AddComponent<ArenaData>();

    auto& references = root.AddChild("SceneReferences").AddComponent<SceneReferenceHandler>();
    // The two actions are registered under the names kFormationAction and kLeaderboardAction, so a
    // caller has to use those constants to find them.
    references.referenceObjects.push_back(
        {kFormationAction, {[] { OpenPanelNamed(TeamSelection::kSceneName); }}});
    references.referenceObjects.push_back({kLeaderboardAction, {[] { OpenPanelNamed(kLeaderboardScene); }}});

    BuildRank(root, arena);
    BuildEmotes(root, arena);
    BuildChests(root, arena);
    BuildHistory(root, arena);

    Object& buttons = root.AddChild("Buttons");
    engine::MakeButton(buttons, "SearchButton", "Search")
        .onClick.AddPersistentListener(engine::Wire(&arena, &ArenaController::SearchMatch));
    engine::MakeButton(buttons, "CreateRoomButton", "Create room")
        .onClick.AddPersistentListener(engine::Wire(&arena, &ArenaController::OpenCreateRoom));
    engine::MakeButton(buttons, "FormationButton", "Formation")
        .onClick.AddPersistentListener(engine::Wire(&arena, &ArenaController::OpenFormation));
    engine::MakeButton(buttons, "LeaderboardButton", "Leaderboards")
        .onClick.AddPersistentListener(engine::Wire(&arena, &ArenaController::OpenArenaLeaderboard));
    engine::MakeButton(buttons, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&arena, &ArenaController::ClosePanel));
}

// The image sits on the root itself and the amount is the root's first child. arenaRewardObject is
// described as having that shape, so a child added before the text would break it.
void ArenaController::BuildRewardTemplate(Object& root) {
    root.AddComponent<engine::Image>().described = true;
    engine::MakeText(root, "Amount", "");
}

// The button sits on the root, and its children follow in the order image, supply, halving. Code
// that reaches the two texts by position depends on supply coming before halving.
void ArenaController::BuildNftDropTemplate(Object& root) {
    root.AddComponent<engine::Button>();
    engine::MakeImage(root, "ItemImage", "").described = true;
    engine::MakeText(root, "Supply", "");
    engine::MakeText(root, "Halving", "");
}

} // namespace game
