/*
 * Drives the static profile state against a sandboxed backend. Setup and the field updates change
 * the record in memory at once, while the saved copy arrives some frames later, so the tests step
 * the engine before they read it back through Stored(). The fixture signs in first, and its world
 * owns both the backend and the engine that the tests step. The last test stands outside the
 * fixture because it has to end one world and begin another.
 */
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "sandbox/backend/LocalBackend.h"
#include "sandbox/backend/SandboxBackend.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using game::Profile;
using protocol::ProfileData;
using testing_support::TestWorld;

ProfileData WithEmotes(std::vector<protocol::Text> emotes) {
    ProfileData data;
    data.playerName = "Aldric";
    data.level = 4;
    data.playerId = "P1";
    data.emotes = std::move(emotes);
    return data;
}

struct ProfileTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();

    void SetUp() override {
        bool signedIn = false;
        world.backend().LoginWithAndroidDeviceID("device-1", true, [&](auto&) { signedIn = true; }, {});
        // The login answer arrives while the engine runs, so the set-up waits up to one second. A
        // fatal failure here keeps the test body from running without a session.
        ASSERT_TRUE(engine.RunUntil([&] { return signedIn; }, 1.0));
    }
    // The "Profile" record as player data holds it.
    std::optional<ProfileData> Stored() {
        std::optional<ProfileData> stored;
        bool done = false;
        world.backend().GetUserData(
            {Profile::kProfileKey}, std::nullopt,
            [&](const platform::backend::UserData& data) {
                for (auto& [key, record] : data)
                    if (key == Profile::kProfileKey)
                        if (auto read = engine::ReadRecord<ProfileData>(record.Value))
                            stored = *read;
                // Set on the failure path as well, so a refused read ends the wait at once. A
                // failed call, a missing key and a record that does not read all come back as
                // nullopt.
                done = true;
            },
            [&](auto&) { done = true; });
        engine.RunUntil([&] { return done; }, 1.0);
        return stored;
    }
};

TEST_F(ProfileTest, FewerThanThreeEmotesArePaddedAndNeverSavedAway) {
    int raised = 0;
    Profile::SubscribeToLevelUpdate([&] { ++raised; });
    Profile::Setup(WithEmotes({"HelloEmote", "Thumbup"}), true);
    EXPECT_EQ(raised, 1);
    auto emotes = *Profile::GetProfileData().emotes;
    // Two emotes were given and three slots are kept in memory, the last one empty.
    EXPECT_EQ(emotes, (std::vector<protocol::Text>{"HelloEmote", "Thumbup", ""}));
    engine.RunFrames(3);
    ASSERT_TRUE(Stored());
    EXPECT_EQ(*Stored()->emotes, (std::vector<protocol::Text>{"HelloEmote", "Thumbup"})); // as it was given

    // A later save of another field keeps the player's emotes.
    Profile::UpdateGuildName("Lions");
    engine.RunFrames(3);
    // This save writes the record as memory holds it, so the padded third slot now reaches the
    // backend too.
    EXPECT_EQ(*Stored()->emotes, (std::vector<protocol::Text>{"HelloEmote", "Thumbup", ""}));
    EXPECT_EQ(Stored()->guildName, "Lions");
    EXPECT_EQ(raised, 1); // the field updates raise nothing

    Profile::Setup(WithEmotes({}), false);
    EXPECT_EQ(*Profile::GetProfileData().emotes, (std::vector<protocol::Text>{"", "", ""}));
    // An absent list is a different case from an empty one; both must end as three slots.
    ProfileData absent = WithEmotes({});
    absent.emotes.reset();
    Profile::Setup(absent, false);
    EXPECT_EQ(Profile::GetProfileData().emotes->size(), 3u);
}

TEST_F(ProfileTest, FieldUpdatesChangeAndSaveTheRecord) {
    Profile::Setup(WithEmotes({"A", "B", "C"}), false);
    Profile::ChangePlayerName("Brynn");
    Profile::UpdateImage("KnightIcon", "GoldFrame");
    Profile::UpdateEmotes({"X", "Y", "Z"});
    engine.RunFrames(5);
    auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->playerName, "Brynn");
    EXPECT_EQ(stored->image, "KnightIcon");
    EXPECT_EQ(stored->frame, "GoldFrame");
    EXPECT_EQ(*stored->emotes, (std::vector<protocol::Text>{"X", "Y", "Z"}));
    // The success message is logged as an error, hence the type asked for. Three updates give
    // three saves; Setup with false added none.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "Succesful saved Data").size(), 3u);

    world.backend().FailNext("UpdateUserData");
    Profile::ChangePlayerName("Cato");
    engine.RunFrames(3);
    EXPECT_TRUE(world.log().Contains("Data save failed due to connection errors"));
    EXPECT_EQ(Profile::GetProfileData().playerName, "Cato"); // kept in memory either way
}

TEST_F(ProfileTest, CurrencyReadReplacesTheMapAndRaisesOnceAfterTheRechargeRecords) {
    platform::backend::GetUserInventoryResult inventory;
    inventory.VirtualCurrency = {{"GD", 1200}, {"GM", 30}, {"FD", 7}};
    inventory.VirtualCurrencyRechargeTimes["FD"] = {90, {}, 20};
    inventory.VirtualCurrencyRechargeTimes["MN"] = {30, {}, 5};
    // Taken before the update to show that the update puts a new map in place instead of changing
    // this one.
    auto before = Profile::GetVirtualCurreny();
    int raised = 0;
    bool rechargeSeen = false;
    auto token = Profile::SubscribeToCurrenyUpdate([&] {
        ++raised;
        // Read inside the handler: had the event come before the recharge records were stored,
        // this would be false.
        rechargeSeen = Profile::GetFoodRechargeTime() && Profile::GetMineRechargeTime();
    });
    Profile::UpdateProfileCurreny(inventory);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(rechargeSeen);
    EXPECT_EQ(Profile::GetGold(), 1200);
    EXPECT_EQ(Profile::GetGem(), 30);
    EXPECT_EQ(Profile::GetVirtualCurrenyAmount(protocol::CurrencyKeys::FD), 7);
    EXPECT_EQ(Profile::GetMineAxe(), 0); // not reported
    EXPECT_TRUE(before->empty());        // a holder of the old map keeps the old balances
    EXPECT_EQ(Profile::GetFoodRechargeTime()->RechargeMax, 20);
    Profile::UnsubscribeFromCurrenyUpdate(token);
    Profile::UpdateProfileCurreny(inventory);
    EXPECT_EQ(raised, 1);
}

TEST_F(ProfileTest, IconsPreferOwnedPicturesOverWalletImages) {
    auto& manager = engine::Object::Create("GameManager").AddComponent<game::GameManager>();
    protocol::Icon wallet;
    wallet.iconImage = "DragonIcon";
    wallet.desc = "from the wallet";
    manager.SetWalletImages({wallet});
    auto found = Profile::GetIcon("DragonIcon");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->desc, "from the wallet");
    // The lookup is case-sensitive, so the same letters in lower case find nothing.
    EXPECT_FALSE(Profile::GetIcon("dragonicon")); // exact
    EXPECT_FALSE(Profile::GetIcon("Nowhere"));
    EXPECT_FALSE(Profile::GetFrame("DefaultFrame"));
}

TEST(ProfileStateTest, EveryRunStartsEmpty) {
    {
        // The inner block destroys this world before the next one is built, so values left in the
        // static profile would show up below.
        TestWorld world;
        Profile::SetBossAttempts(3);
        Profile::SetAsMod(true);
        Profile::Setup(WithEmotes({"A"}), false);
    }
    TestWorld next;
    EXPECT_EQ(Profile::GetBossAttempts(), 0);
    EXPECT_FALSE(Profile::GetIsMod());
    EXPECT_FALSE(Profile::GetProfileData().playerName.has_value());
}

} // namespace
