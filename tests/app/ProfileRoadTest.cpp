// The profile and the wallet pairing as a player meets them, in the real client driven through the text
// front end: `demo` opens the panel from the town, flips a picture that the town follows at once, saves
// it (a restart shows it), copies the id, sees the pairing QR code, opens the deep link and sees the
// approval switch the sign-in on, and opens the achievements; `collector` sees its linked wallet, its
// items and pictures, and unlinks it.
#include "ClientSession.h"
#include "RoadFolderTest.h"
#include "engine/Json.h"
#include "heroes/PlayerInventory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::LastScreen;
using app_test::LogIn;
using app_test::Session;
using testing::HasSubstr;
using testing::Not;

// The names of the backend calls of the journal, in order.
std::vector<std::string> Calls(const std::vector<engine::Json>& journal) {
    std::vector<std::string> calls;
    for (const engine::Json& line : journal)
        if (line.value("kind", "") == "backend.call")
            calls.push_back(line.value("name", ""));
    return calls;
}

using ProfileRoadTest = app_test::RoadFolderTest;

TEST_F(ProfileRoadTest, DemoChoosesAPictureSavesItPairsAWalletAndOpensTheAchievements) {
    {
        Session run(folder, "first");
        run.Run(LogIn("demo"));
        const std::string panel = run.Run("tap Profile\nwait 1\nscreen\n");
        for (const char* line : {"== panel PlayerProfile ==", "  Demo Knight\n", "  PlayerLevel: 6\n",
                                 "  PlayerXP: 0/3847\n", "  VIP 2\n", "[ ] PaladinIcon\n",
                                 "[x] TamberlowIcon\n", "[x] DefaultFrame\n", "QrCodeImage: QR code of"})
            EXPECT_THAT(panel, HasSubstr(line));

        const std::string flipped = run.Run("tap PaladinIcon\n");
        // The town's display follows at once, above the panel.
        const auto town = flipped.find("== Town ==");
        ASSERT_NE(town, std::string::npos);
        EXPECT_EQ(flipped.find("  PlayerIcon: PaladinIcon\n", town), flipped.find("  PlayerIcon:", town));
        const std::string copied = run.Run("tap Save\ntap Copy ID\nwait 1\n");
        EXPECT_THAT(copied, HasSubstr("(the clipboard holds "));
        const std::string linked = run.Run("tap Deep link\n");
        EXPECT_THAT(linked, HasSubstr("(the clipboard holds wc:"));
        EXPECT_THAT(linked, HasSubstr("(the client opened wc:"));
        const std::string approved = LastScreen(run.Run("wait 10\nscreen\n"));
        EXPECT_THAT(approved, HasSubstr("Deep link (off)"));
        EXPECT_THAT(approved, Not(HasSubstr("Sign in with the wallet (off)")));
        // The wallet signs with the key of its account, so the sign-in links it.
        const std::string signedIn = run.Run("tap Sign in with the wallet\nwait 2\nscreen\n");
        EXPECT_THAT(signedIn, HasSubstr("Wallet: 0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf"));
        EXPECT_THAT(run.Run("tap Achievements\nwait 1\n"), HasSubstr("== panel AchievementsPanel =="));

        const auto journal = run.Journal();
        bool saved = false;
        bool proposed = false;
        std::vector<std::string> signIn;
        for (const engine::Json& line : journal) {
            if (line.value("kind", "") == "walletconnect" && line.value("type", "") == "request")
                signIn.push_back(line.value("method", ""));
            if (line.value("kind", "") == "backend.call" && line.value("name", "") == "SigntWalletCustomeUrl")
                signIn.push_back("link " + line.value("argument", ""));
            if (line.value("kind", "") == "backend.call" && line.value("name", "") == "UpdateUserData" &&
                line["argument"]["Data"].contains("Profile"))
                saved = saved || line["argument"]["Data"]["Profile"].get<std::string>().find("PaladinIcon") !=
                                     std::string::npos;
            if (line.value("kind", "") == "walletconnect" && line.value("type", "") == "proposal")
                proposed = true;
        }
        EXPECT_TRUE(saved);
        EXPECT_TRUE(proposed);
        EXPECT_EQ(signIn, (std::vector<std::string>{"personal_sign",
                                                    "link 0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf"}));
    }
    Session again(folder, "second");
    EXPECT_THAT(again.Run(LogIn("demo")), HasSubstr("  PlayerIcon: PaladinIcon\n"));
    EXPECT_THAT(again.Run("tap Profile\nwait 3\nscreen\n"),
                HasSubstr("Wallet: 0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf"));
}

TEST_F(ProfileRoadTest, TheCollectorSeesItsWalletItsItemsAndPicturesAndUnlinksIt) {
    Session run(folder, "collector");
    run.Run(LogIn("collector"));
    const std::string panel = run.Run("tap Profile\nwait 3\nscreen\n");
    EXPECT_THAT(panel, HasSubstr("Wallet: 0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359"));
    const auto items = game::PlayerInventory::GetOwnedItems();
    ASSERT_TRUE(items);
    EXPECT_EQ(std::count_if(items->begin(), items->end(), [](const auto& item) { return item.isCrypto; }), 2);
    // The pictures loaded by the first showing have their toggles from the next one on.
    const std::string reopened = run.Run("tap Close\nwait 1\ntap Profile\nwait 1\n");
    EXPECT_THAT(reopened, HasSubstr("[ ] Lantern Owl\n"));
    EXPECT_THAT(reopened, HasSubstr("[ ] Ember Fox\n"));
    const std::string unlinked = run.Run("tap Unlink\nwait 3\nscreen\n");
    EXPECT_THAT(unlinked.substr(unlinked.rfind("== panel PlayerProfile ==")),
                HasSubstr("Pair a wallet to show its pictures and items"));
    const std::vector<std::string> calls = Calls(run.Journal());
    const auto unlink = std::find(calls.begin(), calls.end(), "UnlinktWalletCustomeUrl");
    ASSERT_NE(unlink, calls.end());
    EXPECT_EQ(std::count(calls.begin(), unlink, "GetWalletItems"), 1);
    EXPECT_NE(std::find(unlink, calls.end(), "CalculateWalletPoints"), calls.end());
    EXPECT_NE(std::find(unlink, calls.end(), "GetWalletItems"), calls.end());
    const auto after = game::PlayerInventory::GetOwnedItems();
    EXPECT_EQ(std::count_if(after->begin(), after->end(), [](const auto& item) { return item.isCrypto; }), 0);
}

} // namespace
