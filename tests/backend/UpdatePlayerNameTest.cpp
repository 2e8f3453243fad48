// The name entry against the sandbox backend: a first name, a rename with the name-change item, the
// refusals, and a change that cannot be written, which must leave nothing half done.
#include "backend/UpdatePlayerName.h"
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/PopupHandler.h"
#include "core/ProfanityCheckerApi.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Journal.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "missions/RewardUIEffectManager.h"
#include "protocol/ProfileData.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Json;
using game::Profile;
using game::UpdatePlayerName;
using testing_support::TestWorld;

// Sets the fields to values that differ from what a first name writes (level 7 against 1,
// "Champion" against no title), so a comparison shows which fields the name entry resets and which
// it leaves alone.
protocol::ProfileData SomeProfile(const std::string& name) {
    protocol::ProfileData profile;
    profile.playerName = name;
    profile.level = 7;
    profile.title = "Champion";
    profile.color = engine::Color{0, 0, 1, 1};
    profile.image = "KnightIcon";
    profile.frame = "GoldFrame";
    // Differs from the id of the signed-in account on purpose: a first name must replace it with
    // that id, while a rename must keep it.
    profile.playerId = "old-id";
    profile.trophies = 40;
    profile.guildName = "Wolves";
    profile.emotes = std::vector<protocol::Text>{"HelloEmote", "Thumbup", "Thumbdown"};
    profile.lastOnline = "1/1/2026 9:00:00 AM";
    return profile;
}

// The login scene with its services, a signed-in guest whose account record the login manager holds.
struct UpdatePlayerNameTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    // Bound to a member of world, so world has to stay declared above it: members are initialised
    // in the order of their declaration.
    engine::Engine& engine = world.engine();
    UpdatePlayerName* entry = nullptr;
    std::string playFabId;
    // Holds the journal lines written since SetUp, parsed; Calls counts in it, so its figures run
    // over the whole test and not from the last step.
    std::vector<Json> journal;

    // The order matters. The journal sink goes in first so that no backend call is missed, the
    // name entry exists only once the login scene is open, and the account record can be asked for
    // only after the sign-in. The last step waits until the login manager has a player id.
    void SetUp() override {
        engine.journal().SetSink([this](const std::string& line) { journal.push_back(Json::parse(line)); });
        world.Open("Login");
        entry = UpdatePlayerName::instance();
        ASSERT_NE(entry, nullptr) << "the login scene builds the name entry";
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
        game::LoginManager::Instance()->GetTheUserAccountInfo();
        ASSERT_TRUE(
            engine.RunUntil([] { return !game::LoginManager::Instance()->GetPlayerID().empty(); }, 1.0));
    }

    bool PanelShown() { return entry->nameInputPanel->activeSelf(); }
    // Clicks the panel's own button without running a frame, so a test can look at the state while
    // the request is still under way. A failed ASSERT in here leaves this helper only, not the
    // test that called it.
    void Tap() {
        ASSERT_TRUE(entry->nameInputPanel->Find("ConfirmButton")->GetComponent<engine::Button>()->Click());
    }
    // A whole attempt: type, tap, then enough frames for the sandbox's answers to arrive and be
    // handled.
    void Confirm(const std::string& name) {
        entry->nameField->SetText(name);
        Tap();
        engine.RunFrames(10);
    }
    bool Loading() { return game::PlayfabManager::Instance()->IsLoading(); }
    // Gives an empty string while no pop-up shows, so comparing with "" checks that nothing popped
    // up.
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    std::string Notification() {
        engine::Object* panel = game::RewardUIEffectManager::Instance()->notificationPanel.Get();
        return panel->activeSelf() ? panel->child(0).GetComponentInChildren<engine::Text>(true)->text
                                   : std::string();
    }
    // Reads the sandbox's store and not the client's copy. A key that was never written gives
    // nullopt, which is different from a key stored with an empty text.
    std::optional<std::string> Stored(const std::string& key) {
        auto value = world.sandbox().store().GetValue(playFabId, sandbox::DataKind::User, key);
        return value ? std::optional<std::string>(value->Value) : std::nullopt;
    }
    // Gives nullopt both when no profile was written and when the stored text cannot be read as
    // one.
    std::optional<protocol::ProfileData> StoredProfile() {
        const auto text = Stored(Profile::kProfileKey);
        if (!text)
            return std::nullopt;
        auto record = engine::ReadRecord<protocol::ProfileData>(*text);
        return record ? std::optional<protocol::ProfileData>(record.value()) : std::nullopt;
    }
    std::string DisplayName() { return world.sandbox().store().FindAccount(playFabId)->displayName; }
    // A journal line without a "kind" or "name" reads as an empty string and is not counted, so
    // lines of other shapes do no harm.
    int Calls(const std::string& name) {
        int count = 0;
        for (const Json& line : journal)
            count += line.value("kind", "") == "backend.call" && line.value("name", "") == name;
        return count;
    }
    // A renaming player: a profile, a display name and the "PlayerName" the login read.
    void NamedPlayer(const std::string& name) {
        // Puts the name into the local profile, the backend account and the login manager, but
        // leaves the user data under kPlayerNameKey unwritten. That is why a failed rename can
        // expect nullopt there.
        Profile::Setup(SomeProfile(name), false);
        world.sandbox().store().SetDisplayName(playFabId, name);
        game::LoginManager::Instance()->thePlayerName = name;
    }
    // Puts the item straight into the player's stored inventory and returns its instance id, which
    // the name entry later needs to consume it. A failed grant marks the test as failed and
    // returns an empty id.
    std::string GrantRenameItem() {
        sandbox::PlayerInventoryStore inventory(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                                sandbox::SandboxBackend::Now());
        auto granted = inventory.GrantItem("Packages", "AccountRename");
        EXPECT_TRUE(granted.ok());
        return granted.ok() ? granted.value().ItemInstanceId : std::string();
    }
    bool Owned(const std::string& instanceId) {
        return world.sandbox().store().FindItem(playFabId, instanceId).has_value();
    }
};

TEST_F(UpdatePlayerNameTest, AFirstNameSavesAFreshLevelOneProfileAndOnlyThenGoesOn) {
    // The empty name makes this a player who has not chosen one yet; the other fields hold old
    // values that the first name has to overwrite.
    Profile::Setup(SomeProfile(""), false);
    int runs = 0;
    std::optional<std::string> writtenAtContinuation;
    std::string profileNameAtContinuation;
    entry->DisplayNameCanvas(
        [&] {
            // Copies the stored name and the profile's name at the moment the continuation runs.
            // Looking at them after the test's frames would not show whether the write came before
            // the call.
            ++runs;
            writtenAtContinuation = Stored(UpdatePlayerName::kPlayerNameKey);
            profileNameAtContinuation = Profile::GetProfileData().playerName.value_or("");
        },
        false, "");
    ASSERT_TRUE(PanelShown());

    // Confirm is not used here because it runs frames after its tap; both taps must fall before
    // the first answer.
    entry->nameField->SetText("Aldric");
    Tap();
    Tap(); // a second tap while the first is under way sends nothing more
    EXPECT_TRUE(Loading());
    engine.RunFrames(10);

    EXPECT_EQ(Calls("UpdateUserTitleDisplayName"), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(writtenAtContinuation, "Aldric") << "the continuation follows the written name";
    EXPECT_EQ(profileNameAtContinuation, "Aldric");
    EXPECT_EQ(DisplayName(), "Aldric");
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(Loading());
    EXPECT_FALSE(entry->Changing());
    EXPECT_EQ(PopupText(), "");
    EXPECT_EQ(Notification(), "Your name is Aldric from now on!");

    // Starts from the old profile and changes only what a first name resets, so image, frame, the
    // 40 trophies and the emotes are expected to survive.
    protocol::ProfileData expected = SomeProfile("Aldric");
    expected.level = 1;
    expected.title = "";
    // The green and blue parts are 235/255 and 4/255, rounded to float.
    expected.color = engine::Color{1, 0.92156863f, 0.015686275f, 1};
    expected.playerId = playFabId;
    expected.guildName = "";
    expected.lastOnline = "1/15/2026 12:00:00 PM";
    EXPECT_EQ(Profile::GetProfileData(), expected);
    // The local profile and the one read back from the store are held to the same expectation, so
    // neither may lag behind the other.
    EXPECT_EQ(StoredProfile(), expected);
    EXPECT_EQ(game::RewardUIEffectManager::Instance()->currentLevel, 1);
    EXPECT_EQ(game::LoginManager::Instance()->thePlayerName, "Aldric");

    // Further frames would bring out a late second call of the continuation.
    engine.RunFrames(10);
    EXPECT_EQ(runs, 1);
}

TEST_F(UpdatePlayerNameTest, ARenameThatCannotBeWrittenIsUndoneAndTheRetryUsesTheItemOnce) {
    NamedPlayer("Aldric");
    const std::string item = GrantRenameItem();
    entry->DisplayNameCanvas({}, true, item);

    // The display name is changed before the user data is written, so failing this call stops the
    // rename halfway: the backend already has "Brianna" and must be given "Aldric" again.
    world.backend().FailNext("UpdateUserData");
    Confirm("Brianna");
    EXPECT_EQ(PopupText(), UpdatePlayerName::kCanNotUpdate);
    EXPECT_TRUE(PanelShown()) << "the player may try again";
    EXPECT_FALSE(Loading());
    EXPECT_EQ(DisplayName(), "Aldric") << "the display name is set back";
    EXPECT_TRUE(Owned(item));
    // The item is spent only after the name has been written; otherwise a failed rename would cost
    // the player the item.
    EXPECT_EQ(Calls("ConsumeItem"), 0);
    EXPECT_EQ(Stored(UpdatePlayerName::kPlayerNameKey), std::nullopt);
    EXPECT_EQ(Profile::GetProfileData(), SomeProfile("Aldric"));
    EXPECT_EQ(Notification(), "");
    // The entry keeps its item and mode after the failure, so the retry works without opening the
    // panel again through DisplayNameCanvas.
    EXPECT_TRUE(entry->isPackageItem);
    EXPECT_EQ(entry->itemInstanceId, item);

    Tap(); // the field still holds the name
    engine.RunFrames(10);
    EXPECT_EQ(DisplayName(), "Brianna");
    EXPECT_EQ(Stored(UpdatePlayerName::kPlayerNameKey), "Brianna");
    EXPECT_EQ(Calls("ConsumeItem"), 1);
    EXPECT_FALSE(Owned(item)) << "its one use is gone";
    // Level 7, "old-id" and the guild stay, unlike after a first name, which resets them.
    EXPECT_EQ(Profile::GetProfileData(), SomeProfile("Brianna")) << "a rename changes the name only";
    EXPECT_EQ(StoredProfile(), SomeProfile("Brianna"));
    EXPECT_FALSE(entry->isPackageItem);
    EXPECT_EQ(entry->itemInstanceId, "");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Notification(), "Your name is Brianna from now on!");
}

TEST_F(UpdatePlayerNameTest, AFirstNameThatCannotBeWrittenKeepsTheTutorialWaitingUntilTheRetry) {
    Profile::Setup(SomeProfile(""), false);
    int runs = 0;
    entry->DisplayNameCanvas([&] { ++runs; }, false, "");

    world.backend().FailNext("UpdateUserData");
    Confirm("Aldric");
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(StoredProfile(), std::nullopt);
    // The local profile is still the old one: the reset to level 1 shows only after the write has
    // succeeded.
    EXPECT_EQ(Profile::GetProfileData().level, 7);
    EXPECT_EQ(PopupText(), UpdatePlayerName::kCanNotUpdate);
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(entry->onNameUpdate) << "kept for the retry";

    Confirm("Aldric"); // the player's own display name is taken again
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(StoredProfile()->level, 1);
    EXPECT_EQ(Stored(UpdatePlayerName::kPlayerNameKey), "Aldric");
}

struct RefusalCase {
    // Goes into the trace, so a failure in the loop names its case.
    const char* what;
    std::string name;
    // True makes the display-name call itself fail, in place of an answer that refuses the name.
    bool transportFails;
};

TEST_F(UpdatePlayerNameTest, ANameTheBackendRefusesLeavesThePanelOpenAndNothingChanged) {
    Profile::Setup(SomeProfile(""), false);
    int runs = 0;
    // The panel is opened once for the whole list of names, so each refusal has to leave it ready
    // for the next attempt.
    entry->DisplayNameCanvas([&] { ++runs; }, false, "");
    const std::vector<RefusalCase> cases = {
        {"another player's name", "Demo Knight", false},
        {"another player's name in another case", "demo KNIGHT", false},
        {"empty", "", false},
        {"too short", "Al", false},
        {"a blank in front", " Aldric", false},
        {"no answer from the backend", "Aldric", true},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // "Aldric" is a valid name, so only the failed call can refuse it here; the same name goes
        // through at the end of the test.
        if (c.transportFails)
            world.backend().FailNext("UpdateUserTitleDisplayName");
        Confirm(c.name);
        EXPECT_EQ(PopupText(), UpdatePlayerName::kNameNotAvailable);
        EXPECT_TRUE(PanelShown());
        EXPECT_FALSE(Loading());
        EXPECT_FALSE(entry->Changing());
        EXPECT_EQ(DisplayName(), "");
        EXPECT_EQ(Stored(UpdatePlayerName::kPlayerNameKey), std::nullopt);
        EXPECT_EQ(runs, 0);
    }
    // Thirty characters are more than the field takes, and the surplus is cut off as the text is
    // set, before anything is confirmed.
    entry->nameField->SetText(std::string(30, 'a'));
    EXPECT_EQ(entry->nameField->text().size(), std::size_t(UpdatePlayerName::kCharacterLimit))
        << "the field holds no more than the backend takes";
    Confirm("Aldric");
    EXPECT_EQ(runs, 1) << "a refusal does not jam the entry";
}

// Refuses any text that holds "troll".
class StrictChecker : public game::ProfanityCheckerApi {
public:
    bool DoesTextHasProfanity(const std::string& text) const override {
        return text.find("troll") != std::string::npos;
    }
};

TEST_F(UpdatePlayerNameTest, AFlaggedTextOrAMissingFieldIsRefusedBeforeTheBackendIsAsked) {
    // The base checker flags nothing and returns the text as it came, so the refusal below comes
    // from StrictChecker alone.
    EXPECT_FALSE(game::ProfanityCheckerApi().DoesTextHasProfanity("troll"));
    EXPECT_EQ(game::ProfanityCheckerApi().FilteredFromProfanity("a troll"), "a troll");

    entry->profanityChecker = std::make_shared<StrictChecker>();
    entry->DisplayNameCanvas({}, false, "");
    Confirm("Big troll");
    EXPECT_EQ(PopupText(), UpdatePlayerName::kProfanityMessage);
    EXPECT_EQ(entry->nameField->text(), "") << "the field is cleared";
    EXPECT_TRUE(PanelShown());

    // With the field's handle emptied, Confirm cannot be used, since it writes through that field;
    // ConfirmName is called directly instead.
    entry->nameField = {};
    entry->ConfirmName();
    engine.RunFrames(3);
    EXPECT_EQ(PopupText(), UpdatePlayerName::kProfanityMessage);
    // Counts over the whole test, so it covers both the flagged text and the missing field.
    EXPECT_EQ(Calls("UpdateUserTitleDisplayName"), 0);
}

} // namespace
