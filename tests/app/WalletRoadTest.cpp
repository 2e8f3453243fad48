// The wallet panel in a run of the client through the text front end: `collector`, whose wallet is
// linked, opens it from the profile, picks a transferable item, holds the confirm button and sees the
// feedback, the item leave the list and a row of history; a restart still shows the row.
#include "ClientSession.h"
#include "RoadFolderTest.h"
#include "engine/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using app_test::LastScreen;
using app_test::LogIn;
using app_test::Session;
using testing::HasSubstr;
using testing::Not;

// The search resumes just past the last match, so matches do not overlap: "aa" counts once in
// "aaa". part must not be empty, as an empty text is found again at the same place and the loop
// would not end.
long Occurrences(const std::string& text, const std::string& part) {
    long count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

using WalletRoadTest = app_test::RoadFolderTest;

TEST_F(WalletRoadTest, TheCollectorMintsAnAxeByHoldingTheConfirmButton) {
    {
        // The inner block destroys this session before the next one opens the same folder, so the
        // second run starts from what this one left there.
        Session run(folder, "first");
        run.Run(LogIn("collector"));
        run.Run("tap Profile\nwait 3\n");
        const std::string shown = LastScreen(run.Run("tap Wallet items\nwait 2\nscreen\n"));
        EXPECT_THAT(shown, HasSubstr("== panel WalletPanel =="));
        EXPECT_THAT(shown, HasSubstr("0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359"));
        EXPECT_THAT(shown, HasSubstr("Withdraw (off)"));
        // The closing bracket and the line end pin the match to a whole entry: an axe marked
        // "(off)" would not count here.
        EXPECT_EQ(Occurrences(shown, "] Axe_Rare\n"), 2);
        EXPECT_EQ(Occurrences(shown, "] Staff_Epic (off)\n"), 1);

        const std::string picked = run.Run("tap Axe_Rare\ntap Withdraw\nscreen\n");
        EXPECT_THAT(picked, HasSubstr("Chain-Forged Axe"));
        EXPECT_THAT(picked, HasSubstr("] Confirm"));
        const std::string after = LastScreen(run.Run("hold Confirm 1.2\nwait 3\nscreen\n"));
        EXPECT_THAT(after, HasSubstr("Minted! The item is on its way to your wallet."));
        const std::string list = LastScreen(run.Run("tap OK\nscreen\n"));
        EXPECT_THAT(list, HasSubstr("Success"));
        // One of the two axes is gone and the other stays, so the mint took a single item and not
        // the whole kind.
        EXPECT_EQ(Occurrences(list, "] Axe_Rare\n"), 1);
        EXPECT_THAT(run.Run("tap Explorer\n"), HasSubstr("(the client opened https://polygonscan.com/tx/0x"));
        EXPECT_THAT(run.Run("tap Report\n"), HasSubstr("(the client opened mailto:"));

        long mints = 0;
        bool tracked = false;
        // The journal shows what the screen cannot: a hold that sent the mint twice would make the
        // count 2.
        for (const engine::Json& line : run.Journal()) {
            if (line.value("kind", "") == "backend.call" && line.value("name", "") == "MintItem")
                ++mints;
            if (line.value("kind", "") == "analytics" && line.dump().find("s8kfa3") != std::string::npos)
                tracked = true;
        }
        EXPECT_EQ(mints, 1);
        EXPECT_TRUE(tracked);
    }
    Session again(folder, "second");
    again.Run(LogIn("collector"));
    again.Run("tap Profile\nwait 3\n");
    const std::string shown = LastScreen(again.Run("tap Wallet items\nwait 2\nscreen\n"));
    EXPECT_THAT(shown, HasSubstr("Success"));
    EXPECT_EQ(Occurrences(shown, "] Axe_Rare\n"), 1);
    // The row of history outlives the restart, but the feedback belongs to the mint just made and
    // must not come back.
    EXPECT_THAT(shown, Not(HasSubstr("Minted!")));
}

} // namespace
