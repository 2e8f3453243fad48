// The guild panel over the repository's content, as its players use it: Ann, the admin of
// "Dawnwardens", reads the header, the members, the application of Cora, the quests and the boards,
// claims a quest and accepts the application; Cora accepts the invitation and joins; Ann promotes her
// and removes Bram.
#include "community/GuildTestWorld.h"
#include "sandbox/backend/GuildFunctions.h"

#include "community/GuildApplicationView.h"
#include "community/GuildContributionView.h"
#include "community/GuildInvitationView.h"
#include "community/GuildLeaderboardApplyView.h"
#include "community/GuildLeaderboardBossDamageView.h"
#include "community/GuildLeaderboardView.h"
#include "community/GuildMemberView.h"
#include "community/GuildQuestView.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

#include <gtest/gtest.h>

namespace guild_test {
namespace {

// Password of the repository's seeded accounts. SignIn's default argument fits only the accounts
// that GuildContent builds, so OpenAs passes this one instead.
constexpr const char* kPassword = "orrindale";

// Walks the children in order, so the result can be compared with the drawn order. A null parent
// gives an empty list because the loop tests the handle before the count. A child already marked
// for destruction can still hang under its parent until a later frame, so it is skipped.
template <class Row> std::vector<Row*> Rows(const engine::Handle<engine::Object>& parent) {
    std::vector<Row*> rows;
    for (std::size_t i = 0; parent && i < parent->childCount(); ++i)
        if (engine::Object& child = parent->child(i); !child.IsDestroying())
            if (Row* row = child.GetComponent<Row>())
                rows.push_back(row);
    return rows;
}

// Runs the real panel against the repository's content and keeps a record of the client's backend
// calls, so a test can check both what is drawn and what was asked of the server.
struct GuildSeededPanelTest : ::testing::Test, GuildWorld {
    // One entry per call, oldest first: the function's name, a space and its argument dumped as
    // JSON. It grows for the whole test unless the test clears it.
    std::vector<std::string> calls;

    // std::nullopt picks the repository's content over GuildContent. The base has already opened
    // the login scene when the sink is set, so calls made by that step are not recorded.
    GuildSeededPanelTest() : GuildWorld(std::nullopt) {
        engine.journal().SetSink([this](const std::string& line) {
            const Json entry = Json::parse(line);
            // Other kinds of journal lines are dropped. An argument that is itself JSON text is
            // dumped as a quoted string with its inner quotes escaped, which is why the expected
            // calls below carry backslashes.
            if (entry.value("kind", "") == "backend.call")
                calls.push_back(entry.value("name", "") + " " +
                                engine::DumpJson(entry.value("argument", Json())));
        });
    }
    // The sink holds this and writes to calls. The destructor's body runs before calls and the
    // world in the base are destroyed, so detaching here keeps a line journalled during teardown
    // away from a dead vector.
    ~GuildSeededPanelTest() override { engine.journal().SetSink({}); }

    // Goes the whole way from sign-in through the town to the open panel. A test may call it again
    // for another player; the town and panel are then opened anew, so references from the earlier
    // visit should not be used afterwards.
    GuildController& OpenAs(const std::string& username) {
        SignIn(username, kPassword);
        // The profile the client saves carries the player's own name.
        protocol::ProfileData profile = game::Profile::GetProfileData();
        // SignIn has just stored the bare username as the player's name; raising the first letter
        // turns "ann" into the "Ann" that the rows are expected to show.
        std::string name = username;
        name[0] = static_cast<char>(std::toupper(name[0]));
        profile.playerName = name;
        game::Profile::Setup(profile, false);
        OpenTown();
        return OpenGuild();
    }
    // rfind with position 0 can match only at the start, so this is a starts-with test. A
    // function's name alone is enough, or the name followed by the beginning of its argument.
    bool Called(const std::string& prefix) const {
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // Joins name and role, as in "Ann admins", so that one vector comparison covers who is listed,
    // in which role and in what order.
    static std::vector<std::string> Names(const std::vector<game::GuildMemberView*>& rows) {
        std::vector<std::string> names;
        for (auto* row : rows)
            names.push_back(row->playerName->text + " " + row->playerRank->text);
        return names;
    }
};

TEST_F(GuildSeededPanelTest, TheAdminReadsHisGuildAndTheBoards) {
    GuildView& view = OpenAs("ann").guildView;
    const game::GuildViewModel& header = view.guildViewModel;
    EXPECT_EQ(header.nameText->text, "Dawnwardens");
    EXPECT_EQ(header.rankText->text, "Lvl 3");
    EXPECT_EQ(header.trophiesCount->text, "940");
    // 1250 of 2000 experience fills 1250 / 2000 = 0.625 of the bar.
    EXPECT_FLOAT_EQ(header.expBar->fillAmount, 0.625f);
    EXPECT_EQ(header.expText->text, "1250 / 2000");
    EXPECT_EQ(header.perksView.goldGainText->text, game::guildtext::Term("VIP_Bonus1") + " 5%");
    EXPECT_EQ(header.perksView.expGainText->text, game::guildtext::Term("VIP_Bonus3") + " 2.5%");
    // A perk that gives nothing hides its line instead of showing 0%.
    EXPECT_FALSE(header.perksView.runeGain->activeSelf());

    const auto members = Rows<game::GuildMemberView>(view.contentMembersParent);
    EXPECT_EQ(Names(members), (std::vector<std::string>{"Ann admins", "Bram members"}));
    EXPECT_EQ(members[0]->playerRankBadge->sprite, "Rank_Silver"); // 520 trophies
    EXPECT_TRUE(view.requestTab->activeSelf());
    EXPECT_EQ(view.applicationsNotificationText->text, "1");
    const auto applications = Rows<game::GuildApplicationView>(view.contentApplicationParent);
    // Asserted, not expected, because the next lines index the first row.
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0]->playerName->text, "Cora");
    EXPECT_EQ(applications[0]->playerLevel->text, "[Lvl 9]");

    // Of the two quests only the one at its target offers the claim button to the admin; the other
    // keeps its row with the button hidden.
    ASSERT_EQ(view.questsViews.size(), 2u);
    EXPECT_TRUE(view.questsViews["GuildArenaWins"]->claimButton->gameObject().activeSelf());
    EXPECT_EQ(view.questsViews["GuildArenaWins"]->progress->text, "10/10");
    EXPECT_FALSE(view.questsViews["GuildBossHunts"]->claimButton->gameObject().activeSelf());
    std::vector<std::string> contributions;
    for (auto* row : Rows<game::GuildContributionView>(view.contributionParent))
        contributions.push_back(row->playerName->text + " " + row->contributionLevel->text);
    // Both stand at 800 points, so the tie rule and not the points puts Bram first.
    EXPECT_EQ(contributions, (std::vector<std::string>{"Bram 800", "Ann 800"})); // Wren left

    std::vector<std::string> board, open, damage;
    for (auto* row : Rows<game::GuildLeaderboardView>(view.leaderBoardParent))
        board.push_back(row->leaderBoardRank->text + " " + row->guildName->text);
    for (auto* row : Rows<game::GuildLeaderboardApplyView>(view.leaderBoardApplyParent))
        open.push_back(row->leaderBoardRank->text + " " + row->guildName->text);
    for (auto* row : Rows<game::GuildLeaderboardBossDamageView>(view.leaderBoardBossDamageParent))
        damage.push_back(row->guildName->text + " " + row->damageDone->text);
    EXPECT_EQ(board, (std::vector<std::string>{"1 Stormveil", "2 Ironroot", "3 Silverpact", "4 Dawnwardens",
                                               "5 Ashenguard"}));
    // The ranks are those of the full board. Leaving out Silverpact, which is third there, gives
    // 1, 2, 4, 5 without renumbering.
    EXPECT_EQ(open, (std::vector<std::string>{"1 Stormveil", "2 Ironroot", "4 Dawnwardens", "5 Ashenguard"}));
    EXPECT_EQ(damage.back(), "Dawnwardens 67K");
    // Four of the five guilds: one without boss damage gets no row on this board.
    EXPECT_EQ(damage.size(), 4u);

    // A click on a board row fills the preview's own view model, separate from the header of the
    // player's guild. Stormveil has a rune gain, so the line hidden for Dawnwardens carries text
    // here.
    Rows<game::GuildLeaderboardView>(view.leaderBoardParent)[0]->onClickButton->Click();
    EXPECT_EQ(view.leaderboardGuildViewModel.nameText->text, "Stormveil");
    EXPECT_EQ(view.leaderboardGuildViewModel.perksView.runeGainText->text,
              game::guildtext::Term("Guild_Bonus1") + " 3%");
    // Turns each logged fault into a failure with its message, so an error that leaves the drawn
    // text correct still fails the test.
    for (const auto& fault : world.log().Faults())
        ADD_FAILURE() << fault.message;
}

TEST_F(GuildSeededPanelTest, TheAdminClaimsTheQuestAtItsTargetAndItsRowGoes) {
    GuildView& view = OpenAs("ann").guildView;
    view.questsViews["GuildArenaWins"]->claimButton->Click();
    // Checked before the engine runs again: the click itself must raise the loading state, and the
    // answer within the next second must end it.
    EXPECT_TRUE(Loading());
    engine.RunFor(1.0);
    EXPECT_FALSE(Loading());
    // The request names the quest and sends progress 0, although the row read 10/10.
    EXPECT_TRUE(Called(
        R"(ClaimMissionRewardGuild "{\"name\":\"GuildArenaWins\",\"progress\":0,\"missionType\":\"\"}")"))
        << (calls.empty() ? "" : calls.back());
    // The claimed quest must leave both the map of rows and the drawn list, where the other quest
    // remains.
    EXPECT_EQ(view.questsViews.count("GuildArenaWins"), 0u);
    EXPECT_EQ(Rows<game::GuildQuestView>(view.questsParent).size(), 1u);
    EXPECT_EQ(PopupText(), "");
}

// Takes one row through three kinds of failure in turn: a failed call, an answer without a result
// and a refusal by the server's own rule. The quest must still be there after each.
TEST_F(GuildSeededPanelTest, AClaimThatFailsSaysSo) {
    GuildController& panel = OpenAs("ann");
    GuildView& view = panel.guildView;
    game::GuildQuestView* row = view.questsViews["GuildArenaWins"].Get();
    ASSERT_NE(row, nullptr);

    world.backend().FailNext("ClaimMissionRewardGuild");
    row->claimButton->Click();
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), "Something wrong!");
    EXPECT_FALSE(Loading());
    // PopupText reads whatever popup is showing, so this message is closed before the later cases.
    ClosePopup();

    // Here the call succeeds but brings nothing back. The loading state must still end, and the
    // log must name the quest.
    world.backend().NoResultNext("ClaimMissionRewardGuild");
    row->claimButton->Click();
    engine.RunFor(0.5);
    EXPECT_FALSE(Loading());
    EXPECT_TRUE(world.log().Contains("answered without a result for GuildArenaWins"));

    // Another admin's doing: Ann is no admin any more, though her panel still says so.
    const auto group =
        As<platform::backend::EntityKey>("ann", [](GuildGroups& g) { return g.FindGroup("Dawnwardens"); });
    // The order matters: Ann raises Bram while she is still an admin, and only then can Bram, now
    // an admin, move her down. Both changes go straight to the sandbox, so Ann's open panel keeps
    // its claim button.
    ASSERT_TRUE(As<sandbox::Done>("ann", [&](GuildGroups& g) {
                    return g.ChangeRole(group.value(), "members", "admins", {Entity("bram")});
                }).ok());
    ASSERT_TRUE(As<sandbox::Done>("bram", [&](GuildGroups& g) {
                    return g.ChangeRole(group.value(), "admins", "members", {Entity("ann")});
                }).ok());
    engine.RunFor(0.5);
    ASSERT_TRUE(view.questsViews["GuildArenaWins"]);
    view.questsViews["GuildArenaWins"]->claimButton->Click();
    engine.RunFor(0.5);
    // The server's refusal reaches the popup word for word, and the unclaimed quest keeps its row.
    EXPECT_EQ(PopupText(), std::string(sandbox::kGuildClaimNotAdmin));
    EXPECT_TRUE(view.questsViews.count("GuildArenaWins"));
}

// Three visits over one world, each in its own block so that no reference outlives its panel. What
// one player does is stored in the sandbox and is what the next one finds.
TEST_F(GuildSeededPanelTest, AnApplicantIsAcceptedJoinsAndIsPromotedWhileARemovedMemberKeepsHisRow) {
    {
        GuildView& view = OpenAs("ann").guildView;
        Rows<game::GuildApplicationView>(view.contentApplicationParent)[0]->acceptButton->Click();
        engine.RunFor(1.0);
        EXPECT_TRUE(Called("InviteToGroup"));
        EXPECT_TRUE(Called("RemoveGroupApplication"));
        EXPECT_TRUE(Called("GetGuildMembers"));
        // The accepted application's row may still await destruction; Rows leaves it out, so the
        // count is 0 at once.
        EXPECT_EQ(Rows<game::GuildApplicationView>(view.contentApplicationParent).size(), 0u);
        EXPECT_EQ(view.applicationsNotificationText->text, "0");
    }
    {
        GuildController& panel = OpenAs("cora");
        GuildView& view = panel.guildView;
        // This panel is the view of a player without a guild. It must be gone once Cora has
        // joined, without the panel being reopened.
        EXPECT_TRUE(view.guildPanel->activeSelf());
        const auto invitations = Rows<game::GuildInvitationView>(view.contentInvitationParent);
        ASSERT_EQ(invitations.size(), 1u);
        EXPECT_EQ(invitations[0]->guildText->text, "Dawnwardens");
        // Drops the calls made while signing in and opening, so the search and the failure message
        // concern only what the click caused.
        calls.clear();
        invitations[0]->acceptButton->Click();
        engine.RunFor(1.0);
        ASSERT_FALSE(calls.empty());
        EXPECT_TRUE(
            Called("AcceptInviation \"{\\\"Id\\\":\\\"G-dawnwardens\\\",\\\"Type\\\":\\\"group\\\"}\""))
            << calls.front();
        EXPECT_EQ(NotificationText(), game::guildtext::Term("WelcomeGuild"));
        EXPECT_FALSE(view.guildPanel->activeSelf());
        // The member list is drawn in the same panel right after joining, with Cora last as a
        // plain member.
        EXPECT_EQ(Names(Rows<game::GuildMemberView>(view.contentMembersParent)),
                  (std::vector<std::string>{"Ann admins", "Bram members", "Cora members"}));
        EXPECT_EQ(game::ChatController::Instance()->chatData.guildRoomName, "Dawnwardens");
    }
    {
        GuildController& panel = OpenAs("ann");
        GuildView& view = panel.guildView;
        // These pointers are used across the promotion and the removal. That works because a
        // member's row is refreshed in place and not rebuilt.
        auto rows = Rows<game::GuildMemberView>(view.contentMembersParent);
        ASSERT_EQ(rows.size(), 3u);
        rows[2]->openButton->Click();
        EXPECT_TRUE(rows[2]->adminPanel->activeSelf());
        rows[2]->promoteButton->Click();
        EXPECT_FALSE(rows[2]->adminPanel->activeSelf()); // every panel closes at once
        engine.RunFor(1.0);
        EXPECT_EQ(NotificationText(), game::guildtext::Term("Promote"));
        EXPECT_EQ(rows[2]->playerRank->text, "admins");

        rows[1]->openButton->Click();
        rows[1]->kickButton->Click();
        engine.RunFor(1.0);
        // Bram has left the data but his row stays drawn: a refresh updates and adds rows without
        // taking any away.
        EXPECT_EQ(panel.guildData->guildMembers.size(), 2u);
        EXPECT_EQ(Names(Rows<game::GuildMemberView>(view.contentMembersParent)),
                  (std::vector<std::string>{"Ann admins", "Bram members", "Cora admins"}));
    }
    // A newly opened panel draws its rows from the current members alone, so Bram is missing only
    // now.
    GuildView& reopened = OpenAs("ann").guildView;
    EXPECT_EQ(Names(Rows<game::GuildMemberView>(reopened.contentMembersParent)),
              (std::vector<std::string>{"Ann admins", "Cora admins"}));
}

} // namespace
} // namespace guild_test
