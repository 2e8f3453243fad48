// The guild entry of the town and the guild panel: the fetched record, its mark, room and profile name;
// founding, applying, inviting and leaving with their messages; the live documents and the boards.
#include "community/GuildTestWorld.h"

#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/InputField.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "missions/MissionsUpdateHandler.h"
#include "platform/docdb/DocumentDatabase.h"

#include <gtest/gtest.h>

namespace guild_test {
namespace {

// GoogleTest builds a new fixture object for each test, so a test signs in and sets up the guilds
// it needs itself, and cannot lean on what an earlier one left in these members.
struct GuildPanelTest : ::testing::Test, GuildWorld {};

// Expected messages are looked up by the same kind of term the game shows, so a change of wording
// does not break the comparisons; a few texts that are not terms are spelled out in the tests.
std::string Translated(const char* term) {
    return game::guildtext::Term(term);
}

TEST_F(GuildPanelTest, APlayerInNoGuildFoundsOneForGoldAndJoinsItsRoom) {
    SignIn("ann");
    GuildPanel& entry = OpenTown();
    ASSERT_TRUE(entry.guildData);
    EXPECT_FALSE(entry.guildData->inGuild);
    // The fallback "?" tells a name that was set to empty from one that was never set: the missing
    // one would read "?" and fail here.
    EXPECT_EQ(game::Profile::GetProfileData().guildName.value_or("?"), "");
    GuildController& panel = OpenGuild();
    GuildView& view = panel.guildView;
    EXPECT_TRUE(view.guildPanel->activeSelf());
    EXPECT_FALSE(view.guildInfoPanel->activeSelf());
    EXPECT_EQ(view.goldCostText->text, "5000");
    EXPECT_EQ(view.gemsCostText->text, "500");
    EXPECT_TRUE(view.createGoldButton->interactable);  // 5000 gold: exactly the price
    EXPECT_FALSE(view.createGemsButton->interactable); // 499 gems: one short

    view.guildNameInput->SetText("Ironhold");
    view.createGoldButton->Click();
    // The click only starts the work. Founding, fetching the new record and changing the room need
    // the engine to run before any of them can be checked.
    engine.RunFor(1.0);
    // Two spaces stand between the term and the guild's name here, while the applying message has
    // one; the comparison is exact.
    EXPECT_EQ(NotificationText(), Translated("GuildSuccess2") + "  Ironhold");
    EXPECT_FALSE(view.guildPanel->activeSelf());
    ASSERT_TRUE(panel.guildData);
    EXPECT_TRUE(panel.guildData->inGuild);
    EXPECT_TRUE(panel.guildData->isAdmin);
    EXPECT_EQ(game::Profile::GetProfileData().guildName.value_or(""), "Ironhold");
    EXPECT_EQ(game::ChatController::Instance()->chatData.guildRoomName, "Ironhold");
    // The price of 5000 took the whole balance, so a charge made twice or not at all would show
    // here.
    EXPECT_EQ(game::Profile::GetGold(), 0);
    EXPECT_FALSE(Loading());
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(GuildPanelTest, TheGoldButtonNeedsTheWholePrice) {
    SignIn("ann");
    OpenTown();
    GuildController& panel = OpenGuild();
    for (const auto& [price, enabled] :
         std::vector<std::pair<int, bool>>{{4999, true}, {5000, true}, {5001, false}}) {
        // Setting the cost works out the button's state again against the player's 5000 gold: 4999
        // and 5000 can be paid, 5001 is one too many. The gem price of 0 has no bearing on this
        // button.
        panel.guildView.SetupCost(price, 0);
        EXPECT_EQ(panel.guildView.createGoldButton->interactable, enabled) << price;
    }
}

TEST_F(GuildPanelTest, FoundingRefusalsShowTheMessageAndChargeNothing) {
    MakeGuild("Ironhold", "bram", {});
    SignIn("ann");
    OpenTown();
    GuildController& panel = OpenGuild();
    // One name is already taken, one is the name of the public chat room, and one holds markup.
    // The room name matters because a guild's chat room is called after the guild.
    for (const char* name : {"Ironhold", "World", "<b>x</b>"}) {
        panel.guildView.guildNameInput->SetText(name);
        panel.guildView.createGoldButton->Click();
        engine.RunFor(0.5);
        EXPECT_FALSE(PopupText().empty()) << name;
        // Closed in each round, so that the next name is judged by its own pop-up and not by the
        // one before.
        ClosePopup();
        EXPECT_TRUE(panel.guildView.guildPanel->activeSelf()) << name;
        EXPECT_FALSE(panel.guildData->inGuild) << name;
    }
    // Checked after all three refusals, so a charge by any one of them would be seen.
    EXPECT_EQ(game::Profile::GetGold(), 5000);
    // Here the call itself fails instead of being refused, which leads to the fixed timeout text
    // rather than a message about the name.
    world.backend().FailNext("CreateGuild");
    panel.guildView.guildNameInput->SetText("Stonegate");
    panel.guildView.createGoldButton->Click();
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), GuildController::kConnectionTimeout);
}

// The messages of applying and inviting, one row per situation.
TEST_F(GuildPanelTest, ApplyingAndInvitingShowTheirMessages) {
    // The guild is made with Ann as its founder before Bram signs in, so that his application has
    // somewhere to go and she can answer it later.
    MakeGuild("Ironhold", "ann", {});
    SignIn("bram");
    OpenTown();
    GuildController& applicant = OpenGuild();
    // An empty popup means that none may show, as it is compared in every round; an empty
    // notification means that it is not checked.
    struct Case {
        const char* typed;
        std::string popup;
        std::string notification;
    };
    // The order of the rows counts: the second files the application that makes the third, with
    // the same name typed, a repeat.
    for (const Case& c : {Case{"Nowhere", Translated("SearchError"), ""},
                          Case{"Ironhold", "", Translated("GuildSuccess") + " Ironhold"},
                          Case{"Ironhold", "You have already applied to this guild.", ""}}) {
        applicant.guildView.searchInput->SetText(c.typed);
        applicant.guildView.applyButton->Click();
        // The loading mark has to be up right after the click, before the engine has run, and gone
        // once the answer is in.
        EXPECT_TRUE(Loading()) << c.typed;
        engine.RunFor(0.5);
        EXPECT_FALSE(Loading()) << c.typed;
        EXPECT_EQ(PopupText(), c.popup) << c.typed;
        if (!c.notification.empty()) {
            EXPECT_EQ(NotificationText(), c.notification);
            // A successful application empties the search field, which is why the next round types
            // the name again.
            EXPECT_EQ(applicant.guildView.searchInput->text(), "");
        }
        ClosePopup();
    }

    SignIn("ann");
    GuildPanel& entry = OpenTown();
    EXPECT_TRUE(entry.notificationIcon->activeSelf()); // an admin with an application
    GuildController& admin = OpenGuild();
    EXPECT_TRUE(admin.guildView.guildInfoPanel->activeSelf());
    // Two attempts under this guild's name left a single application, since the repeated one was
    // refused.
    ASSERT_EQ(admin.guildView.applications.applications.size(), 1u);
    // Again the rows build on each other: the second sends the invitation that the third then runs
    // into.
    for (const Case& c :
         {Case{"Nobody", Translated("NotFoundError"), ""},
          Case{"Bram", "", Translated("SuccessInvite") + " Bram " + Translated("SuccessInvite2")},
          Case{"Bram", Translated("InviteError"), ""}}) {
        admin.guildView.inviteInput->SetText(c.typed);
        admin.guildView.inviteButton->Click();
        engine.RunFor(0.5);
        EXPECT_FALSE(Loading());
        EXPECT_EQ(PopupText(), c.popup) << c.typed;
        if (!c.notification.empty())
            EXPECT_EQ(NotificationText(), c.notification);
        ClosePopup();
    }
    // The applicant now sees the invitation's mark, and joins by accepting it.
    SignIn("bram");
    GuildPanel& again = OpenTown();
    EXPECT_TRUE(again.notificationIcon->activeSelf());
    GuildController& invited = OpenGuild();
    ASSERT_EQ(invited.guildView.invitations.names, std::vector<std::string>{"Ironhold"});
    // Calls the list's accept callback directly with the group's key, taken from the record at the
    // same position as the name checked above.
    invited.guildView.invitations.accept(invited.guildData->guildInvitations[0].Group);
    engine.RunFor(0.5);
    EXPECT_EQ(NotificationText(), Translated("WelcomeGuild"));
    EXPECT_TRUE(invited.guildData->inGuild);
    EXPECT_FALSE(invited.guildView.guildPanel->activeSelf());
}

TEST_F(GuildPanelTest, AnAcceptanceRefusedStillRefreshesAndShowsTheTranslatedTerm) {
    MakeGuild("Ironhold", "ann", {});
    SignIn("bram");
    OpenTown();
    GuildController& panel = OpenGuild();
    // Kept to compare records by identity: a newly fetched record counts as different even when it
    // holds the same data.
    const auto before = panel.guildData;
    // The group does not exist in the sandbox, so the backend refuses, and the answer is a term
    // that the panel has to translate.
    panel.AcceptInviation({"no-such-group", "group"});
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), Translated("GuildNoInvitationError"));
    EXPECT_NE(panel.guildData, before); // fetched again
}

TEST_F(GuildPanelTest, AcceptingAnApplicationInvitesAndRemovesIt) {
    MakeGuild("Ironhold", "ann", {});
    // The group's key and Bram's application are made straight in the sandbox, so that only Ann's
    // side of the exchange runs through the client.
    const auto group =
        As<platform::backend::EntityKey>("ann", [](GuildGroups& g) { return g.FindGroup("Ironhold"); });
    ASSERT_TRUE(As<sandbox::Done>("bram", [&](GuildGroups& g) {
                    return g.Apply(group.value(), Entity("bram"), false);
                }).ok());
    SignIn("ann");
    OpenTown();
    GuildController& admin = OpenGuild();
    ASSERT_EQ(admin.guildView.applications.applications.size(), 1u);
    admin.guildView.applications.accept(admin.guildData->guildApplications[0].Entity.Key);
    engine.RunFor(1.0);
    EXPECT_FALSE(Loading());
    EXPECT_TRUE(admin.guildData->guildApplications.empty());
    EXPECT_EQ(admin.guildData->guildMembers.size(), 1u); // Bram joins only by accepting
    // The member list above is only the client's record; this asks the sandbox's database as well,
    // so an acceptance that wrongly made Bram a member on the server would be caught too.
    EXPECT_FALSE(GuildGroups::IsMemberOfGuild(
        world.sandbox().store().database(), world.sandbox().store().FindAccountByUsername("bram")->playFabId,
        "Ironhold"));
}

TEST_F(GuildPanelTest, PromotingClosesTheAdminPanelsAtOnceAndKickingFreesTheRoom) {
    MakeGuild("Ironhold", "ann", {"bram"});
    SignIn("ann");
    OpenTown();
    GuildController& admin = OpenGuild();
    // Counts how often the admin panels are told to close. It is read before the engine runs, so
    // an event raised only on the backend's answer would leave it at 0.
    int closed = 0;
    admin.guildView.onAdminPanelOpen.Add([&] { ++closed; });
    // The founder stands first in the member list and Bram second, hence index 1.
    const auto bramKey = admin.guildData->guildMembers[1].Key;
    admin.PromoteGuildMemeber(bramKey);
    EXPECT_EQ(closed, 1); // before the answer
    engine.RunFor(0.5);
    EXPECT_EQ(NotificationText(), Translated("Promote"));
    // Roles run parallel to members, so both entries are checked: Ann keeps her rank and Bram
    // gains it.
    EXPECT_EQ(admin.guildData->guildMembersRoles, (std::vector<std::string>{"admins", "admins"}));

    // Bram in the town has the room; once Ann removes him, his next fetch leaves it.
    SignIn("bram");
    GuildPanel& entry = OpenTown();
    engine.RunFor(0.5);
    ASSERT_EQ(game::ChatController::Instance()->chatData.guildRoomName, "Ironhold");
    const auto group =
        As<platform::backend::EntityKey>("ann", [](GuildGroups& g) { return g.FindGroup("Ironhold"); });
    // Bram is removed in the sandbox while his client is in the town, so his record, room and
    // profile name are still the old ones until he fetches again.
    ASSERT_TRUE(As<sandbox::Done>("ann", [&](GuildGroups& g) {
                    return g.RemoveMembers(group.value(), {Entity("bram")});
                }).ok());
    // This fetch is what brings the removal to the client. The room's name, its connection and the
    // profile's guild name all have to follow from the new record.
    entry.SetupData();
    engine.RunFor(0.5);
    EXPECT_EQ(game::ChatController::Instance()->chatData.guildRoomName, "");
    EXPECT_FALSE(game::ChatController::Instance()->isGuildConnected);
    EXPECT_EQ(game::Profile::GetProfileData().guildName.value_or("?"), "");
}

TEST_F(GuildPanelTest, LeavingShowsTheFoundingViewAndLeavesTheRoom) {
    MakeGuild("Ironhold", "ann", {});
    SignIn("ann");
    OpenTown();
    // Gives the chat time to join the guild's room, so that the later empty room name proves a
    // departure and not a connection that had never come about.
    engine.RunFor(0.5);
    GuildController& panel = OpenGuild();
    ASSERT_EQ(game::ChatController::Instance()->chatData.guildRoomName, "Ironhold");
    panel.guildView.leaveButton->Click();
    engine.RunFor(0.5);
    EXPECT_TRUE(panel.guildView.guildPanel->activeSelf());
    EXPECT_FALSE(panel.guildData->inGuild);
    EXPECT_EQ(game::ChatController::Instance()->chatData.guildRoomName, "");
    EXPECT_EQ(game::Profile::GetProfileData().guildName.value_or("?"), "");
    EXPECT_FALSE(world.documents().Read("Guilds", "Ironhold")); // the last one out disbands it
}

TEST_F(GuildPanelTest, APanelOpenedBeforeTheFirstAnswerWaitsForIt) {
    SignIn("ann");
    // The delay is set before the town opens, because opening it already starts the fetch that is
    // to be held back.
    world.backend().DelayNext("GetGuildMembers", 2.0);
    world.Open("Town");
    GuildPanel::Instance()->OpenGuildPanel();
    engine.RunFor(0.5);
    GuildController* panel = GuildController::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->guildData);
    // With the 0.5 already run this makes 2.5, past the delay of 2.0. The panel, open since before
    // the answer, now has to take the record and show itself without being opened again.
    engine.RunFor(2.0);
    ASSERT_TRUE(panel->guildData);
    EXPECT_TRUE(panel->guildView.guildPanel->activeSelf());
}

TEST_F(GuildPanelTest, AFailedOrUnreadableFetchKeepsThePreviousRecord) {
    SignIn("ann");
    GuildPanel& entry = OpenTown();
    // The later checks compare with this same record, so even a replacement with equal contents
    // would fail them.
    const auto first = entry.guildData;
    ASSERT_TRUE(first);
    world.backend().FailNext("GetGuildMembers");
    entry.SetupData();
    engine.RunFor(0.5);
    EXPECT_EQ(entry.guildData, first);
    // The second kind of failure: the call is answered but carries no result. It must not be taken
    // for an empty record, which would put the player in no guild.
    world.backend().NoResultNext("GetGuildMembers");
    entry.SetupData();
    engine.RunFor(0.5);
    EXPECT_EQ(entry.guildData, first);
    EXPECT_TRUE(world.log().Contains("answered without a result"));
}

TEST(GuildDataTest, RepliesWhoseParallelListsDifferDoNotRead) {
    const Json member = {{"Key", {{"Id", "e1"}, {"Type", "title_player_account"}}}};
    struct Case {
        const char* what;
        Json reply;
        bool reads;
    };
    // Members, roles and profiles belong together by position, so their counts must agree: one
    // member with no role is 1 against 0 and does not read. An empty object reads because its
    // lists are equally long at zero.
    const Case cases[] = {
        {"empty", Json::object(), true},
        {"members match",
         {{"guildMembers", {member}},
          {"guildMembersRoles", {"admins"}},
          {"guildMembersProfiles", {Json::object()}}},
         true},
        {"a role short", {{"guildMembers", {member}}, {"guildMembersProfiles", {Json::object()}}}, false},
        {"a profile short", {{"guildMembers", {member}}, {"guildMembersRoles", {"admins"}}}, false},
        {"an application without profile", {{"guildApplications", {{{"Entity", member}}}}}, false},
        {"an invitation without name",
         {{"guildInvitations", {{{"Group", {{"Id", "g"}, {"Type", "group"}}}}}}},
         false},
        {"a wrong type", {{"inGuild", "yes"}}, false},
        {"a number", Json(3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::GuildData::Read(c.reply).ok(), c.reads) << c.what;
    // The same reply also reads when it comes as a JSON string that holds the object's text, so it
    // is decoded a second time.
    EXPECT_TRUE(game::GuildData::Read(Json(engine::DumpJson(cases[1].reply))).ok());
}

// The town's mark: an invitation for a player in no guild, an application for an admin only.
TEST(GuildDataTest, TheMarkShowsAnInvitationToAPlayerInNoGuildAndAnApplicationToAnAdmin) {
    struct Case {
        bool inGuild, isAdmin;
        int invitations, applications;
        bool shown;
    };
    // Three applications stay hidden from a plain member, and an invitation stays hidden from a
    // player already in a guild. Two invitations do show to a player in none.
    for (const Case& c :
         {Case{false, false, 0, 0, false}, Case{false, false, 2, 0, true}, Case{true, true, 0, 1, true},
          Case{true, false, 0, 3, false}, Case{true, false, 1, 0, false}, Case{true, true, 0, 0, false}}) {
        game::GuildData data;
        data.inGuild = c.inGuild;
        data.isAdmin = c.isAdmin;
        // Only the number of entries matters to the mark, so they are left with their default
        // contents.
        data.guildInvitations.resize(static_cast<std::size_t>(c.invitations));
        data.guildApplications.resize(static_cast<std::size_t>(c.applications));
        EXPECT_EQ(GuildPanel::MarkShown(data), c.shown)
            << c.inGuild << c.isAdmin << c.invitations << c.applications;
    }
}

// An answer that comes after the panel closed still updates the town's entry (its record, mark, room
// and profile name); the closed panel is not drawn.
TEST_F(GuildPanelTest, AnAnswerAfterThePanelClosedUpdatesOnlyTheTownsEntry) {
    MakeGuild("Ironhold", "ann", {});
    SignIn("ann");
    GuildPanel& entry = OpenTown();
    GuildController& panel = OpenGuild();
    // The answer is held back for 1.0 so that the panel is closed while the request is still under
    // way; running for 2.0 then leaves time for the answer and the fetch after it.
    world.backend().DelayNext("RemoveMembers", 1.0);
    panel.LeaveGuild();
    panel.Close();
    engine.RunFor(2.0);
    // The panel is gone by now, so the checks go through the town's entry and the panel reference
    // is no longer used.
    EXPECT_EQ(GuildController::Instance(), nullptr);
    ASSERT_TRUE(entry.guildData);
    EXPECT_FALSE(entry.guildData->inGuild);
    EXPECT_EQ(game::Profile::GetProfileData().guildName.value_or("?"), "");
    EXPECT_EQ(game::ChatController::Instance()->chatData.guildRoomName, "");
    EXPECT_FALSE(Loading());
    EXPECT_TRUE(world.log().Faults().empty());
}

// Keys follow the position in the list, not the name: Raid is "k0" when listed first and "k1" when
// second. This lets a test tell merging by name from merging by key.
Json Quests(const std::vector<std::pair<std::string, int>>& quests) {
    Json missions = Json::object();
    int key = 0;
    for (const auto& [name, progress] : quests)
        missions["k" + std::to_string(key++)] = {{"name", name},
                                                 {"progress", progress},
                                                 {"taskType", 1},
                                                 {"args", {{"Win", 10}}},
                                                 {"incremental", true}};
    return Json{{"Missions", missions}};
}

TEST(GuildDataTest, QuestsMergeByNameAndANewRecordDropsTheOldOnes) {
    testing_support::TestWorld world;
    auto data = std::make_shared<game::GuildData>();
    data->guildProperties.questsBody = engine::DumpJson(Quests({{"Raid", 1}, {"Duel", 2}}));
    data->MergeQuests();
    auto raid = data->missions[0];
    // Duel and Raid have changed places and so have each other's keys. Matched by name, Raid goes
    // from 1 to 3 and Duel from 2 to 5, both in their old places, and Hunt is added at the end.
    data->guildProperties.questsBody = engine::DumpJson(Quests({{"Duel", 5}, {"Raid", 3}, {"Hunt", 0}}));
    data->MergeQuests();
    ASSERT_EQ(data->missions.size(), 3u);
    EXPECT_EQ(data->missions[0], raid); // kept its place, updated
    EXPECT_EQ(raid->progress, 3);
    EXPECT_EQ(data->missions[1]->progress, 5);
    EXPECT_EQ(data->missions[2]->name, "Hunt");
    data->guildProperties.questsBody = "";
    data->MergeQuests(); // none removed
    EXPECT_EQ(data->missions.size(), 3u);

    // This copy would keep the old Raid alive, and still listening, after its record is gone, and
    // the count below would be one too high.
    raid.reset();
    auto& arena = game::MissionsUpdateHandler::missionsEvents(game::TaskType::Arena);
    const std::size_t listening = arena.Count();
    // Replacing the pointer releases the old record, its last owner, before the new one merges its
    // single quest: 3 listeners become 0 and then 1.
    data = std::make_shared<game::GuildData>();
    data->guildProperties.questsBody = engine::DumpJson(Quests({{"Raid", 3}}));
    data->MergeQuests();
    EXPECT_EQ(arena.Count(), listening - 2); // the old record's three went, the new one's one came
}

platform::docdb::DocumentSnapshot Document(const std::string& id, Json fields) {
    return {id, std::move(fields)};
}

// Builds a guild document with the given number of members, named "P0", "P1" and so on. Each
// member, the perks and the quests are strings holding JSON, not nested objects, so a reader has
// to parse them a second time.
Json Fields(int members) {
    Json list = Json::array();
    for (int i = 0; i < members; ++i)
        list.push_back(engine::DumpJson(
            Json{{"playerName", "P" + std::to_string(i)}, {"playerId", "p" + std::to_string(i)}}));
    return {{"currentNumber", members},
            {"maxNumber", 20},
            {"level", 2},
            {"exp", 10},
            {"nextLevelExp", 100},
            {"trophies", 50},
            {"members", list},
            {"guildContributions", Json::array()},
            {"guildPerks", R"({"goldGain":1,"runGain":2,"expGain":3})"},
            {"quests", engine::DumpJson(Quests({{"Raid", 4}}))}};
}

TEST_F(GuildPanelTest, SnapshotsFillTheBoardsAndRefreshOnlyThePlayersGuild) {
    MakeGuild("Ironhold", "ann", {});
    SignIn("ann");
    OpenTown();
    GuildController& panel = OpenGuild();
    // Opening the panel may already have drawn the members, so the count is taken here and later
    // compared as a difference.
    const int membersViews = panel.guildView.membersViews;
    Json missing = Fields(1);
    missing.erase("level");
    Json dated = Fields(2);
    dated["lastUpdate"] = "";
    dated.erase("bossDamage");
    // Four documents go in and three guilds come out: the one without a level is dropped and the
    // others keep their order, so index 0 below is Alpha.
    platform::docdb::QuerySnapshot snapshot{"Guilds",
                                            {Document("Alpha", dated), Document("Broken", missing),
                                             Document("Ironhold", Fields(1)), Document("Omega", Fields(3))}};
    panel.HandleGuildUpdates(snapshot);
    ASSERT_EQ(panel.guildView.boards.guilds.size(), 3u);
    // An empty lastUpdate is filled with the current time of the engine's clock, and an absent
    // bossDamage reads as 0, so neither keeps a document off the boards.
    EXPECT_EQ(panel.guildView.boards.guilds[0].lastUpdate,
              engine::ToInvariantText(engine.clock().system().UtcNow()));
    EXPECT_EQ(panel.guildView.boards.guilds[0].bossDamage, 0);
    // Alpha's document does carry quests, but its entry on the boards is left without them; they
    // are merged only for the player's own guild.
    EXPECT_TRUE(panel.guildView.boards.guilds[0].questsBody.empty());
    EXPECT_TRUE(world.log().Contains("Broken is left out"));
    // Three guilds were read, yet the members were drawn once more only, for the document named
    // after the player's guild.
    EXPECT_EQ(panel.guildView.membersViews, membersViews + 1);
    EXPECT_EQ(panel.guildData->guildProperties.level, 2);
    EXPECT_EQ(panel.guildData->guildProperties.guildPerks.runGain, 2);
    EXPECT_EQ(panel.guildData->guildMembersProfiles[0].playerName.value_or(""), "P0");
    ASSERT_EQ(panel.guildData->missions.size(), 1u);
    EXPECT_EQ(panel.guildData->missions[0]->progress, 4);

    // The player's document listing more members than the guild keeps the record.
    panel.HandleGuildUpdates({"Guilds", {Document("Ironhold", Fields(2))}});
    EXPECT_EQ(panel.guildView.membersViews, membersViews + 1);
    EXPECT_EQ(panel.guildData->guildMembersProfiles.size(), 1u);
    EXPECT_TRUE(world.log().Contains("its record stays"));
}

} // namespace
} // namespace guild_test
