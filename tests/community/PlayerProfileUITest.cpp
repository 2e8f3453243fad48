// The profile displays over a signed-in player: the next level's experience, a choice followed by every
// shown display at once and saved with the half not chosen kept, a picture no longer owned, the wallet
// group's states and its wallet items and pictures, and the wallet replies that change nothing.
#include "community/PlayerProfileUI.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "engine/AnimatedImage.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "heroes/ItemDB.h"
#include "heroes/PlayerInventory.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"
#include "world/CampaignManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace {

using game::PlayerProfileUI;
using testing_support::TestWorld;

// Stored as internal player data by the wallet tests, and expected back unchanged in the account
// text and in Profile::WalletAddress.
constexpr const char* kAddress = "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359";

TEST(PlayerProfileUINextLevelTest, DoublesWithEachLevelFromLevelTwo) {
    // The expected values fit 120 * 2^(level - 1) + level + 1: level 2 gives 240 + 3 = 243, level
    // 10 gives 61440 + 11 = 61451. Levels below 1 get level 1's value, 122, and a level whose
    // result would not fit 64 bits stops at the largest value instead of overflowing.
    const std::vector<std::pair<std::int32_t, std::int64_t>> cases{
        {-3, 122},
        {0, 122},
        {1, 122},
        {2, 243},
        {3, 484},
        {10, 61451},
        {5000, std::numeric_limits<std::int64_t>::max()}};
    for (const auto& [level, next] : cases)
        EXPECT_EQ(PlayerProfileUI::GetNextLevelExp(level), next) << level;
}

// Signs a guest in and gives it two pictures, two frames and a level 2 profile, which the tests
// show through the panel, a town display or both. Backend calls and pop-ups are collected from the
// engine's journal, so a test can count requests as well as read widgets.
struct PlayerProfileUITest : ::testing::Test {
    // Stays the first member: engine refers into it, and members are initialised in the order they
    // are declared.
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string player;
    std::vector<std::string> calls;
    std::vector<std::string> popups;

    void SetUp() override {
        world.Open("Login");
        player = world.SignInAsGuest();
        ASSERT_FALSE(player.empty());
        platform::backend::CatalogItem tamberlow{"TamberlowIcon", "ProfilePicture", "ProfilePictures"};
        tamberlow.Description = "Tamberlow_Desc";
        platform::backend::CatalogItem paladin{"PaladinIcon", "ProfilePicture", "ProfilePictures"};
        platform::backend::CatalogItem frame{"SilverFrame", "ProfileFrame", "ProfileFrames"};
        std::vector<std::optional<game::ItemDB>> records(2, game::ItemDB{});
        records[0]->itemID = "Axe_Rare";
        records[1]->itemID = "Staff_Epic";
        game::PlayerInventory::UpdateItemsDB(records, {tamberlow, paladin}, {frame});
        // DefaultFrame is owned although the frame catalogue above lacks it, and the panel still
        // lists it: the first panel test finds two frames.
        Own({"TamberlowIcon", "PaladinIcon"}, {"DefaultFrame", "SilverFrame"});
        protocol::ProfileData profile;
        profile.playerName = "Aldric";
        profile.title = "Title_Knight";
        profile.level = 2;
        profile.image = "TamberlowIcon";
        profile.frame = "DefaultFrame";
        profile.playerId = player;
        game::Profile::Setup(profile, false);
        game::Profile::SetPlayerExperience(81);
        // Each journal line is one JSON object, and entries of other kinds are dropped. The sink
        // is set after the sign-in, so calls holds none of the sign-in's requests.
        engine.journal().SetSink([this](const std::string& line) {
            const engine::Json entry = engine::Json::parse(line);
            if (entry.value("kind", "") == "backend.call")
                calls.push_back(entry.value("name", ""));
            else if (entry.value("kind", "") == "popup")
                popups.push_back(entry.value("text", ""));
        });
    }
    // The sink captures this, and calls and popups are destroyed before world, so it has to be
    // removed while they still exist.
    void TearDown() override { engine.journal().SetSink({}); }

    // Replaces what the player owns instead of adding to it: a later Own without TamberlowIcon
    // takes that picture away.
    static void Own(const std::vector<std::string>& pictures, const std::vector<std::string>& frames) {
        std::vector<platform::backend::ItemInstance> items;
        for (const std::string& id : pictures)
            items.push_back({id, "i-" + id, "ProfilePicture", "ProfilePictures"});
        for (const std::string& id : frames)
            items.push_back({id, "i-" + id, "ProfileFrame", "ProfileFrames"});
        game::PlayerInventory::UpdatePlayerPlayfabItems(items);
    }
    // Opens the panel and runs until its link check is done.
    PlayerProfileUI& OpenPanel() {
        EXPECT_TRUE(world.screens().Open(PlayerProfileUI::kSceneName, true));
        engine.RunFor(3.0);
        engine::Scene* scene = engine.scenes().GetSceneByName(PlayerProfileUI::kSceneName);
        // The panel belongs to the loaded scene, so the returned reference must not be used after
        // that scene is unloaded.
        return *scene->root(0).GetComponentInChildren<PlayerProfileUI>(true);
    }
    // The display goes into the scene that is active at the call. Opening the panel later leaves
    // it in place, so both can be shown together.
    PlayerProfileUI& TownDisplay() {
        // Built inactive, as a scene builds it: it wakes with its widgets set.
        auto& root = engine.scenes().activeScene().CreateObject("ProfileDisplay");
        root.SetActive(false);
        PlayerProfileUI& display = PlayerProfileUI::BuildDisplay(root);
        root.SetActive(true);
        engine.RunFrames(2);
        return display;
    }
    // Counts from SetUp or from the last calls.clear(), whichever is later. Calls that brought no
    // result are counted too.
    long Count(const std::string& name) const { return std::count(calls.begin(), calls.end(), name); }
};

TEST_F(PlayerProfileUITest, ShowsTheProfileAndEveryShownDisplayFollowsAChoice) {
    PlayerProfileUI& town = TownDisplay();
    PlayerProfileUI& panel = OpenPanel();
    EXPECT_EQ(panel.playerName.Get()->text, "Aldric");
    EXPECT_EQ(panel.playerTitle.Get()->text, "Title_Knight");
    EXPECT_EQ(panel.playerLevel.Get()->text, "2");
    // The profile's 81 experience over GetNextLevelExp(2), which is 243; the bar's fill is the
    // same ratio, one third.
    EXPECT_EQ(panel.playerXP.Get()->text, "81/243");
    EXPECT_FLOAT_EQ(panel.xpBar.Get()->fillAmount, 81.0f / 243.0f);
    EXPECT_EQ(panel.vipLevel.Get()->text, "VIP 0");
    ASSERT_EQ(panel.icons.size(), 2u);
    ASSERT_EQ(panel.frames.size(), 2u);
    EXPECT_TRUE(panel.icons.at("TamberlowIcon").Get()->isOn());
    EXPECT_FALSE(panel.icons.at("PaladinIcon").Get()->isOn());
    EXPECT_TRUE(panel.frames.at("DefaultFrame").Get()->isOn());
    EXPECT_EQ(town.playerIcon.Get()->sprite, "TamberlowIcon");
    EXPECT_EQ(panel.iconDesc.Get()->text, "Tamberlow_Desc");

    // One click has to reach three images, the town's, the panel's and the preview, and switch the
    // other picture's toggle off, so that one picture is chosen at a time.
    ASSERT_TRUE(panel.icons.at("PaladinIcon").Get()->Click());
    EXPECT_EQ(town.playerIcon.Get()->sprite, "PaladinIcon");
    EXPECT_EQ(panel.playerIcon.Get()->sprite, "PaladinIcon");
    EXPECT_EQ(panel.previewImage.Get()->sprite, "PaladinIcon");
    EXPECT_FALSE(panel.icons.at("TamberlowIcon").Get()->isOn());
    ASSERT_TRUE(panel.frames.at("SilverFrame").Get()->Click());
    EXPECT_EQ(town.playerFrame.Get()->sprite, "SilverFrame");

    // Only the frame half was not chosen on a second panel's save: it keeps the profile's frame.
    panel.lastSavedFrame.reset();
    // The picture clicked above is still held as a choice, so PaladinIcon is written. The frame
    // comes from the profile, which still says DefaultFrame: the click on SilverFrame changed the
    // displays and the choice just reset, but not the profile.
    panel.SaveProfile();
    // The save travels through the backend, so the store is read only after some engine time has
    // passed.
    engine.RunFor(0.5);
    const auto saved = world.sandbox().store().GetValue(player, sandbox::DataKind::User, "Profile");
    ASSERT_TRUE(saved);
    const auto record = engine::ReadRecord<protocol::ProfileData>(saved->Value);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->image, "PaladinIcon");
    EXPECT_EQ(record->frame, "DefaultFrame");

    panel.CopyId();
    EXPECT_EQ(engine.application().clipboard(), player);

    // A hidden display hears no choice.
    town.gameObject().SetActive(false);
    // The panel still accepts the click; the town display misses it and keeps the picture from the
    // earlier choice.
    ASSERT_TRUE(panel.icons.at("TamberlowIcon").Get()->Click());
    EXPECT_EQ(town.playerIcon.Get()->sprite, "PaladinIcon");
    for (const auto& fault : world.log().Faults())
        ADD_FAILURE() << fault.message;
}

TEST_F(PlayerProfileUITest, APictureNoLongerOwnedLeavesThePictureAndChoosesNone) {
    PlayerProfileUI& town = TownDisplay();
    EXPECT_EQ(town.playerIcon.Get()->sprite, "TamberlowIcon");
    // Hidden while ownership changes, because showing the display again makes it read the profile
    // afresh. The profile still names TamberlowIcon, which the player then no longer owns.
    town.gameObject().SetActive(false);
    Own({"PaladinIcon"}, {});
    town.gameObject().SetActive(true);
    EXPECT_EQ(town.playerIcon.Get()->sprite, "TamberlowIcon");
    // With no owned match neither half counts as chosen, although the old picture is still on
    // screen.
    EXPECT_FALSE(town.lastSavedIcon);
    EXPECT_FALSE(town.lastSavedFrame);
    // A name that is neither a sprite nor an address leaves it too.
    protocol::Icon unknown;
    unknown.iconImage = "NoSuchPicture";
    town.SetNewImage(unknown);
    EXPECT_EQ(town.playerIcon.Get()->sprite, "TamberlowIcon");
    for (const auto& fault : world.log().Faults())
        ADD_FAILURE() << fault.message;
}

TEST_F(PlayerProfileUITest, ALinkedWalletLoadsItsItemsOnceAndUnlinkingReversesThePanel) {
    // The address must be stored before the panel opens, since opening it starts the link check
    // that looks for it.
    world.sandbox().store().SetData(player, sandbox::DataKind::Internal, "Wallet.Address", kAddress,
                                    "Private", TestWorld::DefaultNow());
    // The flag is static and outlives any panel, so a value left by an earlier test could suppress
    // the load counted below.
    PlayerProfileUI::loadedItems() = false;
    PlayerProfileUI& panel = OpenPanel();
    EXPECT_TRUE(PlayerProfileUI::walletLinked());
    EXPECT_FALSE(PlayerProfileUI::personalPass().empty());
    EXPECT_TRUE(panel.connectPanel.Get()->activeSelf());
    EXPECT_FALSE(panel.notConnectPanel.Get()->activeSelf());
    EXPECT_EQ(panel.accountText.Get()->text, std::string("Wallet: ") + kAddress);
    EXPECT_EQ(game::Profile::WalletAddress(), kAddress);
    EXPECT_TRUE(PlayerProfileUI::loadedItems());
    const auto items = game::PlayerInventory::GetOwnedItems();
    ASSERT_TRUE(items);
    EXPECT_EQ(std::count_if(items->begin(), items->end(), [](const auto& item) { return item.isCrypto; }), 2);
    EXPECT_EQ(game::GameManager::Instance()->GetWalletImages().size(), 2u);
    EXPECT_EQ(Count("GetWalletItems"), 1);

    // The second link check does not load the items again.
    panel.CheckForWallet();
    engine.RunFor(2.0);
    EXPECT_EQ(Count("GetWalletItems"), 1);
    // loadedItems holds back only the item request. The pictures are fetched on each link check,
    // so two checks make two calls.
    EXPECT_EQ(Count("GetAllWalletNFTs"), 2);

    panel.Disconnect();
    engine.RunFor(3.0);
    EXPECT_EQ(Count("UnlinktWalletCustomeUrl"), 1);
    EXPECT_FALSE(panel.connectPanel.Get()->activeSelf());
    EXPECT_TRUE(panel.notConnectPanel.Get()->activeSelf());
    EXPECT_TRUE(panel.deeplinkButton.Get()->interactable);
    EXPECT_FALSE(PlayerProfileUI::loadedItems());
    EXPECT_TRUE(game::GameManager::Instance()->GetWalletImages().empty());
    const auto after = game::PlayerInventory::GetOwnedItems();
    EXPECT_EQ(std::count_if(after->begin(), after->end(), [](const auto& item) { return item.isCrypto; }), 0);
    // One request came from linking and one from unlinking. The second leaves loadedItems false,
    // so a wallet linked later would load its items again.
    EXPECT_EQ(Count("GetWalletItems"), 2);
    for (const auto& fault : world.log().Faults())
        ADD_FAILURE() << fault.message;
}

TEST_F(PlayerProfileUITest, UnreadableOrMissingWalletRepliesChangeNothing) {
    world.sandbox().store().SetData(player, sandbox::DataKind::Internal, "Wallet.Address", kAddress,
                                    "Private", TestWorld::DefaultNow());
    PlayerProfileUI::loadedItems() = false;
    // A picture set before any reply arrives. Finding it afterwards shows that a rejected reply
    // does not empty the list.
    std::vector<protocol::Icon> kept(1);
    kept[0].iconImage = "https://nft.example/kept.png";
    game::GameManager::Instance()->SetWalletImages(kept);
    // The call itself succeeds and only its content is wrong, so this reaches the reading of the
    // reply and not the handling of a failed call.
    world.sandbox().RegisterCloudScript("GetWalletItems", [](sandbox::FunctionContext&) {
        return sandbox::FunctionOutcome::Value(engine::Json("not a list"));
    });
    // Here the outer object is as expected and only Items has the wrong type, a number in place of
    // a list.
    world.sandbox().RegisterCloudScript("GetAllWalletNFTs", [](sandbox::FunctionContext&) {
        return sandbox::FunctionOutcome::Value(engine::Json{{"Items", 5}});
    });
    OpenPanel();
    // An unreadable reply must not count as loaded. The second half relies on this: with the flag
    // set, the next link check would send no item request.
    EXPECT_FALSE(PlayerProfileUI::loadedItems());
    EXPECT_EQ(game::GameManager::Instance()->GetWalletImages(), kept);
    EXPECT_TRUE(world.log().Contains("not a list of wallet items"));
    EXPECT_TRUE(world.log().Contains("not a list of pictures"));

    // No result is asked again, five times at most; a failed picture call shows its pop-up.
    world.backend().NoResultNext("GetWalletItems", 10);
    world.backend().FailNext("GetAllWalletNFTs");
    // Drops the calls made while the panel opened, so the count covers a single link check.
    calls.clear();
    engine::Scene* scene = engine.scenes().GetSceneByName(PlayerProfileUI::kSceneName);
    scene->root(0).GetComponentInChildren<PlayerProfileUI>(true)->CheckForWallet();
    // Long enough for the five repeats, and for a further one to show in the count if the limit
    // did not hold.
    engine.RunFor(10.0);
    EXPECT_EQ(Count("GetWalletItems"), 6);
    EXPECT_THAT(popups, testing::Contains(std::string(PlayerProfileUI::kWalletImagesFailed)));
    EXPECT_EQ(game::GameManager::Instance()->GetWalletImages(), kept);
}

} // namespace

namespace {

TEST_F(PlayerProfileUITest, AnUnlinkThatDoesNotReachTheBackendKeepsThePanelLinked) {
    world.sandbox().store().SetData(player, sandbox::DataKind::Internal, "Wallet.Address", kAddress,
                                    "Private", TestWorld::DefaultNow());
    PlayerProfileUI& panel = OpenPanel();
    ASSERT_TRUE(panel.connectPanel.Get()->activeSelf());
    // Set after the panel has linked, so that the unlink request is the one that fails.
    world.backend().FailNext("UnlinktWalletCustomeUrl");
    calls.clear();
    panel.Disconnect();
    engine.RunFor(3.0);
    EXPECT_THAT(popups, testing::Contains(std::string(game::PlayfabManager::kConnectionTimeOut)));
    EXPECT_TRUE(panel.connectPanel.Get()->activeSelf());
    EXPECT_FALSE(panel.notConnectPanel.Get()->activeSelf());
    // A successful unlink asks for the items again, as the linked-wallet test counts. After a
    // failed one that request must not go out, since the wallet is still linked.
    EXPECT_EQ(Count("GetWalletItems"), 0);
    EXPECT_EQ(Count("CalculateWalletPoints"), 0);
    // The stored address is what the next link check finds, so it has to agree with the panel
    // still showing the linked group.
    EXPECT_TRUE(world.sandbox().store().GetValue(player, sandbox::DataKind::Internal, "Wallet.Address"));
}

} // namespace

namespace {

// The panel tells the campaign when it is shown and hidden; the town's display, shown with the town,
// does not, so no profile task is done by entering the town.
TEST_F(PlayerProfileUITest, OnlyThePanelTellsTheCampaignItWasOpenedAndClosed) {
    std::vector<std::string> tasks;
    // The event is static and outlives this test, while the handler writes to the local tasks by
    // reference. The token is kept so that the handler can be removed before tasks is destroyed.
    const auto token =
        game::CampaignManager::taskEndedEvent().Add([&](const game::CampaignManager::TaskTable& task) {
            for (const auto& [key, value] : task)
                tasks.push_back(key + ":" + value);
        });
    PlayerProfileUI& town = TownDisplay();
    // Hiding and showing again covers both moments at which the panel would report; the town
    // display must stay silent at each.
    town.gameObject().SetActive(false);
    town.gameObject().SetActive(true);
    EXPECT_TRUE(tasks.empty());
    OpenPanel();
    // Unloading the scene closes the panel and brings Profile:Close. The town display lives in
    // another scene and adds nothing to the list.
    world.engine().scenes().UnloadScene(PlayerProfileUI::kSceneName);
    engine.RunFrames(2);
    EXPECT_EQ(tasks, (std::vector<std::string>{"Profile:Open", "Profile:Close"}));
    game::CampaignManager::taskEndedEvent().Remove(token);
}

} // namespace
