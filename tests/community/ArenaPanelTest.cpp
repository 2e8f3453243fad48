// The arena panel over the sandbox: rank and its toggles, the drop buttons, the emote loadout, the
// chest slots with their countdown, skip and claim, the match history, and the battle requests.
#include "heroes/HeroTestWorld.h"

#include "backend/Core.h"
#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "community/ArenaController.h"
#include "community/ChestView.h"
#include "community/EmoteView.h"
#include "community/PlayerRankSystem.h"
#include "core/LoadingManager.h"
#include "core/Settings.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Scene.h"
#include "engine/Toggle.h"
#include "missions/RewardController.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/backend/ArenaChestFunctions.h"
#include "sandbox/backend/ArenaChestSlots.h"
#include "sandbox/backend/ResponseReplies.h"

#include <gmock/gmock.h>

#include <chrono>

namespace community_test {
namespace {

using game::ArenaController;
using game::ChestView;
using protocol::ArenaChest;
using protocol::ChestState;
using testing::ElementsAre;
using namespace std::chrono_literals;

// SetUp prepares the client side: four owned emotes, a profile and the title data. A test then
// writes trophies, chest slots or histories straight to the sandbox store and calls Open. The
// panel reads the server when it is shown, so a value written after Open is not seen until
// something makes the panel read again.
struct ArenaPanelTest : ::testing::Test, heroes_test::HeroWorld {
    void SetUp() override {
        // Three of these fill the default loadout and LaughEmote stays spare, which gives the
        // emote test a fourth choice that is in no slot yet.
        for (const char* emote : {"HelloEmote", "Thumbup", "Thumbdown", "LaughEmote"})
            ASSERT_TRUE(Inventory().GrantItem("Emotes", emote).ok());
        // The client's inventory is filled from the items granted above, so the grants have to
        // come first.
        game::PlayerInventory::UpdatePlayerPlayfabItems(Inventory().Items());
        game::PlayerInventory::UpdatePlayerInventory();
        protocol::ProfileData profile = game::Core::DefaultProfile("Aldric", 8, 0, playFabId);
        game::Profile::Setup(profile, false);
        LoadTitleItems();
        // The login-time table of the title data.
        for (const char* key : {"ArenaRankRewards", "ArenaSeasonRewards"})
            game::LoginManager::titleData()[key] = store().GetTitleData({key}).at(0).second;
    }

    // Reads the engine's simulated clock, which RunFor moves forward. Chest moments built from it
    // and the panel's countdown therefore share one time, and the expected texts can be exact.
    engine::UtcTime Now() { return engine.clock().system().UtcNow(); }
    void SetTrophies(std::int32_t trophies) { store().SetStatistic(playFabId, "Trophies", trophies); }
    void SetSlots(const std::vector<ArenaChest>& slots) {
        sandbox::ArenaChestSlots::Save(store(), playFabId, slots, Now());
    }
    // Writes the moment in the invariant text form that the countdown reads back. The slot with an
    // unreadable moment is built by hand instead, because this helper cannot produce one.
    ArenaChest Slot(std::string chestId, ChestState state, engine::UtcTime moment) {
        return ArenaChest{std::move(chestId), state, engine::ToInvariantText(moment)};
    }
    // The simulated second gives the panel's requests time to be answered. It also counts against
    // a running chest: a claim moment 5421 s ahead shows 5420 s once Open returns. ASSERT_NE needs
    // a function returning void, so tests fetch the panel through Panel().
    void Open() {
        game::LoadingManager::Instance()->Open(ArenaController::kSceneName);
        engine.RunFor(1.0);
        ASSERT_NE(Panel(), nullptr);
    }
    // The instance is null after the scene is closed and a new one exists after the next Open, so
    // fetch it again rather than keep a pointer across a close.
    ArenaController* Panel() { return ArenaController::Instance(); }
    std::string TextOf(const engine::Handle<engine::Text>& text) { return text ? text->text : "<none>"; }
    ChestView& Chest(std::size_t i) { return *Panel()->chestViews.at(i); }
    // A button that is not set counts as hidden.
    bool Shown(const engine::Handle<engine::Button>& button) {
        return button && button->gameObject().activeSelf();
    }
    // Gives the lowest index that is on, or -1 when no toggle is.
    int ToggleOn() {
        for (std::size_t i = 0; i < Panel()->rankToggles.size(); ++i)
            if (Panel()->rankToggles[i]->isOn())
                return static_cast<int>(i);
        return -1;
    }
    // Joins sprite and name so that one comparison covers both; a cleared slot reads "Empty|", the
    // Empty sprite with no name.
    std::vector<std::string> Emotes() {
        std::vector<std::string> slots;
        for (const auto& slot : Panel()->playerEmotes)
            slots.push_back(slot->emoteImage->sprite + "|" + slot->emoteName->text);
        return slots;
    }
};

// Three separate tables are pinned here, and they do not share limits: 1000 trophies is toggle 1
// but Rank::Lord, and the icon bands turn silver at 400 while the rank service already gives
// Silver at 300. Changing one table does not change the others.
TEST(ArenaRankTest, TogglesGoByBandsOfNineHundredAndTheRankServiceByItsOwnTable) {
    // The expected index equals trophies / 900 held to 0..5: 1799 / 900 = 1, 4500 / 900 = 5,
    // 999999 stays at 5, and -3 is raised to 0.
    const std::pair<std::int64_t, int> toggles[] = {{899, 0},  {900, 1},  {1799, 1},   {1800, 2}, {2700, 3},
                                                    {4499, 4}, {4500, 5}, {999999, 5}, {-3, 0}};
    for (const auto& [trophies, toggle] : toggles)
        EXPECT_EQ(ArenaController::RankToggleIndex(trophies), toggle) << trophies;
    using game::Rank;
    // Both sides of the top limit are checked, 1999 and 2000. A count outside the table gives
    // Bronze at either end, so 999999 drops to Bronze here although the toggles keep it in their
    // last band.
    const std::pair<std::int32_t, Rank> ranks[] = {
        {299, Rank::Bronze}, {300, Rank::Silver},    {600, Rank::Gold},
        {1000, Rank::Lord},  {1999, Rank::Master},   {2000, Rank::GrandMaster},
        {-1, Rank::Bronze},  {999999, Rank::Bronze}, {0, Rank::Bronze}};
    for (const auto& [trophies, rank] : ranks)
        EXPECT_EQ(game::PlayerRankSystem::GetPlayerRank(trophies), rank) << trophies;
    // A band holds both its ends; no band holds a count below the first.
    EXPECT_EQ(game::RankView::Find(game::RankView::Bands(), 399)->rankIcon, "Rank_Bronze");
    EXPECT_EQ(game::RankView::Find(game::RankView::Bands(), 400)->rankIcon, "Rank_Silver");
    // Find gives an empty result here, so a caller has to test it before reading the band. The two
    // lookups above read it directly because 399 and 400 lie inside bands.
    EXPECT_FALSE(game::RankView::Find(game::RankView::Bands(), -1));
}

TEST_F(ArenaPanelTest, TheRankServiceReadsTheTrophiesOrCallsNothingOnAFailure) {
    std::vector<game::Rank> ranks;
    game::PlayerRankSystem::GetRank([&](game::Rank rank) { ranks.push_back(rank); });
    // The answer arrives later through the callback. Running the clock here lets the first read
    // finish before the trophies change, so that it cannot pick up the 1600.
    engine.RunFor(0.5);
    SetTrophies(1600);
    game::PlayerRankSystem::GetRank([&](game::Rank rank) { ranks.push_back(rank); });
    engine.RunFor(0.5);
    EXPECT_THAT(ranks, ElementsAre(game::Rank::Bronze, game::Rank::Master));
    // Makes the next statistics request fail. The callback is then not run at all, so the count
    // stays at 2 and the log is the one place the failure shows; a caller must not wait for the
    // callback to learn of it.
    world.backend().FailNext("GetPlayerStatistics");
    game::PlayerRankSystem::GetRank([&](game::Rank rank) { ranks.push_back(rank); });
    engine.RunFor(0.5);
    EXPECT_EQ(ranks.size(), 2u);
    EXPECT_TRUE(world.log().Contains("The trophies could not be read"));
}

TEST_F(ArenaPanelTest, EachShowingReadsTheRankAndTheThirdBandIsReportedEveryTime) {
    // Gives the leaderboard other accounts to rank against. This test sets no trophies for them,
    // so the player's 2000 comes first.
    for (int i = 0; i < 3; ++i)
        heroes_test::AddHero(store(), store().CreateAccount(Now()).playFabId, "Paladin");
    SetTrophies(2000);
    Open();
    EXPECT_EQ(TextOf(Panel()->playerRank), "1");
    EXPECT_EQ(TextOf(Panel()->playerTrophies), "2000");
    EXPECT_EQ(Panel()->rankIcon->sprite, "Rank_Diamond");
    // 2000 / 900 = 2, and the index counts from zero, so this is the third band, the one that is
    // reported.
    EXPECT_EQ(ToggleOn(), 2);
    const auto token = game::Settings::Current().arenaThirdBandEventToken;
    // Counts the events carrying both the token and this player's id. The token is compared first,
    // so at("playerid"), which throws on a missing key, is reached only for events of this kind.
    const auto reported = [&] {
        int count = 0;
        for (const auto& event : world.analytics().attributionEvents())
            count += event.token == token && event.parameters.at("playerid") == playFabId;
        return count;
    };
    EXPECT_EQ(reported(), 1);
    game::LoadingManager::Instance()->Close(ArenaController::kSceneName);
    engine.RunFor(0.5);
    EXPECT_EQ(ArenaController::Instance(), nullptr);
    // The second showing is a new panel, and the count rises from 1 to 2: nothing remembers that
    // the band was reported before.
    Open();
    EXPECT_EQ(reported(), 2);

    // 1000 trophies: the 2nd band, nothing reported.
    game::LoadingManager::Instance()->Close(ArenaController::kSceneName);
    engine.RunFor(0.5);
    // Written while the panel is closed, so the next showing is the first to read it. 1000 / 900 =
    // 1 selects toggle 1, and the count stays at the 2 from the earlier showings.
    SetTrophies(1000);
    Open();
    EXPECT_EQ(ToggleOn(), 1);
    EXPECT_EQ(reported(), 2);
}

TEST_F(ArenaPanelTest, DropButtonsShowTheDocumentsOnceAnIdUnderItsFirstChestKind) {
    Open();
    // Axe_Rare and Bow_Legendary under the first kind, Sword_Common under the second; Bow_Legendary
    // (listed under both) keeps one button.
    EXPECT_EQ(Panel()->createdNfts.size(), 3u);
    // The children add up to the map's size, 2 + 1 + 0 = 3, which shows that no id got a second
    // button under another kind. The third kind has no drops and its parent stays empty.
    EXPECT_EQ(Panel()->chestParents[0]->childCount(), 2u);
    EXPECT_EQ(Panel()->chestParents[1]->childCount(), 1u);
    EXPECT_EQ(Panel()->chestParents[2]->childCount(), 0u);
    engine::Object& bow = Panel()->createdNfts.at("Bow_Legendary")->gameObject();
    // The texts are found by child position, so reordering the children of the drop button breaks
    // these checks even if the screen looks the same.
    EXPECT_EQ(bow.child(1).GetComponent<engine::Text>()->text, "3/10");
    EXPECT_EQ(bow.child(2).GetComponent<engine::Text>()->text, "Halving: 4");
    // The rank rewards: one row per band, "x{0}", a game sprite or else an icon.
    engine::Object& silver = *Panel()->rankRewardsParents[1];
    ASSERT_EQ(silver.childCount(), 2u);
    EXPECT_EQ(silver.child(0).GetComponent<engine::Image>()->sprite, "Coin");
    EXPECT_EQ(silver.child(1).GetComponent<engine::Image>()->sprite, "gemIcon"); // only an icon
    EXPECT_EQ(silver.child(1).child(0).GetComponent<engine::Text>()->text, "x5");
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(ArenaPanelTest, TheEmoteLoadoutIsEditedInThePanelAndSavedOnlyOnSave) {
    Open();
    EXPECT_THAT(Emotes(), ElementsAre("HelloEmote|Hello", "Thumbup|Thumbs up", "Thumbdown|Thumbs down"));
    // The list offers every owned emote, including the three already in slots, so four entries
    // face three slots.
    EXPECT_EQ(Panel()->emoteParent->childCount(), 4u);
    // All slots full: a chosen emote replaces slot 1.
    Panel()->emoteParent->child(3).GetComponentInChildren<engine::Button>()->Click();
    // Despite its name, lastSavedEmotes already holds the edit at this point, before any save. The
    // profile changes only through SaveEmotes, as the check after closing shows.
    EXPECT_THAT(Panel()->lastSavedEmotes, ElementsAre("LaughEmote", "Thumbup", "Thumbdown"));
    // A removed slot 2 takes the next emote; the others keep theirs.
    Panel()->playerEmotes[1]->onClickButton->Click();
    EXPECT_EQ(Emotes()[1], "Empty|");
    Panel()->emoteParent->child(0).GetComponentInChildren<engine::Button>()->Click();
    // With a free slot the choice goes there, not to slot 1 as it does when all are full.
    // HelloEmote therefore lands in the second place and LaughEmote stays.
    EXPECT_THAT(Panel()->lastSavedEmotes, ElementsAre("LaughEmote", "HelloEmote", "Thumbdown"));

    // Closing without saving keeps the profile's loadout.
    game::LoadingManager::Instance()->Close(ArenaController::kSceneName);
    engine.RunFor(0.5);
    EXPECT_EQ(*game::Profile::GetProfileData().emotes,
              (std::vector<protocol::Text>{"HelloEmote", "Thumbup", "Thumbdown"}));
    Open();
    // Removing leaves an empty text in its place instead of shortening the list, so the other
    // emotes keep their slot numbers when the loadout is saved and read back.
    Panel()->RemoveEmote(0);
    Panel()->SaveEmotes();
    engine.RunFor(0.5);
    EXPECT_EQ(*game::Profile::GetProfileData().emotes,
              (std::vector<protocol::Text>{"", "Thumbup", "Thumbdown"}));
    // Looks at the server's copy as well as the client's profile. The search is on raw text, so it
    // depends on the JSON being written without spaces and on the emptied slot being kept in the
    // array.
    const auto stored = store().GetValue(playFabId, sandbox::DataKind::User, "Profile");
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->Value.find(R"("emotes":["","Thumbup","Thumbdown"])"), std::string::npos);
}

TEST(ChestViewTest, TheCountdownShowsTheDaysHoursMinutesAndSecondsAndTheCost) {
    struct Case {
        double seconds;
        // The hours are what remains after whole days are taken off: 26 hours gives 2 here, not
        // 26.
        std::int64_t hours, minutes, secondsShown;
        std::int32_t cost;
    };
    // The cost is the whole minutes left plus one. 5420 s is 1 h 30 min 20 s, or 90 whole minutes,
    // so it costs 91; exactly 60 s costs 2, and 59.5 s costs 1. Fractions of a second are dropped,
    // so 59.5 shows 59.
    const Case cases[] = {
        {5420, 1, 30, 20, 91}, {59.5, 0, 0, 59, 1}, {26 * 3600, 2, 0, 0, 1561}, {60, 0, 1, 0, 2}};
    for (const Case& test : cases) {
        const ChestView::Tick tick = ChestView::TickOf(std::chrono::duration<double>(test.seconds));
        EXPECT_EQ(tick.hours, test.hours) << test.seconds;
        EXPECT_EQ(tick.minutes, test.minutes) << test.seconds;
        EXPECT_EQ(tick.seconds, test.secondsShown) << test.seconds;
        EXPECT_EQ(tick.cost, test.cost) << test.seconds;
    }
}

TEST_F(ArenaPanelTest, SlotsShowTheirStatesAndAnOpeningChestCountsDownToItsClaim) {
    Open();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Chest(i).chestImage->sprite, "Empty");
        EXPECT_FALSE(Shown(Chest(i).openButton) || Shown(Chest(i).skipButton) || Shown(Chest(i).claimButton));
        EXPECT_EQ(TextOf(Chest(i).chestRemainTime), "");
    }
    game::LoadingManager::Instance()->Close(ArenaController::kSceneName);
    engine.RunFor(0.5);

    // One slot for each path: idle, counting down, already due, and a moment that cannot be read.
    // They are saved while the panel is closed so that the next Open reads all four together.
    SetSlots({Slot("WoodenChest", ChestState::Idle, Now()),
              Slot("SilverChest", ChestState::Opening, Now() + 5421s),
              Slot("GoldenChest", ChestState::Opening, Now() - 1s),
              ArenaChest{"WoodenChest", ChestState::Opening, "not a moment"}});
    Open(); // a second later
    EXPECT_TRUE(Shown(Chest(0).openButton));
    EXPECT_FALSE(Shown(Chest(0).skipButton));
    EXPECT_EQ(Chest(1).chestImage->sprite, "SilverChest");
    EXPECT_EQ(TextOf(Chest(1).chestRemainTime), "1H:30M:20S");
    EXPECT_EQ(TextOf(Chest(1).skipCost), "91");
    EXPECT_TRUE(Shown(Chest(1).skipButton));
    // This slot is still stored as Opening, but its moment has passed, so the claim is offered
    // from the clock without waiting for the server to change the state.
    EXPECT_FALSE(Shown(Chest(2).skipButton));
    EXPECT_TRUE(Shown(Chest(2).claimButton));
    // With no readable moment there is nothing to count towards. The slot does not start a
    // countdown and the bad text goes to the log, while the other three slots still work.
    EXPECT_FALSE(Chest(3).CountingDown());
    EXPECT_TRUE(world.log().Contains("its claim moment \"not a moment\" does not read"));

    engine.RunFor(60.0);
    // 5420 - 60 = 5360 s, which is 1 h 29 min 20 s. Leaving out the last digit accepts a frame
    // more or less. The cost is 89 whole minutes plus one, 90.
    EXPECT_THAT(TextOf(Chest(1).chestRemainTime), testing::StartsWith("1H:29M:2"));
    EXPECT_EQ(TextOf(Chest(1).skipCost), "90");
    // The confirmation shows the cost at the tap; OK spends the gems the server asks.
    ASSERT_TRUE(Inventory().AddCurrency("GM", 200).ok());
    // Taken after the grant, so the later difference is the skip alone.
    const std::int32_t gems = Inventory().Balances()["GM"];
    Chest(1).skipButton->Click();
    // The leading space makes the number stand alone; without it, 190 would match too.
    EXPECT_THAT(PopupText(), testing::EndsWith(" 90"));
    game::PopupHandler::Instance()->view.button->Click();
    engine.RunFor(1.0);
    // About 20 s remain before the price would fall to 89, so the second spent on the request does
    // not change what the server asks.
    EXPECT_EQ(Inventory().Balances()["GM"], gems - 90);
    EXPECT_TRUE(Shown(Chest(1).claimButton));
    EXPECT_FALSE(Shown(Chest(1).skipButton));

    // Closing the panel stops its countdowns.
    game::LoadingManager::Instance()->Close(ArenaController::kSceneName);
    // Time runs on after the close so that a countdown still ticking on a destroyed view would
    // have a chance to log a fault.
    engine.RunFor(3.0);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(ArenaPanelTest, AClaimShowsTheOpenerThenTheRewardLinesAndARefusalOnlyItsMessage) {
    SetSlots({Slot("WoodenChest", ChestState::Opening, Now() - 1s),
              Slot("SilverChest", ChestState::Opening, Now() + 1h), Slot("", ChestState::Empty, Now()),
              Slot("", ChestState::Empty, Now())});
    Open();
    // A refusal: its message, no opener, the slots read again.
    Panel()->ClaimChest(1, "SilverChest");
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), sandbox::kChestNotReady);
    EXPECT_FALSE(Panel()->arenaChestOpenerPanel->activeSelf());

    // Clears the log so that the checks for the opening line below see this claim only.
    world.log().Clear();
    Chest(0).claimButton->Click();
    // Three frames are enough for the opener to appear but not for the opening line, which follows
    // within the next half second. Together the checks fix that order.
    engine.RunFrames(3);
    EXPECT_TRUE(Panel()->arenaChestOpenerPanel->activeSelf());
    EXPECT_FALSE(world.log().Contains(ArenaController::kOpeningLog));
    engine.RunFor(0.5);
    EXPECT_TRUE(world.log().Contains(ArenaController::kOpeningLog));
    engine.RunFor(1.0);
    game::RewardController* rewards = game::RewardController::Instance();
    ASSERT_NE(rewards, nullptr);
    std::vector<std::string> lines;
    // The instance is fetched again on each pass because the controller goes away after its last
    // reward, which ends the loop. The limit of 10 stops the test from hanging if it never does.
    while ((rewards = game::RewardController::Instance()) && lines.size() < 10) {
        const game::RewardView& view = rewards->rewardView;
        lines.push_back(view.rewardName->text + " " + view.rewardAmount->text +
                        (view.rewardGlow->activeSelf() ? " (glowing)" : ""));
        rewards->NextReward();
        // Lets the next reward, or the end of the list, take effect before the loop looks at the
        // controller again.
        engine.RunFor(0.5);
    }
    EXPECT_THAT(lines, ElementsAre("Ring_Common x1", "Axe_Rare x1 (glowing)", "HarvestToken x2", "Gold x400",
                                   "Magic Runes x20"));
    EXPECT_FALSE(Panel()->arenaChestOpenerPanel->activeSelf());
    EXPECT_EQ(Chest(0).chestImage->sprite, "Empty");
}

TEST_F(ArenaPanelTest, TheHistoryListsTheNewestFirstAndTheDetailsShowBothSides) {
    const auto unit = [](const char* name, const char* weapon, const char* necklace, const char* ring) {
        protocol::UnitDamage damage;
        damage.unitInfo.unitName = name;
        damage.unitInfo.weaponId = weapon;
        // The record's field is spelled neckaclesId, so the name has to be used as it stands.
        damage.unitInfo.neckaclesId = necklace;
        damage.unitInfo.ringId = ring;
        damage.unitInfo.hp = 300;
        damage.damage = 120;
        return damage;
    };
    // Stored oldest first, so the list shows them reversed: row 0 is games[2], row 1 is games[1]
    // and row 2 is games[0].
    std::vector<protocol::ArenaHistory> games(3);
    games[0].date = "1/1/2026 1:00:00 PM";
    games[0].playerOneDamageDoneData.playerId = "someone";
    games[0].playerTwoDamageDoneData.playerId = playFabId;
    games[0].playerTwoDamageDoneData.unitDamages = {unit("Tamberlow", "", "", "")};
    games[1].date = "1/2/2026 1:00:00 PM";
    games[2].date = "1/3/2026 1:00:00 PM";
    games[2].win = true;
    games[2].trophiesChange = 30;
    games[2].playerOneDamageDoneData.playerId = playFabId;
    games[2].playerOneDamageDoneData.playerName = "Aldric";
    // Five units are more than a side shows: both the row and the details stop at three.
    for (int i = 0; i < 5; ++i)
        games[2].playerOneDamageDoneData.unitDamages.push_back(
            unit("Paladin", "Sword_Common", "Bow_Legendary", ""));
    games[2].playerTwoDamageDoneData.playerName = "Mira";
    // The ring id is deliberately absent from the item database: the details must leave its icon
    // out and log it rather than fail.
    games[2].playerTwoDamageDoneData.unitDamages = {unit("Mage", "", "", "Missing_Ring")};
    store().SetData(playFabId, sandbox::DataKind::ReadOnly, protocol::kArenaHistoriesKey,
                    engine::JsonHelper::ToJson(games), "Private", Now());
    Open();
    engine::Object& list = *Panel()->historyParent;
    ASSERT_EQ(list.childCount(), 3u);
    EXPECT_EQ(list.child(0).Find("Date")->GetComponent<engine::Text>()->text, "1/3/2026 1:00:00 PM");
    EXPECT_TRUE(list.child(0).Find("Victory")->activeSelf());
    EXPECT_EQ(list.child(0).Find("Heroes")->childCount(), 3u);
    EXPECT_EQ(list.child(1).Find("Heroes")->childCount(), 0u); // neither side is the player
    EXPECT_FALSE(list.child(1).Find("Victory")->activeSelf());
    EXPECT_EQ(list.child(2).Find("Heroes")->childCount(), 1u); // the player as player two

    ASSERT_TRUE(list.child(2).Find("DetailsButton")->GetComponent<engine::Button>()->Click());
    EXPECT_FALSE(Panel()->historyPopup->activeSelf());
    // Going back and opening another game reuses the same popup. The first game put one unit under
    // player two, so the count of 1 checked below also shows that the old unit was removed first.
    ASSERT_TRUE(Panel()->historyDetailsPopup->Find("BackButton")->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(list.child(0).Find("DetailsButton")->GetComponent<engine::Button>()->Click());
    // Gives the rows of the earlier details time to go before the children are counted.
    engine.RunFrames(2);
    EXPECT_TRUE(Panel()->historyDetailsPopup->activeSelf());
    EXPECT_FALSE(Panel()->historyPopup->activeSelf());
    EXPECT_EQ(TextOf(Panel()->playerOneName), "Aldric");
    EXPECT_EQ(TextOf(Panel()->playerTwoName), "Mira");
    EXPECT_EQ(TextOf(Panel()->trophiesChange), "30");
    engine::Object& one = *Panel()->playerOneHistoryParent;
    ASSERT_EQ(one.childCount(), 3u);
    engine::Object& equipment = *one.child(0).Find("Equipment");
    ASSERT_EQ(equipment.childCount(), 2u); // no ring
    EXPECT_EQ(equipment.child(0).name(), "Weapon");
    EXPECT_EQ(equipment.child(1).name(), "Necklaces");
    EXPECT_EQ(equipment.child(0).GetComponent<engine::Image>()->sprite, "");
    ASSERT_EQ(Panel()->playerTwoHistoryParent->childCount(), 1u);
    EXPECT_EQ(Panel()->playerTwoHistoryParent->child(0).Find("Equipment")->childCount(), 0u);
    EXPECT_TRUE(world.log().Contains("the item Missing_Ring is not in the item database"));
}

TEST_F(ArenaPanelTest, SearchAndCreateRoomAskForTheirGamesAndARefusalKeepsThePanel) {
    std::vector<std::string> asked;
    // Stands in for the server function, notes the argument of each call and refuses it. The
    // handler runs later, inside RunFor, and writes to asked by reference, so asked must outlive
    // those runs.
    world.sandbox().RegisterFunction("StartGameDev", [&](sandbox::FunctionContext& context) {
        asked.push_back(context.argument->get<std::string>());
        protocol::GameServerResponse response;
        response.error = true;
        response.errorMessage = "No arena server today.";
        return sandbox::FunctionOutcome::Value(engine::Json(engine::WriteRecord(response)));
    });
    Open();
    Panel()->gameObject().Find("Buttons/SearchButton")->GetComponent<engine::Button>()->Click();
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), "No arena server today.");
    Panel()->gameObject().Find("Buttons/CreateRoomButton")->GetComponent<engine::Button>()->Click();
    engine.RunFor(0.5);
    // The two requests differ only in gameMode, 0 for the search and 6 for the room. The
    // comparison is on the exact text, so the order of the fields matters as well.
    EXPECT_THAT(asked, ElementsAre(R"({"level":1,"gameMode":0,"mineType":0,"stageType":0})",
                                   R"({"level":1,"gameMode":6,"mineType":0,"stageType":0})"));
    EXPECT_NE(engine.scenes().GetSceneByName(ArenaController::kSceneName), nullptr);
}

} // namespace
} // namespace community_test
