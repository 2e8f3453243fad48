// The battle interface from its creation to the start of play: the loading progress, the plates, the
// banner and pre-match countdown, the mode's dressing, the match timer, the latency readout, the lobby's
// tips and the battle-start events, on the virtual clock.
#include "backend/Profile.h"
#include "battle/BattleScene.h"
#include "battle/CardView.h"
#include "battle/UIManager.h"
#include "battle/ViewManager.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "core/LoadingManager.h"
#include "core/Settings.h"
#include "engine/AnimatedImage.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "support/LocalHttpServer.h"
#include "support/Stepping.h"
#include "support/TestWorld.h"
#include "world/LevelSelectionLogic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::UIManager;
using protocol::GameMode;
using protocol::ProfileData;
using testing::ElementsAre;
using Event = sandbox::RecordingAnalytics::AttributionEvent;

class BattleInterfaceTest : public testing::Test {
protected:
    void SetUp() override {
        // This profile fills the player-data store before the scenes open. Its 450 trophies are
        // what the arena start event must report, whatever the profiles given to SetupUI say.
        ProfileData own;
        own.playerId = "P-LOCAL";
        own.playerName = "Knight";
        own.trophies = 450;
        game::Profile::Setup(own, false);
        // The login scene leaves the game manager, with the sprites it knows, and the sound service.
        world.Open("Login");
        world.Open(std::string(game::kStageBattleScene));
        ui = UIManager::Instance();
        ASSERT_TRUE(ui);
        // One frame lets the interface's routines take their first step; the latency test relies
        // on the first tick having come.
        engine.RunFrames(1);
    }

    // Leaves guild, portrait and frame unset, so a plate filled from it falls back to the defaults
    // unless the test adds them.
    static ProfileData Player(std::string id, std::string name, int level, int trophies) {
        ProfileData profile;
        profile.playerId = std::move(id);
        profile.playerName = std::move(name);
        profile.level = level;
        profile.trophies = trophies;
        return profile;
    }

    // Returns a reference to the label's live text. Copy it to compare with a later value, as the
    // reference follows the label.
    const std::string& Text(const engine::Handle<engine::Text>& label) const { return label->text; }
    bool Shown(const engine::Handle<engine::Object>& object) const { return object->activeSelf(); }

    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    // Belongs to the battle scene that is open. A test that opens a scene again has to fetch the
    // instance anew before using it.
    UIManager* ui = nullptr;
};

TEST_F(BattleInterfaceTest, PlatesShowBothPlayersAndTheComputerGetsItsOwnDefaults) {
    ProfileData own = Player("P-LOCAL", "Knight", 7, 450);
    own.guildName = "Wolves";
    // An empty second profile stands for the computer; SetupUI gives it the id "AI", a name and a
    // portrait of its own.
    ui->SetupUI({own, ProfileData{}}, GameMode::Stage, 7);

    const game::ProfileUI& first = ui->view.profileUIs[0];
    EXPECT_EQ(first.playerId, "P-LOCAL");
    EXPECT_EQ(Text(first.playerName[0]), "Knight");
    EXPECT_EQ(Text(first.playerGuild), "[Wolves]");
    EXPECT_EQ(Text(first.playerLevel[0]), "7");
    // Empty portrait and frame names fall back to the defaults; the trophies choose the rank border.
    EXPECT_EQ(first.playerIcon[0]->sprite, UIManager::kDefaultImage);
    EXPECT_EQ(first.playerFrame[0]->sprite, UIManager::kDefaultFrame);
    EXPECT_EQ(first.rankBoarder[0]->sprite, "Rank_Silver");

    const game::ProfileUI& second = ui->view.profileUIs[1];
    EXPECT_EQ(second.playerId, "AI");
    EXPECT_EQ(Text(second.playerName[0]), "Skeleton Master's Minion");
    EXPECT_EQ(second.playerIcon[0]->sprite, "RedEvilElfMageIcon");
    EXPECT_EQ(second.playerFrame[0]->sprite, "DefaultFrame");
    EXPECT_EQ(Text(second.playerGuild), ""); // no guild keeps the label's text
    // The computer's defaults go into the interface's kept profiles as well, not just onto the
    // plate.
    EXPECT_EQ(ui->PlayersProfiles()[1].playerId, std::optional<std::string>("AI"));

    EXPECT_EQ(Text(ui->view.bannerText), "Stage\n7");
    EXPECT_EQ(Text(ui->view.somLevelText), "Level 7");
}

TEST_F(BattleInterfaceTest, ThePreMatchPanelCountsDownInArenaAndTheBannerGoesInEveryMode) {
    struct Case {
        GameMode mode;
        // Whether the mode shows the pre-match panel. The banner shows in all three.
        bool panel;
    };
    for (const Case& c :
         {Case{GameMode::Arena, true}, Case{GameMode::Lobby, true}, Case{GameMode::Stage, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ui->SetupUI({Player("P-LOCAL", "Knight", 1, 0), ProfileData{}}, c.mode, 3);
        EXPECT_TRUE(Shown(ui->view.bannerObject));
        EXPECT_EQ(Shown(ui->view.preMatchPanel), c.panel);
        // Begins with the text right after the set-up, before any time has passed, so the "5" is
        // part of the list.
        std::vector<std::string> shown{Text(ui->view.panelTimer)};
        for (int tick = 0; tick < 6; ++tick) {
            engine.RunFor(1.0);
            // Notes a value only when it changes. Six samples for five values leave room for a
            // tick that falls just after a sample, and a value seen twice does not matter.
            if (shown.back() != Text(ui->view.panelTimer))
                shown.push_back(Text(ui->view.panelTimer));
        }
        // The same for Stage, where the panel is hidden: the countdown runs there too, and the
        // banner goes away with it.
        EXPECT_THAT(shown, ElementsAre("5", "4", "3", "2", "1"));
        EXPECT_FALSE(Shown(ui->view.preMatchPanel));
        EXPECT_FALSE(Shown(ui->view.bannerObject));
    }
}

TEST_F(BattleInterfaceTest, TheDressingFollowsTheModeAndLevelOnceAndTheMapKeepsTheStagesChapter) {
    struct Case {
        int level;
        std::string background;
        int theme;
    };
    // Level 60 is the last one with a chapter. Level 61 lies beyond it and gets no background and
    // the theme -1.
    for (const Case& c : {Case{1, "Stage_Forest", 0}, Case{15, "Stage_Desert", 1},
                          Case{60, "Stage_Castle", 5}, Case{61, "", -1}}) {
        SCOPED_TRACE(c.level);
        // Each level needs a freshly opened scene, because the dressing is applied only once in a
        // scene.
        world.Open(std::string(game::kStageBattleScene));
        ui = UIManager::Instance();
        // No case expects 42, so the value read afterwards must have been written by this set-up.
        game::LevelSelectionLogic::SelectedTheme() = 42;
        ui->SetupUI({Player("P-LOCAL", "Knight", 1, 0), ProfileData{}}, GameMode::Stage, c.level);
        EXPECT_EQ(ui->view.background->sprite, c.background);
        EXPECT_EQ(game::LevelSelectionLogic::SelectedTheme(), c.theme);
        EXPECT_TRUE(ui->GameModeItemsActived());
    }
    // A second set-up in the same scene, after a reset, leaves the dressing alone; so does an arena
    // battle, which never touches the map's chapter.
    const auto musicPlays = engine.audio().plays().size();
    ui->Reset();
    ui->SetupUI({Player("P-LOCAL", "Knight", 1, 0), ProfileData{}}, GameMode::Stage, 15);
    // The last level set up in this scene was 61, which has no background. Had the dressing run
    // again, level 15 would have put "Stage_Desert" here.
    EXPECT_EQ(ui->view.background->sprite, "");
    EXPECT_EQ(engine.audio().plays().size(), musicPlays);
    world.Open(std::string(game::kArenaBattleScene));
    ui = UIManager::Instance();
    ui->SetupUI({Player("P-LOCAL", "Knight", 1, 0), Player("P-2", "Rival", 1, 0)}, GameMode::Arena, 0);
    EXPECT_EQ(ui->view.background->sprite, "Arena_Colosseum");
    // Still the -1 left by level 61, which shows that the arena set-up did not write the theme.
    EXPECT_EQ(game::LevelSelectionLogic::SelectedTheme(), -1);
    const auto& playing = engine.audio().Playing();
    EXPECT_TRUE(std::any_of(playing.begin(), playing.end(),
                            [](const engine::Audio::PlayRecord& play) { return play.clip == "ArenaMusic"; }));
}

TEST_F(BattleInterfaceTest, BattleStartEventsCarryTheLocalPlayersStoredData) {
    const game::Settings& settings = game::Settings::Current();
    // The profiles received do not count: the trophies are the player-data store's.
    ui->SetupUI({Player("P-LOCAL", "Knight", 1, 9999), ProfileData{}}, GameMode::Stage, 12);
    ui->SetupUI({Player("P-LOCAL", "Knight", 1, 9999), Player("P-2", "Rival", 1, 0)}, GameMode::Arena, 0);
    ui->SetupUI({Player("P-LOCAL", "Knight", 1, 0), Player("P-2", "Rival", 1, 0)}, GameMode::Lobby, 0);
    // Boss sends no start event, and neither does Lobby above: four set-ups, two events.
    ui->SetupUI({Player("P-LOCAL", "Knight", 1, 0), ProfileData{}}, GameMode::Boss, 2);
    // ElementsAre also checks the number and the order, so an extra event from any of the four
    // set-ups would fail here.
    EXPECT_THAT(
        world.analytics().attributionEvents(),
        ElementsAre(
            Event{settings.stageBattleStartEventToken, {{"stage", "12"}, {"playerid", "P-LOCAL"}}},
            Event{settings.arenaBattleStartEventToken, {{"trophy", "450"}, {"playerid", "P-LOCAL"}}}));
}

TEST_F(BattleInterfaceTest, TheMatchTimerCountsSecondsAndEndsInTheDeathMatchBanner) {
    int loaded = 0;
    // Assigned before the timer starts, since the callback is called when the door has opened.
    ui->AssignPlayerLoaded([&] { ++loaded; });
    ui->StartRoutine(ui->SetGameTimer(3));
    EXPECT_TRUE(Shown(ui->view.doorLoading));
    // The door takes between 1.2 and 1.4 seconds, and the count starts only after it, so the
    // figures below are measured from the opening and not from StartRoutine.
    engine.RunFor(1.2);
    EXPECT_EQ(loaded, 0); // the door is still opening
    engine.RunFor(0.2);
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(Shown(ui->view.doorLoading));
    EXPECT_EQ(Text(ui->view.gameTimerText), "3");
    // Two seconds off 3 leave "1"; the extra tenth puts the check clearly after the second tick
    // and well before the third.
    engine.RunFor(2.1);
    EXPECT_EQ(Text(ui->view.gameTimerText), "1");
    EXPECT_FALSE(Shown(ui->view.deathMatchBanner));
    engine.RunFor(1.1);
    EXPECT_TRUE(Shown(ui->view.deathMatchBanner));
    EXPECT_EQ(Text(ui->view.gameTimerText), "1"); // stopped: nothing counts below
    engine.RunFor(3);
    EXPECT_EQ(Text(ui->view.gameTimerText), "1");
    // The count itself has reached 0 although the label stopped at "1".
    EXPECT_EQ(ui->GameTerminateTime(), 0);
}

TEST_F(BattleInterfaceTest, TheLatencyClimbsOnItsOwnFirstThenShowsTheLinkInItsColour) {
    EXPECT_EQ(Text(ui->view.ping), "2ms"); // the first tick came at once
    // The second tick adds another 2 to the first "2ms"; these figures climb by themselves and are
    // not measurements.
    engine.RunFor(0.1);
    EXPECT_EQ(ui->IntPing(), 4);
    // A copy, so the colour during the climb can still be compared once the label has changed.
    const engine::Color before = ui->view.ping->color;
    // Long enough for the climb to be over, after which the readout shows the link's own value, 0
    // without a link.
    engine.RunFor(12);
    EXPECT_EQ(ui->IntPing(), 0); // no link: nothing measured
    EXPECT_EQ(Text(ui->view.ping), "0ms");
    EXPECT_EQ(ui->view.ping->color, UIManager::kPingGreen);
    EXPECT_NE(before, UIManager::kPingGreen);

    struct Case {
        int milliseconds;
        engine::Color color;
    };
    // Both sides of each limit: 240 is the last green value and 350 the last yellow one.
    for (const Case& c : {Case{240, UIManager::kPingGreen}, Case{241, UIManager::kPingYellow},
                          Case{350, UIManager::kPingYellow}, Case{351, UIManager::kPingRed}})
        EXPECT_EQ(UIManager::PingColor(c.milliseconds), c.color) << c.milliseconds;
}

TEST_F(BattleInterfaceTest, TheLobbyTipChangesEveryFiveSecondsAmongTheFiveTerms) {
    const game::ArenaView& arena = *ui->view.arenaView;
    std::set<std::string> seen;
    int changes = 0;
    std::string last = arena.TipTerm();
    // With five equally likely terms, the chance that one of them is missing after 60 draws is
    // below one in ten thousand. About 48 of the draws should change the term, so the limit of 30
    // leaves a wide margin.
    for (int tip = 0; tip < 60; ++tip) {
        ASSERT_THAT(UIManager::kArenaTips, testing::Contains(arena.TipTerm()));
        seen.insert(arena.TipTerm());
        // Slightly more than the interval, so each pass goes past the next draw. Over 60 passes
        // the surplus adds up to 3 seconds, less than one interval.
        engine.RunFor(5.05);
        changes += arena.TipTerm() != last;
        last = arena.TipTerm();
    }
    EXPECT_EQ(seen.size(), UIManager::kArenaTips.size());
    EXPECT_GT(changes, 30); // a new draw every 5 s, the same term again one time in five
    // A reset stops the tips for good.
    ui->Reset();
    const std::string after = arena.TipTerm();
    for (int tip = 0; tip < 10; ++tip)
        engine.RunFor(5.05);
    EXPECT_EQ(arena.TipTerm(), after);
}

TEST_F(BattleInterfaceTest, TheLoadingBarMovesOnWhileTheSceneOpens) {
    world.Open(std::string(game::kStageBattleScene));
    const engine::Image& bar = *game::LoadingManager::Instance()->view.loadingBar;
    // The first sample is taken before the test runs any time, so the list starts with the empty
    // bar.
    std::vector<float> fills{bar.fillAmount};
    for (int second = 0; second < 4; ++second) {
        // A little over a second, so each sample falls after that second's step and not on it.
        engine.RunFor(1.02);
        fills.push_back(bar.fillAmount);
    }
    // The bar goes up by a third per second and stops at two thirds: time alone does not fill it
    // here.
    EXPECT_THAT(fills, ElementsAre(0.0f, testing::FloatEq(1.0f / 3), testing::FloatEq(2.0f / 3),
                                   testing::FloatEq(2.0f / 3), testing::FloatEq(2.0f / 3)));
}

TEST_F(BattleInterfaceTest, TheInfoPanelBlocksTheBoardWhileItIsOpen) {
    // The panel and the input block go on and off together; a block left behind would leave the
    // board dead after the panel closes.
    ui->SetInfoPanelOn(true);
    EXPECT_TRUE(ui->BlockingInput());
    EXPECT_TRUE(Shown(ui->view.infoPanel));
    ui->SetInfoPanelOn(false);
    EXPECT_FALSE(ui->BlockingInput());
    EXPECT_FALSE(Shown(ui->view.infoPanel));
}

TEST_F(BattleInterfaceTest, ACardChoiceMakesOneCardPerEntryFromItsTiersTemplate) {
    std::vector<int> chosen;
    ui->AssignChooseCard([&](int index) { chosen.push_back(index); });
    // The tiers are in no sorted order, so the list read back shows that the cards follow the
    // entries and not their tier.
    std::vector<protocol::CardData> cards(3);
    cards[0].cardTier = protocol::CardTier::Gold;
    cards[1].cardTier = protocol::CardTier::Bronze;
    cards[2].cardTier = protocol::CardTier::Silver;
    ui->DisplayCards(cards);
    engine::Object& parent = *ui->view.cardsParent;
    ASSERT_EQ(parent.childCount(), 3u);
    std::vector<std::string> tiers;
    for (std::size_t i = 0; i < parent.childCount(); ++i)
        tiers.push_back(parent.child(i).Find("Tier")->GetComponent<engine::Text>()->text);
    EXPECT_THAT(tiers, ElementsAre("Gold", "Bronze", "Silver"));

    // The second card reports index 1, its place in the list given to DisplayCards, and does so at
    // the click, before any frame runs.
    ASSERT_TRUE(parent.child(1).GetComponent<game::CardView>()->button->Click());
    EXPECT_THAT(chosen, ElementsAre(1));
    // The pop-up outlives the choice: it is still there after 1.1 seconds and gone by 1.3.
    engine.RunFor(1.1);
    EXPECT_TRUE(Shown(ui->view.cardsPopup));
    engine.RunFor(0.2);
    EXPECT_FALSE(Shown(ui->view.cardsPopup));

    // A new choice replaces the old cards; an empty one shows the panel without cards.
    ui->DisplayCards({});
    // A frame runs before the count, so cards whose removal takes effect with the frame are gone
    // as well.
    engine.RunFrames(1);
    EXPECT_TRUE(Shown(ui->view.cardsPopup));
    EXPECT_EQ(parent.childCount(), 0u);
}

TEST_F(BattleInterfaceTest, RowsGoToTheSideTheServerNamesWhenAGameIsWatched) {
    // Makes a separate record for each call, so no two rows share one character.
    auto hero = [](std::string owner) {
        auto record = std::make_shared<protocol::CharacterData>();
        record->ownerPlayfabId = std::move(owner);
        record->hp = 300;
        return record;
    };
    // Neither owner is the local player, so the side can come only from the last argument:
    // "Player0" goes to the ally list, "Player1" to the other one.
    ui->AddCharacterInfo(hero("P-1"), std::nullopt, "Units", "Player0");
    ui->AddCharacterInfo(hero("P-2"), std::nullopt, "Units", "Player1");
    ui->AddCharacterInfo(hero("P-2"), std::nullopt, "Obstacles", "Player1"); // no row for other units
    EXPECT_EQ(ui->PlayerUnitInfos().size(), 1u);
    EXPECT_EQ(ui->OtherUnitInfos().size(), 1u);
    EXPECT_EQ(ui->view.allyUnitParent->childCount(), 1u);
    EXPECT_EQ(ui->view.otherUnitParent->childCount(), 1u);
    EXPECT_EQ(Text(ui->view.playerOneTab), engine.localization().Translate("PlayerOne"));
    EXPECT_EQ(Text(ui->view.playerTwoTab), engine.localization().Translate("PlayerTwo"));
    // Two and not three: the obstacle got no row and no cached details either.
    EXPECT_EQ(ui->CachedUnitDetails().size(), 2u);

    // A reset closes the door over the board and takes the rows away.
    ui->Reset();
    engine.RunFrames(1);
    EXPECT_TRUE(Shown(ui->view.doorLoading));
    EXPECT_TRUE(ui->view.doorAnimator->IsTriggerSet("Close"));
    EXPECT_EQ(ui->view.allyUnitParent->childCount(), 0u);
    EXPECT_TRUE(ui->OtherUnitInfos().empty());
    EXPECT_EQ(ui->CachedUnitDetails().size(), 2u); // kept for the result screens
}

TEST_F(BattleInterfaceTest, AnEmoteShowsOnThePlateOfThePlayerTheServerNames) {
    ui->SetupUI({Player("P-LOCAL", "Knight", 1, 0), Player("P-2", "Rival", 1, 0)}, GameMode::Arena, 0);
    const auto emoteSounds = [&] {
        // Counts over everything played so far, so the unknown player's emote must leave the
        // figure at 1.
        const auto& plays = engine.audio().plays();
        return std::count_if(plays.begin(), plays.end(),
                             [](const auto& play) { return play.clip == "Emote"; });
    };
    ui->DisplayEmote("Emote_Laugh", "P-2");
    const game::ProfileUI& rival = ui->view.profileUIs[1];
    EXPECT_EQ(rival.emoteImage->sprite, "Emote_Laugh");
    EXPECT_TRUE(rival.emoteImage->gameObject().GetComponent<engine::Animator>()->IsTriggerSet("Play"));
    // The other plate stays empty, so the id picks one plate and the emote is not shown on both.
    EXPECT_EQ(ui->view.profileUIs[0].emoteImage->sprite, "");
    EXPECT_EQ(emoteSounds(), 1);
    ui->DisplayEmote("Emote_Laugh", "P-UNKNOWN"); // no plate: nothing shown, nothing heard
    EXPECT_EQ(emoteSounds(), 1);
}

// The server's lists are checked against what the screen has before anything is shown.
TEST_F(BattleInterfaceTest, ServerListsOutsideWhatTheScreenHoldsChangeNothing) {
    // A pick result naming a pick the view has no picture for: nothing of it is shown, and the pick
    // view closes instead of waiting for a result that will not come.
    game::PickOrderView& pick = *ui->view.pickOrderView;
    // Each pair has one valid pick, so the bad one is tried on both sides: 3 is just past the last
    // pick, -1 just below the first, and 2147483647 is the largest int, on which an index
    // calculation could overflow.
    for (const auto& [first, second] : {std::pair{3, 0}, std::pair{0, -1}, std::pair{2147483647, 1}}) {
        ui->DisplayRockPaperScissors();
        // The pick view opens only after a delay; the assertion below makes sure it is really open
        // before the bad result arrives.
        engine.RunFor(2.1);
        ASSERT_TRUE(pick.rockPaperScissorsView->activeSelf());
        // The remaining time is kept before the result comes in, so the later checks show that the
        // countdown stands still.
        const int left = ui->PickOrderTimer();
        ui->DisplayRockPaperScissorsResults(first, second, "P-LOCAL", false);
        EXPECT_FALSE(pick.rockPaperScissorsResultView->activeSelf());
        EXPECT_FALSE(pick.rockPaperScissorsView->activeSelf());
        EXPECT_EQ(ui->PickOrderTimer(), left);
        engine.RunFor(1.1); // the countdown stopped with the view
        EXPECT_EQ(ui->PickOrderTimer(), left);
    }
    // One error for each bad pair; the log was not cleared in between.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "names a pick").size(), 3u);

    // Fewer profiles than plates fill the plates they reach; more are passed over.
    ui->SetupUI({Player("P-LOCAL", "Knight", 3, 0)}, GameMode::Arena, 0);
    EXPECT_EQ(Text(ui->view.profileUIs[0].playerName[0]), "Knight");
    EXPECT_EQ(ui->PlayersProfiles().size(), 1u);
    ui->SetupUI({Player("P-1", "One", 1, 0), Player("P-2", "Two", 1, 0), Player("P-3", "Three", 1, 0)},
                GameMode::Arena, 0);
    EXPECT_EQ(Text(ui->view.profileUIs[1].playerName[0]), "Two");
    // There are two plates, so the third profile is neither shown nor kept.
    EXPECT_EQ(ui->PlayersProfiles().size(), 2u);
}

// The tutorials follow the player's steps through the interface's lists.
TEST_F(BattleInterfaceTest, TheTutorialListsHearTheirStepsUntilRemoved) {
    // An entry appears only when its step is heard, so the comparison at the end also fails on a
    // step that should not have been there.
    std::map<std::string, int> heard;
    // The name is captured by value because the callback outlives this call; the map is captured
    // by reference so that the counts reach the test.
    auto count = [&](std::string name) { return [&heard, name] { ++heard[name]; }; };
    // Only this id is kept, as it is the one listener removed later.
    const auto selected = ui->AddOnUnitSelected(count("selected"));
    ui->AddOnUnitMoved(count("moved"));
    ui->AddOnUnitAttacked(count("attacked"));
    ui->AddOnUnitCastSkill(count("cast"));
    ui->AddOnLocalPlayerEndTurn(count("turn"));
    // Selecting raises the event even without a unit.
    ui->UpdateSkillButton(nullptr);
    // Move, attack and skill reach the interface's lists through the view manager's shared events,
    // so raising those is enough and no unit is needed.
    game::ViewManager::OnUnitMove().Raise();
    game::ViewManager::OnUnitAttack().Raise();
    game::ViewManager::OnUnitCastSkill().Raise();
    ui->SetEndTurnButtonState(true, 30);
    ui->SetEndTurnButtonState(false, 30); // the opponent's turn is no step of the player
    ui->RemoveOnUnitSelected(selected);
    // No longer heard, so "selected" stays at 1 although the button was updated twice.
    ui->UpdateSkillButton(nullptr);
    EXPECT_EQ(heard, (std::map<std::string, int>{
                         {"selected", 1}, {"moved", 1}, {"attacked", 1}, {"cast", 1}, {"turn", 1}}));
}

// Another player's portrait given by address comes through the HTTP client under the loader's limits;
// whatever fails leaves the plate's own picture.
TEST_F(BattleInterfaceTest, AnOpponentsPortraitByAddressIsFetchedAndAFailureKeepsTheDefault) {
    testing_support::LocalHttpServer server;
    // The length is given because the bytes contain zeros, at which a plain C string would end: 8
    // bytes of signature, 4 of length and 4 of chunk name make 16. The GIF below needs its 10 for
    // the same reason.
    server.Route("/face.png", {.body = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)});
    server.Route("/face.gif", {.body = std::string("GIF89a\x01\0\x01\0", 10)});
    // The address ends in .png but the body is text, so a loader that went by the ending would
    // accept it.
    server.Route("/page.png", {.body = "<html>not a picture</html>"});
    ASSERT_TRUE(server.Start());
    const game::ProfileUI& plate = ui->view.profileUIs[1];
    auto setUpWith = [&](const std::string& image) {
        // Puts the plate's own picture back first, so a portrait left by the previous call cannot
        // pass for the result of this one.
        plate.playerIcon[0]->sprite = "DefaultPortrait";
        ProfileData rival = Player("P-2", "Rival", 1, 0);
        rival.image = image;
        ui->SetupUI({Player("P-LOCAL", "Knight", 1, 0), rival}, GameMode::Arena, 0);
        // Waits until the client has no request pending, then runs two frames so that the answer
        // can be put on the plate. An image that needs no request passes straight through.
        testing_support::AwaitPeer(engine, [&] { return world.http().pendingCount() == 0; });
        engine.RunFrames(2);
    };

    setUpWith(server.Url("/face.png"));
    EXPECT_EQ(plate.playerIcon[0]->sprite, server.Url("/face.png"));
    setUpWith(server.Url("/face.gif"));
    // A GIF plays on an image of its own, and the still portrait behind it takes gifBG as a
    // background.
    EXPECT_TRUE(plate.playerIconGif[0]->playing);
    EXPECT_EQ(plate.playerIconGif[0]->address, server.Url("/face.gif"));
    EXPECT_EQ(plate.playerIcon[0]->sprite, ui->view.gifBG);

    world.log().Clear();
    // Four different failures: a body that is no picture, a path the server does not have, a
    // scheme other than HTTP, and a name that is neither an address nor a known sprite.
    for (const std::string& bad : {server.Url("/page.png"), server.Url("/missing.png"),
                                   std::string("file:///etc/passwd"), std::string("NoSuchSprite")}) {
        SCOPED_TRACE(bad);
        setUpWith(bad);
        EXPECT_EQ(plate.playerIcon[0]->sprite, "DefaultPortrait");
        // The GIF image is emptied too, or the animation from the earlier step would go on over
        // the default portrait.
        EXPECT_EQ(plate.playerIconGif[0]->texture, ui->view.emptyBG);
    }
    // One error for each of the four, counted from the clearing of the log before the loop.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "Remote image").size(), 4u);
    for (const auto& request : server.received())
        EXPECT_EQ(request.method, "GET");
}

} // namespace
