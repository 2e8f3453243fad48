#include "protocol/FunctionHash.h"
#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

namespace protocol {
namespace {

TEST(FunctionHashTest, HashesTheSignatureTexts) {
    EXPECT_EQ(FunctionHash("AuthGameLift+AuthRequestMessage"), AuthRequestMessage::kMessageId);
    EXPECT_EQ(FunctionHash("AuthGameLift+AuthResponseMessage"), AuthResponseMessage::kMessageId);
    EXPECT_EQ(FunctionHash("System.Void NetworkAgent::ServerCellClicked(System.Int32,System.Int32)"),
              NetworkAgentCommands::kServerCellClicked.hash);
    EXPECT_EQ(NetworkAgentCommands::kServerCellClicked.hash, 0x38BE);
    // Start value, and one step per UTF-16 code unit: 23 * 31 + 'A', and a character outside the basic
    // plane counts as its two surrogates.
    EXPECT_EQ(FunctionHash(""), 23);
    EXPECT_EQ(FunctionHash("A"), 23 * 31 + 'A');
    EXPECT_EQ(FunctionHash("\xF0\x9F\x98\x80"),
              static_cast<std::uint16_t>((23u * 31 + 0xD83D) * 31 + 0xDE00));
}

// Every method of one object is told apart by its hash alone.
TEST(FunctionHashTest, HashesAndNamesAreDistinctWithinEachObject) {
    std::vector<NamedHash> agent(NetworkAgentCommands::kAll.begin(), NetworkAgentCommands::kAll.end());
    agent.insert(agent.end(), NetworkAgentTargetCalls::kAll.begin(), NetworkAgentTargetCalls::kAll.end());
    std::vector<NamedHash> hub(NetworkHubTargetCalls::kAll.begin(), NetworkHubTargetCalls::kAll.end());
    for (const std::vector<NamedHash>* object : {&agent, &hub}) {
        std::set<std::uint16_t> hashes;
        std::set<std::string_view> names;
        for (const NamedHash& entry : *object) {
            EXPECT_TRUE(hashes.insert(entry.hash).second) << entry.name;
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        }
    }
    EXPECT_EQ(agent.size(), 30u);
    EXPECT_EQ(hub.size(), 27u);
    EXPECT_EQ(FunctionName(NetworkHubTargetCalls::kAll, 0x1F6A), "ClientSetupGame");
    EXPECT_EQ(FunctionName(NetworkHubTargetCalls::kAll, 0x38BE), "");
}

} // namespace
} // namespace protocol
