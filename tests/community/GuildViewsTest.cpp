// The guild panel's drawing: the header and perks, the member rows and their admin panels, the
// applications and invitations, the quests and contributions, the three boards and the preview. Each
// test opens the panel and hands its view the lists as the controller would.
#include "backend/LoginManager.h"
#include "battle/DropInfo.h"
#include "community/GuildApplicationView.h"
#include "community/GuildContributionView.h"
#include "community/GuildController.h"
#include "community/GuildInvitationView.h"
#include "community/GuildLeaderboardApplyView.h"
#include "community/GuildLeaderboardBossDamageView.h"
#include "community/GuildLeaderboardView.h"
#include "community/GuildMemberView.h"
#include "community/GuildQuestView.h"
#include "community/GuildView.h"
#include "community/GuildViewText.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "missions/Mission.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::Json;
using game::GuildProperties;
using game::GuildView;
using protocol::ProfileData;

// Translates through the running engine, so expectations follow the loaded strings. It needs a
// live engine and is therefore called only inside tests.
std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

// Level is fixed at 9, and picture and frame stay unset for a test to fill in. An empty lastOnline
// stands for none given.
ProfileData Profile(const std::string& id, const std::string& name, int trophies = 0,
                    std::string lastOnline = "") {
    ProfileData profile;
    profile.playerId = id;
    profile.playerName = name;
    profile.level = 9;
    profile.trophies = trophies;
    profile.lastOnline = std::move(lastOnline);
    return profile;
}

// The inner braces make the entity key: the given id with the type of a player's title account.
protocol::GuildMember Member(const std::string& entity) {
    return {{entity, "title_player_account"}};
}

// The next level is fixed at 2000 experience. With the defaults a guild has 1 of 20 places taken,
// so it counts as open, and no boss damage. Trophies, perks and members are left to the test.
GuildProperties Guild(const std::string& name, int level, int exp, const std::string& lastUpdate,
                      int bossDamage = 0, int current = 1, int max = 20) {
    GuildProperties guild;
    guild.guildName = name;
    guild.level = level;
    guild.exp = exp;
    guild.nextLevelExp = 2000;
    guild.lastUpdate = lastUpdate;
    guild.bossDamage = bossDamage;
    guild.currentNumber = current;
    guild.maxNumber = max;
    return guild;
}

// The live rows of a list, in their order.
template <class Row> std::vector<Row*> Rows(const engine::Handle<engine::Object>& parent) {
    std::vector<Row*> rows;
    // Rows marked for destruction stay attached until a frame runs. Skipping them lets a test
    // count right after a render.
    for (std::size_t i = 0; parent && i < parent->childCount(); ++i)
        if (engine::Object& child = parent->child(i); !child.IsDestroying())
            if (Row* row = child.GetComponent<Row>())
                rows.push_back(row);
    return rows;
}

// Feeds the view directly with lists and records what its buttons report, so no guild has to exist
// in the backend.
struct GuildViewsTest : ::testing::Test {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    // Both pointers are set by SetUp and belong to the opened scene, not to the fixture.
    game::GuildController* panel = nullptr;
    GuildView* view = nullptr;

    // The viewer's entity id is set before the panel opens, since the rows compare their member
    // with it to find the viewer's own. The single frame lets the controller come up before its
    // instance is read.
    void SetUp() override {
        world.Open("Login");
        game::LoginManager::Instance()->entityKey.Id = "e-ann";
        ASSERT_TRUE(world.screens().Open(game::GuildController::kSceneName, true));
        engine.RunFrames(1);
        panel = game::GuildController::Instance();
        ASSERT_NE(panel, nullptr);
        view = &panel->guildView;
        // A member's view, as the record of a player in a guild opens it.
        view->DisplayGuildPanel(false);
    }

    // Ann (the viewer, an admin) and Bram, with their roles.
    void ShowMembers(std::vector<ProfileData> profiles, bool isAdmin,
                     std::vector<std::string> entities = {}) {
        // Builds members and roles next to the profiles at equal length, as the view pairs the
        // three by index.
        std::vector<protocol::GuildMember> members;
        std::vector<std::string> roles;
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            // Without an explicit entity the id is "e-" plus the player id, so "ann" becomes
            // "e-ann", the viewer's own key from SetUp.
            members.push_back(
                Member(i < entities.size() ? entities[i] : "e-" + profiles[i].playerId.value_or("")));
            // The role goes by position, not by person: whoever is listed first is the admin.
            // isAdmin is separate and says only what the viewer may do.
            roles.push_back(i == 0 ? "admins" : "members");
        }
        GuildProperties guild = Guild("Dawnwardens", 3, 1250, "1/14/2026 6:30:00 PM");
        guild.trophies = 940;
        // The two callbacks only note the key's id, so a test can see which member a button acted
        // on.
        view->UpdateMembersView(
            members, profiles, roles, guild, [this](const game::EntityKey& key) { kicked.push_back(key.Id); },
            [this](const game::EntityKey& key) { promoted.push_back(key.Id); }, isAdmin);
    }
    // Ids in the order the buttons reported them.
    std::vector<std::string> kicked, promoted;
};

TEST_F(GuildViewsTest, TheHeaderShowsTheGuildAndItsPerksInTheDevicesNumberForm) {
    ShowMembers({Profile("ann", "Ann")}, true);
    const game::GuildViewModel& header = view->guildViewModel;
    EXPECT_EQ(header.nameText->text, "Dawnwardens");
    EXPECT_EQ(header.rankText->text, "Lvl 3");
    EXPECT_EQ(header.trophiesCount->text, "940");
    // 1250 / 2000 = 0.625.
    EXPECT_FLOAT_EQ(header.expBar->fillAmount, 0.625f);
    EXPECT_EQ(header.expText->text, "1250 / 2000");

    struct Case {
        const char* culture;
        float value;
        const char* shown; // "" for a hidden line
    };
    // Zero hides the line, a whole number shows no decimals, and a fraction takes the culture's
    // separator: 2.5 reads "2,5" under fr-FR while 5 stays "5" in both.
    for (const Case& c : {Case{"en-US", 0, ""}, Case{"en-US", 5, "5"}, Case{"en-US", 7.5f, "7.5"},
                          Case{"fr-FR", 2.5f, "2,5"}, Case{"fr-FR", 5, "5"}}) {
        // The culture belongs to the engine's system clock here, so the test does not touch the
        // locale of the process.
        engine.clock().system().SetCulture(c.culture);
        view->UpdatePerks({c.value, c.value, c.value});
        const game::PerksView& perks = view->guildViewModel.perksView;
        const std::string shown = c.shown;
        // All three perks get the same value, so a line that read another perk's term would show
        // up through the term alone.
        for (auto [line, text, term] : {std::tuple{perks.goldGain, perks.goldGainText, "VIP_Bonus1"},
                                        std::tuple{perks.runeGain, perks.runeGainText, "Guild_Bonus1"},
                                        std::tuple{perks.expGain, perks.expGainText, "VIP_Bonus3"}}) {
            EXPECT_EQ(line->activeSelf(), !shown.empty()) << c.culture << " " << c.value;
            if (!shown.empty())
                EXPECT_EQ(text->text, Term(term) + " " + shown + "%");
        }
    }
    // The checks above translate the expected text the same way the test reads its terms, so one
    // literal confirms that a real word stands behind a term.
    EXPECT_EQ(Term("Guild_Bonus1"), "Magic runes");
}

TEST_F(GuildViewsTest, AGuildWithoutANextLevelShowsAnEmptyBarAndSaysWhy) {
    GuildProperties guild = Guild("Dawnwardens", 3, 1250, "");
    // With 0 the share of the bar would be a division by zero, and with -5 it would be negative.
    // Both must give an empty bar and leave the reason in the log.
    for (int next : {0, -5}) {
        guild.nextLevelExp = next;
        view->guildViewModel.Show(guild);
        EXPECT_FLOAT_EQ(view->guildViewModel.expBar->fillAmount, 0.f) << next;
    }
    EXPECT_TRUE(world.log().Contains("its bar shows empty"));
}

TEST_F(GuildViewsTest, OnlyAnAdminSeesTheInviteButtonAndTheApplications) {
    // The third pass shows that what was hidden for a plain member comes back for an admin.
    for (bool admin : {true, false, true}) {
        ShowMembers({Profile("ann", "Ann")}, admin);
        EXPECT_EQ(view->inviteButton->gameObject().activeSelf(), admin);
        EXPECT_EQ(view->requestTab->activeSelf(), admin);
    }
}

TEST_F(GuildViewsTest, MemberRowsAreKeptByPlayerInCreationOrderAndRefreshedInPlace) {
    // Silver is 400..799: 799 is the band's end.
    ShowMembers({Profile("ann", "Ann", 799), Profile("bram", "Bram", 100)}, true);
    auto rows = Rows<game::GuildMemberView>(view->contentMembersParent);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->playerName->text, "Ann");
    EXPECT_EQ(rows[0]->playerLevel->text, "Lvl 9");
    EXPECT_EQ(rows[0]->playerRank->text, "admins");
    EXPECT_EQ(rows[0]->playerRankBadge->sprite, "Rank_Silver");
    EXPECT_EQ(rows[1]->playerRankBadge->sprite, "Rank_Bronze");

    // Cora joins, Bram leaves and Ann's trophies reach the next band's end: Bram's row stays.
    ShowMembers({Profile("cora", "Cora", 400), Profile("ann", "Ann", 1199)}, true);
    rows = Rows<game::GuildMemberView>(view->contentMembersParent);
    // The second list names only two players, yet three rows remain: Ann refreshed, Bram left over
    // and Cora added.
    ASSERT_EQ(rows.size(), 3u);
    // Ann is second in the new list but keeps the first place, because a row stays where it was
    // created.
    EXPECT_EQ(rows[0]->playerName->text, "Ann");
    // ShowMembers gives "admins" to the first profile, now Cora's, so Ann's row must take over the
    // changed role.
    EXPECT_EQ(rows[0]->playerRank->text, "members");
    EXPECT_EQ(rows[0]->playerRankBadge->sprite, "Rank_Gold");
    EXPECT_EQ(rows[1]->playerName->text, "Bram");
    EXPECT_EQ(rows[2]->playerName->text, "Cora");
    // 400 is the lower edge of the silver band, as 799 was its upper one.
    EXPECT_EQ(rows[2]->playerRankBadge->sprite, "Rank_Silver");
    EXPECT_EQ(view->memeberViews.size(), 3u);
}

TEST_F(GuildViewsTest, LastOnlineReadsAsHowLongAgo) {
    // The test clock stands at 1/15/2026 12:00:00 PM UTC.
    struct Case {
        const char* lastOnline;
        const char* shown;
    };
    // Only the largest whole unit is shown, rounded down: 2 days and 15 minutes read as 2 days, 5
    // hours 3 minutes as 5 hours, 30 seconds as 0 mins. A time in the future also reads 0 mins.
    // Text in another form, including the ISO one, is shown as it came.
    for (const Case& c :
         {Case{"1/13/2026 11:45:00 AM", "2 days ago"}, Case{"1/15/2026 6:57:00 AM", "5 hours ago"},
          Case{"1/15/2026 11:01:00 AM", "59 mins ago"}, Case{"1/15/2026 11:59:30 AM", "0 mins ago"},
          Case{"1/15/2026 1:00:00 PM", "0 mins ago"}, Case{"yesterday", "yesterday"},
          Case{"2026-01-15T10:00:00Z", "2026-01-15T10:00:00Z"}}) {
        // The same player each time, so one row is refreshed throughout and ends with the last
        // case's text.
        ShowMembers({Profile("ann", "Ann", 0, c.lastOnline)}, true);
        EXPECT_EQ(Rows<game::GuildMemberView>(view->contentMembersParent)[0]->lastOnline->text, c.shown)
            << c.lastOnline;
    }
    // None given: the row keeps what it showed.
    ShowMembers({Profile("ann", "Ann")}, true);
    // The empty value leaves the ISO text of the last case standing.
    EXPECT_EQ(Rows<game::GuildMemberView>(view->contentMembersParent)[0]->lastOnline->text,
              "2026-01-15T10:00:00Z");
}

TEST_F(GuildViewsTest, PicturesComeFromGameSpritesAndAFrameOnlyFromOne) {
    ProfileData ann = Profile("ann", "Ann");
    ann.image = "Mage_Icon";
    ann.frame = "GoldFrame";
    ShowMembers({ann}, true);
    // Kept across the second render, which refreshes this same row.
    auto* row = Rows<game::GuildMemberView>(view->contentMembersParent)[0];
    EXPECT_EQ(row->playerImage->sprite, "Mage_Icon");
    EXPECT_EQ(row->playerFrame->sprite, "GoldFrame");
    ann.frame = "NoSuchFrame";
    ShowMembers({ann}, true);
    // An unknown frame name changes nothing: the row keeps the frame it had.
    EXPECT_EQ(row->playerFrame->sprite, "GoldFrame");
}

TEST_F(GuildViewsTest, OnlyAnAdminOpensTheAdminPanelOfAnotherMembersRow) {
    struct Case {
        bool admin;
        std::size_t row; // 0: the viewer's own
        bool opens;
    };
    for (const Case& c :
         {Case{true, 1, true}, Case{true, 0, false}, Case{false, 1, false}, Case{false, 0, false}}) {
        // Rows are kept by player, so the next case would get the old ones with their recorded
        // triggers. The map and the drawn children are both emptied, and a frame lets the
        // destroyed rows go.
        view->memeberViews.clear();
        engine::DestroyChildren(view->contentMembersParent);
        engine.RunFrames(1);
        ShowMembers({Profile("ann", "Ann"), Profile("bram", "Bram")}, c.admin, {"e-ann", "e-bram"});
        auto rows = Rows<game::GuildMemberView>(view->contentMembersParent);
        ASSERT_EQ(rows.size(), 2u);
        // The first entity equals the id SetUp gave the viewer, which is how the row knows it is
        // the viewer's own.
        EXPECT_TRUE(rows[0]->isPlayer);
        // With two rows, 1 - c.row is the other one.
        rows[1 - c.row]->adminPanel->SetActive(true); // another panel left open
        EXPECT_EQ(rows[c.row]->openButton->gameObject().activeSelf(), c.opens);
        // Called directly, because the button that leads here is hidden in three of the four cases
        // and the method itself must refuse too.
        rows[c.row]->OpenAdminPanel();
        EXPECT_FALSE(rows[1 - c.row]->adminPanel->activeSelf());
        EXPECT_EQ(rows[c.row]->adminPanel->activeSelf(), c.opens);
        const auto& triggers = rows[c.row]->adminPanelAnimator->triggers();
        ASSERT_FALSE(triggers.empty());
        // Opening starts by closing the panels, so the first trigger is "Close" in each case.
        // "Open" follows only where the viewer may act on the row.
        EXPECT_EQ(triggers.front(), "Close");
        EXPECT_EQ(triggers.back(), c.opens ? "Open" : "Close");
    }
}

TEST_F(GuildViewsTest, TheAdminPanelsButtonsActOnTheirRowsMember) {
    ShowMembers({Profile("ann", "Ann"), Profile("bram", "Bram")}, true, {"e-ann", "e-bram"});
    auto rows = Rows<game::GuildMemberView>(view->contentMembersParent);
    rows[1]->openButton->Click();
    rows[1]->promoteButton->Click();
    rows[1]->kickButton->Click();
    // Exactly one entry each: the buttons carry the key of Bram's row and fire once per click.
    EXPECT_EQ(promoted, std::vector<std::string>{"e-bram"});
    EXPECT_EQ(kicked, std::vector<std::string>{"e-bram"});
}

TEST_F(GuildViewsTest, SideBySideListsOfDifferentLengthsDrawWhatTheyShare) {
    // Two members and two profiles but one role: only the first index is complete, so one row is
    // drawn.
    view->UpdateMembersView({Member("e-ann"), Member("e-bram")},
                            {Profile("ann", "Ann"), Profile("bram", "Bram")}, {"admins"},
                            Guild("Dawnwardens", 1, 0, ""), {}, {}, true);
    EXPECT_EQ(Rows<game::GuildMemberView>(view->contentMembersParent).size(), 1u);
    view->UpdateApplicationsView({{Member("e-cora")}, {Member("e-dell")}}, {Profile("cora", "Cora")}, {}, {});
    // The count follows the rows that could be drawn, not the two applications handed in.
    EXPECT_EQ(view->applicationsNotificationText->text, "1");
    // One invitation and no guild name leaves nothing to pair, so no row appears.
    view->UpdateInvitationView({{{"g-1", "group"}}}, {}, {});
    EXPECT_EQ(game::guildview::LiveChildren(view->contentInvitationParent), 0u);
    // One error for each of the three mismatched calls.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "lists differ in length").size(), 3u);
}

TEST_F(GuildViewsTest, ApplicationsAreRebuiltWithTheirCountAndActOnTheApplicantsKey) {
    std::vector<std::string> accepted, rejected;
    // Wraps the call so that each render passes fresh recording actions; accepted also keeps the
    // key's type.
    const auto show = [&](std::vector<protocol::GuildApplication> list, std::vector<ProfileData> profiles) {
        view->UpdateApplicationsView(
            list, profiles, [&](const game::EntityKey& key) { accepted.push_back(key.Id + "/" + key.Type); },
            [&](const game::EntityKey& key) { rejected.push_back(key.Id); });
    };
    // The tab is otherwise shown by a member render for an admin, which this test does not make.
    engine::Show(view->requestTab, true);
    // Rendered twice with the same lists: a render that added to the old rows would leave four
    // instead of two.
    show({{Member("e-cora")}, {Member("e-dell")}}, {Profile("cora", "Cora"), Profile("dell", "Dell")});
    show({{Member("e-cora")}, {Member("e-dell")}}, {Profile("cora", "Cora"), Profile("dell", "Dell")});
    auto rows = Rows<game::GuildApplicationView>(view->contentApplicationParent);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->playerName->text, "Dell");
    EXPECT_EQ(rows[1]->playerLevel->text, "[Lvl 9]");
    EXPECT_EQ(view->applicationsNotificationText->text, "2");
    EXPECT_TRUE(view->applicationsNotificationIcon->activeSelf());
    rows[0]->acceptButton->Click();
    rows[1]->rejectButton->Click();
    // The whole key is handed on, type included, and each button belongs to its own row's
    // applicant.
    EXPECT_EQ(accepted, std::vector<std::string>{"e-cora/title_player_account"});
    EXPECT_EQ(rejected, std::vector<std::string>{"e-dell"});
    show({}, {});
    // childCount also counts rows waiting for destruction, so a frame has to pass before it reads
    // 0.
    engine.RunFrames(1);
    EXPECT_EQ(view->contentApplicationParent->childCount(), 0u);
    EXPECT_EQ(view->applicationsNotificationText->text, "0");
    EXPECT_FALSE(view->applicationsNotificationIcon->activeSelf());
}

TEST_F(GuildViewsTest, InvitationsNameTheGuildAndAcceptWithItsKeyAndTheHintIsNeverHiddenHere) {
    std::vector<std::string> accepted;
    const auto accept = [&](const game::EntityKey& key) { accepted.push_back(key.Id); };
    // Switches to the view of a player without a guild, where the hint starts hidden. An empty
    // list brings it up, and the later list with two invitations leaves it up.
    view->DisplayGuildPanel(true);
    EXPECT_FALSE(view->helpInvitationText->activeSelf());
    view->UpdateInvitationView({}, {}, accept);
    EXPECT_TRUE(view->helpInvitationText->activeSelf());
    view->UpdateInvitationView({{{"g-dawn", "group"}}, {{"g-storm", "group"}}}, {"Dawnwardens", "Stormveil"},
                               accept);
    auto rows = Rows<game::GuildInvitationView>(view->contentInvitationParent);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->guildText->text, "Stormveil");
    rows[1]->acceptButton->Click();
    // The second row's button carries the second guild's key, so names and keys stay paired by
    // index.
    EXPECT_EQ(accepted, std::vector<std::string>{"g-storm"});
    EXPECT_TRUE(view->helpInvitationText->activeSelf());
}

TEST_F(GuildViewsTest, FocusingTheBoardsSwitchesTheirToggle) {
    // Focus on one board turns the other's toggle off. Going to the apply board and back shows
    // each toggle both on and off.
    view->FocusLeaderBoard(false);
    EXPECT_TRUE(view->applyLeaderboardToggle->isOn());
    EXPECT_FALSE(view->guildLeaderboardToggle->isOn());
    view->FocusLeaderBoard(true);
    EXPECT_TRUE(view->guildLeaderboardToggle->isOn());
    EXPECT_FALSE(view->applyLeaderboardToggle->isOn());
}

// ---- Quests and contributions ----

std::shared_ptr<game::Mission> Quest(const std::string& name, int progress, bool completed,
                                     Json reward = {{"GD", "500"}}) {
    // Goes through the JSON reader, so the quest has the shape of a delivered one. Its target is
    // 10, and completed is a separate flag: a quest can stand at 10 of 10 and still be unclaimed.
    auto mission = game::Mission::FromJson({{"name", name},
                                            {"description", "GuildQuest_ArenaWins"},
                                            {"reward", std::move(reward)},
                                            {"args", {{"Win", 10}}},
                                            {"progress", progress},
                                            {"completed", completed},
                                            {"missionType", 0},
                                            {"taskType", 1}});
    // Expected, not asserted, because an assertion cannot leave a function that returns a value. A
    // failed parse gives a null quest.
    EXPECT_TRUE(mission.ok());
    return mission.value_or(nullptr);
}

TEST_F(GuildViewsTest, AQuestsClaimButtonShowsForAnAdminAtItsTargetUntilItIsCompleted) {
    struct Case {
        bool admin;
        int progress;
        bool completed;
        bool button; // false with completed: no row at all
    };
    // An admin at 10 of 10 gets the button. Each other case changes one thing, a plain member, 9
    // of 10 or a completed quest, and the button goes.
    for (const Case& c : {Case{true, 10, false, true}, Case{false, 10, false, false},
                          Case{true, 9, false, false}, Case{true, 10, true, false}}) {
        // Rows are kept by quest name and each case uses "Q", so the old row is cleared to give
        // each case a new one.
        view->questsViews.clear();
        engine::DestroyChildren(view->questsParent);
        engine.RunFrames(1);
        view->UpdateQuestsView({Quest("Q", c.progress, c.completed)}, {}, {}, c.admin);
        ASSERT_EQ(view->questsViews.count("Q"), c.completed ? 0u : 1u);
        // A completed quest has no row to look at.
        if (c.completed)
            continue;
        auto* row = view->questsViews["Q"].Get();
        EXPECT_EQ(row->claimButton->gameObject().activeSelf(), c.button) << c.admin << c.progress;
        EXPECT_EQ(row->progress->text, std::to_string(c.progress) + "/10");
        EXPECT_EQ(row->desc->text, Term("GuildQuest_ArenaWins"));
    }
}

TEST_F(GuildViewsTest, AQuestRowIsKeptByNameAndGoesOnceCompleted) {
    auto quest = Quest("Q", 4, false, {{"GD", "500"}, {"GM", "2.5"}});
    view->UpdateQuestsView({quest}, {}, {}, true);
    auto* row = view->questsViews["Q"].Get();
    ASSERT_NE(row, nullptr);
    // The amount that is no whole number gets no icon.
    auto drops = Rows<game::DropInfo>(row->rewardParent);
    // Two rewards go in, but "2.5" is skipped and logged, which leaves the icon for 500.
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->GetDropInfoTotal(), 500);
    EXPECT_EQ(drops[0]->amountText->text, "500");
    EXPECT_EQ(drops[0]->GetDropType(), "");
    EXPECT_TRUE(world.log().Contains("no whole number"));

    // The quest is shared, so changing it and rendering again stands for new data about the same
    // quest.
    quest->progress = 10;
    view->UpdateQuestsView({quest}, {}, {}, true);
    // The same object as before: the row is refreshed and not replaced, and its reward icon is not
    // added a second time.
    EXPECT_EQ(view->questsViews["Q"].Get(), row);
    EXPECT_EQ(row->progress->text, "10/10");
    EXPECT_TRUE(row->claimButton->gameObject().activeSelf());
    EXPECT_EQ(Rows<game::DropInfo>(row->rewardParent).size(), 1u);

    quest->completed = true;
    view->UpdateQuestsView({quest}, {}, {}, true);
    // The map loses the entry at once; the drawn child goes only after the next frame.
    EXPECT_EQ(view->questsViews.count("Q"), 0u);
    engine.RunFrames(1);
    EXPECT_EQ(view->questsParent->childCount(), 0u);
}

// Gives one entry as JSON text, the form in which the view receives it. An empty lastUpdate leaves
// the field out, which keeps an absent time apart from an unreadable one.
std::string Contribution(const std::string& id, int points, const std::string& lastUpdate) {
    Json entry{{"playerId", id}, {"contributions", points}};
    if (!lastUpdate.empty())
        entry["lastUpdate"] = lastUpdate;
    return engine::DumpJson(entry);
}

TEST_F(GuildViewsTest, ContributionsListMembersByPointsThenEarlierUpdate) {
    const std::vector<ProfileData> members{Profile("ann", "Ann"), Profile("bram", "Bram"),
                                           Profile("cora", "Cora"), Profile("dell", "Dell")};
    // Dell leads with 900. Three members tie at 800, where the earlier update goes first: Bram on
    // the 13th, Ann on the 14th, then Cora, who counts as now. "gone" matches no member and is
    // dropped despite 5000 points, and so is the entry that does not parse.
    view->UpdateQuestsView({}, members,
                           {Contribution("ann", 800, "1/14/2026 6:30:00 PM"), Contribution("gone", 5000, ""),
                            Contribution("cora", 800, ""), Contribution("bram", 800, "1/13/2026 9:05:12 AM"),
                            Contribution("dell", 900, "not a date"), "{broken"},
                           false);
    auto rows = Rows<game::GuildContributionView>(view->contributionParent);
    std::vector<std::string> names;
    for (auto* row : rows)
        names.push_back(row->playerName->text);
    // Dell's unreadable time and Cora's absent one both count as now: the document's order decides.
    EXPECT_EQ(names, (std::vector<std::string>{"Dell", "Bram", "Ann", "Cora"}));
    EXPECT_EQ(rows[1]->contributionLevel->text, "800");
    EXPECT_EQ(rows[1]->playerLevel->text, "Lvl 9");

    // Later renders only rewrite the points.
    view->UpdateQuestsView({}, members, {Contribution("cora", 2000, ""), Contribution("dell", 1, "")}, false);
    rows = Rows<game::GuildContributionView>(view->contributionParent);
    // Ann and Bram are not in the second list but keep their rows.
    ASSERT_EQ(rows.size(), 4u);
    // The rows are not sorted again: Dell stays first with 1 point and Cora last with 2000.
    EXPECT_EQ(rows[0]->playerName->text, "Dell");
    EXPECT_EQ(rows[0]->contributionLevel->text, "1");
    EXPECT_EQ(rows[3]->contributionLevel->text, "2000");
}

// ---- Boards and preview ----

TEST_F(GuildViewsTest, TheBoardsRankByLevelAndByBossDamage) {
    std::vector<std::string> applied;
    // Chosen so that each step of the order decides once. Stormveil and Ironroot tie on level 4
    // and 500 experience, so the earlier update wins. Silverpact beats Dawnwardens on level 3 by
    // 1700 to 1250 experience. Silverpact is also full at 2 of 2, and Ashenguard has no boss
    // damage.
    const std::vector<GuildProperties> guilds{
        Guild("Ashenguard", 1, 120, "1/9/2026 1:20:00 PM", 0),
        Guild("Ironroot", 4, 500, "1/12/2026 4:40:00 PM", 999'999),
        Guild("Dawnwardens", 3, 1250, "1/14/2026 6:30:00 PM", 67'600),
        Guild("Silverpact", 3, 1700, "1/11/2026 10:00:00 AM", 1'000'000, 2, 2),
        Guild("Stormveil", 4, 500, "1/10/2026 7:15:00 AM", 2'345'678)};
    // The second render must neither double the rows nor add a second action to a button.
    for (int render = 0; render < 2; ++render)
        view->UpdateLeaderboardView(guilds, [&](const std::string& name) { applied.push_back(name); });
    engine.RunFrames(1);

    std::vector<std::string> board;
    for (auto* row : Rows<game::GuildLeaderboardView>(view->leaderBoardParent))
        board.push_back(row->leaderBoardRank->text + " " + row->guildName->text + " " +
                        row->guildLevel->text + " " + row->memebers->text);
    EXPECT_EQ(board, (std::vector<std::string>{"1 Stormveil Lvl 4 1/20", "2 Ironroot Lvl 4 1/20",
                                               "3 Silverpact Lvl 3 2/2", "4 Dawnwardens Lvl 3 1/20",
                                               "5 Ashenguard Lvl 1 1/20"}));
    std::vector<std::string> open;
    for (auto* row : Rows<game::GuildLeaderboardApplyView>(view->leaderBoardApplyParent))
        open.push_back(row->leaderBoardRank->text + " " + row->guildName->text);
    // Silverpact is full and left out, and the others keep their rank from the full board, so 3 is
    // missing.
    EXPECT_EQ(open, (std::vector<std::string>{"1 Stormveil", "2 Ironroot", "4 Dawnwardens", "5 Ashenguard"}));
    std::vector<std::string> damage;
    for (auto* row : Rows<game::GuildLeaderboardBossDamageView>(view->leaderBoardBossDamageParent))
        damage.push_back(row->leaderBoardRank->text + " " + row->guildName->text + " " +
                         row->damageDone->text);
    // This board counts its own ranks from the highest damage down. Ashenguard, at 0, is not
    // listed.
    EXPECT_EQ(damage, (std::vector<std::string>{"1 Stormveil 2M 345K", "2 Silverpact 1M 0K",
                                                "3 Ironroot 999K", "4 Dawnwardens 67K"}));

    // Each button holds only its latest action.
    view->applyLeaderboardToggle->SetIsOn(true);
    // Index 2 is Dawnwardens, since the full Silverpact has no row here.
    Rows<game::GuildLeaderboardApplyView>(view->leaderBoardApplyParent)[2]->onApplyButton->Click();
    EXPECT_EQ(applied, std::vector<std::string>{"Dawnwardens"});

    // Silverpact has room again, Stormveil is disbanded and Ironroot's damage falls to 0.
    std::vector<GuildProperties> next{guilds[0], guilds[1], guilds[2], guilds[3]};
    // The previous render left Ironroot a damage row, which must now be removed.
    next[1].bossDamage = 0;
    next[3].maxNumber = 20;
    // No apply action is given; none is needed as long as no button is pressed.
    view->UpdateLeaderboardView(next, {});
    engine.RunFrames(1);
    EXPECT_EQ(Rows<game::GuildLeaderboardView>(view->leaderBoardParent).size(), 4u);
    // With 2 of 20 places taken Silverpact joins the open board, so all four remaining guilds are
    // on it.
    EXPECT_EQ(Rows<game::GuildLeaderboardApplyView>(view->leaderBoardApplyParent).size(), 4u);
    EXPECT_EQ(Rows<game::GuildLeaderboardView>(view->leaderBoardParent)[0]->guildName->text, "Ironroot");
    // Ashenguard and Ironroot both have 0 damage, which leaves Silverpact and Dawnwardens.
    EXPECT_EQ(Rows<game::GuildLeaderboardBossDamageView>(view->leaderBoardBossDamageParent).size(), 2u);
    EXPECT_EQ(view->leaderboardViews.count("Stormveil"), 0u);
}

TEST_F(GuildViewsTest, BossDamageReadsInMillionsAndThousands) {
    // Both parts are cut off, not rounded: 67,600 reads 67K and 999 reads 0K. From a million on,
    // the thousands are written even when they are 0.
    for (auto [damage, text] : std::vector<std::pair<int, const char*>>{
             {2'345'678, "2M 345K"}, {999'999, "999K"}, {1'000'000, "1M 0K"}, {67'600, "67K"}, {999, "0K"}})
        EXPECT_EQ(game::guildview::DamageText(damage), text) << damage;
}

TEST_F(GuildViewsTest, EqualGuildsKeepTheSnapshotOrderAndAnUnreadableTimeCountsAsNow) {
    // The orderings take the present as an argument, so an unreadable time can be given a definite
    // place among the others.
    const auto now = engine.clock().system().UtcNow();
    const auto names = [](const std::vector<GuildProperties>& guilds) {
        std::vector<std::string> out;
        for (const auto& guild : guilds)
            out.push_back(guild.guildName);
        return out;
    };
    // Level, experience and damage are all equal, so only the times decide. C is an hour before
    // the clock's noon and goes first. A and B have no readable time and count as now, in the
    // order given. D lies a day ahead and comes last.
    const std::vector<GuildProperties> guilds{Guild("A", 2, 5, "", 10), Guild("B", 2, 5, "garbled", 10),
                                              Guild("C", 2, 5, "1/15/2026 11:00:00 AM", 10),
                                              Guild("D", 2, 5, "1/16/2026 11:00:00 AM", 10)};
    EXPECT_EQ(names(game::guildview::OrderByLevel(guilds, now)),
              (std::vector<std::string>{"C", "A", "B", "D"}));
    // The boss damage board settles its ties in the same way.
    EXPECT_EQ(names(game::guildview::OrderByBossDamage(guilds, now)),
              (std::vector<std::string>{"C", "A", "B", "D"}));
}

TEST_F(GuildViewsTest, APreviewShowsTheGuildAndListsItsMembersWithoutAdminActions) {
    GuildProperties guild = Guild("Stormveil", 4, 500, "1/10/2026 7:15:00 AM", 10);
    guild.trophies = 1310;
    // In order the gold, rune and experience gains; the last is 0, so its line is hidden in the
    // preview.
    guild.guildPerks = {7.5f, 3, 0};
    // A guild carries its members as JSON texts. The last one does not parse and is passed over,
    // so two rows come out.
    guild.members = {engine::DumpJson(engine::ToJsonValue(Profile("ysolde", "Ysolde", 700))),
                     engine::DumpJson(engine::ToJsonValue(Profile("garrick", "Garrick"))), "{broken"};
    view->UpdateLeaderboardView({guild}, {});
    Rows<game::GuildLeaderboardView>(view->leaderBoardParent)[0]->onClickButton->Click();
    EXPECT_TRUE(view->previewPanel->activeSelf());
    const game::GuildViewModel& preview = view->leaderboardGuildViewModel;
    EXPECT_EQ(preview.nameText->text, "Stormveil");
    EXPECT_EQ(preview.rankText->text, "Lvl 4");
    EXPECT_EQ(preview.trophiesCount->text, "1310");
    EXPECT_EQ(preview.expText->text, "500 / 2000");
    EXPECT_EQ(preview.perksView.runeGainText->text, Term("Guild_Bonus1") + " 3%");
    EXPECT_EQ(preview.perksView.goldGainText->text, Term("VIP_Bonus1") + " 7.5%");
    EXPECT_FALSE(preview.perksView.expGain->activeSelf());

    // The second tap must rebuild the list and not add to it. The frame after each tap clears the
    // destroyed rows.
    for (int tap = 0; tap < 2; ++tap) {
        view->previewGuildMembers->Click();
        engine.RunFrames(1);
    }
    auto rows = Rows<game::GuildMemberView>(view->leaderboardContentMembersParent);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->playerName->text, "Ysolde");
    // The preview writes a fixed "member" for its rows, unlike the role names "admins" and
    // "members" in the player's own guild.
    EXPECT_EQ(rows[0]->playerRank->text, "member");
    EXPECT_EQ(rows[0]->playerRankBadge->sprite, "Rank_Silver");
    EXPECT_FALSE(rows[0]->kickButton->gameObject().activeSelf());
    EXPECT_FALSE(rows[0]->promoteButton->gameObject().activeSelf());
    EXPECT_FALSE(rows[0]->openButton->gameObject().activeSelf());
    // Calling the method directly must not open the panel either, so hiding the button is not the
    // only bar.
    rows[0]->OpenAdminPanel();
    EXPECT_FALSE(rows[0]->adminPanel->activeSelf());
    // The close actions of the rows the second tap destroyed are skipped.
    view->OpenAdminPanel();
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
