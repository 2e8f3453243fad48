/*
 * Recomputes the 16-bit hashes that identify messages and remote calls from their signature texts
 * and compares them with the constants in the protocol tables. The first test pins the hash
 * function on small inputs, the second checks that hashes and names are unique within one object,
 * and the last two put whole tables through ExpectEveryHashFromItsSignature, which finds the text
 * for each entry by method name. The tests share no state and can run in any order. A call that is
 * added, renamed or given other parameters needs its text changed here too.
 */
#include "protocol/FunctionHash.h"
#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

namespace protocol {
namespace {

TEST(FunctionHashTest, HashesTheSignatureTexts) {
    // A message is hashed from its type name alone, with a plus sign between outer and nested
    // type; a call also needs its return type and parameter list.
    EXPECT_EQ(FunctionHash("AuthGameLift+AuthRequestMessage"), AuthRequestMessage::kMessageId);
    EXPECT_EQ(FunctionHash("AuthGameLift+AuthResponseMessage"), AuthResponseMessage::kMessageId);
    // Each character feeds the hash, so the spacing must be exact: one blank after the return type
    // and none after the comma.
    EXPECT_EQ(FunctionHash("System.Void NetworkAgent::ServerCellClicked(System.Int32,System.Int32)"),
              NetworkAgentCommands::kServerCellClicked.hash);
    // Pins the number itself, so that the text, the function and the constant cannot all drift
    // together unnoticed.
    EXPECT_EQ(NetworkAgentCommands::kServerCellClicked.hash, 0x38BE);
    // Start value, and one step per UTF-16 code unit: 23 * 31 + 'A', and a character outside the basic
    // plane counts as its two surrogates.
    EXPECT_EQ(FunctionHash(""), 23);
    // 713 + 65 = 778, which fits in 16 bits, so nothing is cut off yet.
    EXPECT_EQ(FunctionHash("A"), 23 * 31 + 'A');
    // The four UTF-8 bytes are the single character U+1F600. Its surrogates give (713 + 55357) *
    // 31 + 56832 = 1795002, and the low 16 bits of that are 25530. Hashing the four bytes one by
    // one would end at 40302 instead.
    EXPECT_EQ(FunctionHash("\xF0\x9F\x98\x80"),
              static_cast<std::uint16_t>((23u * 31 + 0xD83D) * 31 + 0xDE00));
}

// Every method of one object is told apart by its hash alone.
TEST(FunctionHashTest, HashesAndNamesAreDistinctWithinEachObject) {
    std::vector<NamedHash> agent(NetworkAgentCommands::kAll.begin(), NetworkAgentCommands::kAll.end());
    // Commands and targeted calls go into one list, so a clash between the two tables is caught as
    // well as one inside either of them.
    agent.insert(agent.end(), NetworkAgentTargetCalls::kAll.begin(), NetworkAgentTargetCalls::kAll.end());
    std::vector<NamedHash> hub(NetworkHubTargetCalls::kAll.begin(), NetworkHubTargetCalls::kAll.end());
    for (const std::vector<NamedHash>* object : {&agent, &hub}) {
        // New sets for each object: the agent and the hub may share a hash, because a call also
        // carries the network id of the object it is meant for.
        std::set<std::uint16_t> hashes;
        std::set<std::string_view> names;
        for (const NamedHash& entry : *object) {
            // The second member of insert's result is false when the value was already there, so
            // the entry reported is the later one of a clashing pair.
            EXPECT_TRUE(hashes.insert(entry.hash).second) << entry.name;
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        }
    }
    // 19 commands and 11 targeted calls. Without the sizes an entry lost from a table would go
    // unnoticed here, as the remaining ones would still be distinct.
    EXPECT_EQ(agent.size(), 30u);
    EXPECT_EQ(hub.size(), 27u);
    EXPECT_EQ(FunctionName(NetworkHubTargetCalls::kAll, 0x1F6A), "ClientSetupGame");
    // This is the hash of the agent's ServerCellClicked. The lookup searches only the table it is
    // given, so for the hub it finds no name.
    EXPECT_EQ(FunctionName(NetworkHubTargetCalls::kAll, 0x38BE), "");
}

// Every constant of the link, computed from its signature text: the return type, the declaring class,
// the method and its parameter types under their run-time names; a targeted call names the server
// library's connection type first. A constant copied wrong fails here.
std::string_view NameOf(std::string_view signature) {
    // Takes what stands between the first "::" and the first "(", and needs both to be present.
    // For "System.Void NetworkAgent::PlayerLoaded()" the colons are at 24, so start is 26, the
    // bracket is at 38, and the 12 characters between them are the name. The result is a view into
    // the signature, not a copy.
    const std::size_t start = signature.find("::") + 2;
    return signature.substr(start, signature.find('(') - start);
}

// Goes from the table to the texts: each call looks for the signature with its name and must have
// the hash of it. Names are distinct within an object, so with equal counts and a text found for
// each call, no signature is left over or used twice.
void ExpectEveryHashFromItsSignature(const std::vector<NamedHash>& calls,
                                     const std::vector<std::string_view>& signatures) {
    // Not fatal, so the loop still runs and can name the call whose text is absent.
    EXPECT_EQ(signatures.size(), calls.size()) << "one signature per call";
    for (const NamedHash& call : calls) {
        // The failures below arise in a shared helper; the trace tells which call they belong to.
        SCOPED_TRACE(call.name);
        const auto row = std::find_if(signatures.begin(), signatures.end(), [&](std::string_view signature) {
            return NameOf(signature) == call.name;
        });
        // Fatal because the next line dereferences row. It leaves this helper only, and the calls
        // after this one stay unchecked until the text is there.
        ASSERT_NE(row, signatures.end()) << "no signature text";
        EXPECT_EQ(FunctionHash(*row), call.hash) << *row;
    }
}

TEST(FunctionHashTest, EveryConstantOfTheAgentIsTheHashOfItsSignature) {
    std::vector<NamedHash> agent(NetworkAgentCommands::kAll.begin(), NetworkAgentCommands::kAll.end());
    agent.insert(agent.end(), NetworkAgentTargetCalls::kAll.begin(), NetworkAgentTargetCalls::kAll.end());
    // The first 19 texts are commands, with only the parameters the caller passes; the 11 after
    // them are targeted calls and start with the connection type. Their order is free, since they
    // are matched by name. Generic types are written with a backtick and their number of
    // arguments, as in List`1.
    ExpectEveryHashFromItsSignature(
        agent, {
                   "System.Void NetworkAgent::PlayerReady(System.String)",
                   "System.Void NetworkAgent::PlayerLoaded()",
                   "System.Void NetworkAgent::LeaveGame()",
                   "System.Void NetworkAgent::CancelMatchmaking()",
                   "System.Void NetworkAgent::CreateRoom(System.String)",
                   "System.Void NetworkAgent::JoinRoom(System.String,System.String)",
                   "System.Void NetworkAgent::SpectatingRoom(System.String)",
                   "System.Void NetworkAgent::CloseRoom()",
                   "System.Void NetworkAgent::ServerEndTurn()",
                   "System.Void NetworkAgent::ServerCellClicked(System.Int32,System.Int32)",
                   "System.Void NetworkAgent::ServerHighlightSkill()",
                   "System.Void NetworkAgent::ServerActivateSkill()",
                   "System.Void NetworkAgent::ServerNextLevel()",
                   "System.Void NetworkAgent::ServerRestartLevel()",
                   "System.Void NetworkAgent::WatchAD()",
                   "System.Void NetworkAgent::FinishAD(System.Boolean)",
                   "System.Void NetworkAgent::ServerDisplayEmote(System.String)",
                   "System.Void NetworkAgent::ChooseRockPaperScissors(System.Int32)",
                   "System.Void NetworkAgent::ChooseCard(System.Int32)",
                   "System.Void NetworkAgent::ClientStartTurn(Mirror.NetworkConnection,System.Int32)",
                   "System.Void NetworkAgent::ClientEndTurn(Mirror.NetworkConnection,System.Int32)",
                   "System.Void "
                   "NetworkAgent::ClientHighlightCells(Mirror.NetworkConnection,System.Collections.Generic."
                   "List`1<UnityEngine.Vector2>,CellHighlight)",
                   "System.Void NetworkAgent::ClientResetHighlight(Mirror.NetworkConnection)",
                   "System.Void NetworkAgent::ClientUpdateFog(Mirror.NetworkConnection,System.Boolean)",
                   "System.Void NetworkAgent::ClientOnError(Mirror.NetworkConnection,System.String)",
                   "System.Void "
                   "NetworkAgent::ClientUpdateRooms(Mirror.NetworkConnection,System.Collections.Generic.List`"
                   "1<RoomData>)",
                   "System.Void "
                   "NetworkAgent::ClientUpdateActiveRooms(Mirror.NetworkConnection,System.Collections."
                   "Generic.List`1<ActiveRoomData>)",
                   "System.Void NetworkAgent::ClientDisplayRockPaperScissors(Mirror.NetworkConnection)",
                   "System.Void "
                   "NetworkAgent::ClientOpenCardSelection(Mirror.NetworkConnection,System.Collections."
                   "Generic.List`1<CardData>)",
                   "System.Void "
                   "NetworkAgent::ClientDisplayRockPaperScissorsResults(Mirror.NetworkConnection,System."
                   "Int32,System.Int32,System.String,System.Boolean)",
               });
}

TEST(FunctionHashTest, EveryConstantOfTheHubIsTheHashOfItsSignature) {
    // The braces build a temporary vector from the table's range, which lives until the helper
    // returns. Long signatures are split into adjacent literals that the compiler joins, so only a
    // comma ends an entry: with one comma lost, two signatures would merge, leaving 26 texts for
    // 27 calls, and the second of the two would not be found.
    ExpectEveryHashFromItsSignature(
        {NetworkHubTargetCalls::kAll.begin(), NetworkHubTargetCalls::kAll.end()},
        {
            "System.Void "
            "NetworkHub::ClientTakeDamage(Mirror.NetworkConnection,System.Int32,System.Int32,UnityEngine."
            "Vector2,Source)",
            "System.Void "
            "NetworkHub::ClientHeal(Mirror.NetworkConnection,System.Int32,System.Int32,UnityEngine.Vector2,"
            "Source)",
            "System.Void "
            "NetworkHub::ClientOnDealDamage(Mirror.NetworkConnection,System.Collections.Generic.List`1<"
            "System.Int32>,System.Collections.Generic.List`1<System.Int32>,System.Collections.Generic.List`1<"
            "UnityEngine.Vector2>,System.String,Source)",
            "System.Void "
            "NetworkHub::ClientOnHeal(Mirror.NetworkConnection,System.Collections.Generic.List`1<System."
            "Int32>,System.Collections.Generic.List`1<System.Int32>,System.Collections.Generic.List`1<"
            "UnityEngine.Vector2>,System.String,Source)",
            "System.Void "
            "NetworkHub::ClientOnDrain(Mirror.NetworkConnection,System.Collections.Generic.List`1<System."
            "Int32>,System.Collections.Generic.List`1<System.Int32>,System.Collections.Generic.List`1<"
            "UnityEngine.Vector2>,System.String,Source)",
            "System.Void "
            "NetworkHub::ClientOnRestore(Mirror.NetworkConnection,System.Collections.Generic.List`1<System."
            "Int32>,System.Collections.Generic.List`1<System.Int32>,System.Collections.Generic.List`1<"
            "UnityEngine.Vector2>,System.String,Source)",
            "System.Void "
            "NetworkHub::ClientUpdateEnergy(Mirror.NetworkConnection,System.Int32,System.Int32,System."
            "String)",
            "System.Void "
            "NetworkHub::ClientMove(Mirror.NetworkConnection,System.Collections.Generic.List`1<UnityEngine."
            "Vector2>,System.String)",
            "System.Void "
            "NetworkHub::ClientAddEffect(Mirror.NetworkConnection,EffectData,System.String,CharacterData,"
            "System.String)",
            "System.Void "
            "NetworkHub::ClientRemoveEffect(Mirror.NetworkConnection,EffectData,System.String,CharacterData,"
            "System.String)",
            "System.Void "
            "NetworkHub::ClientAddCellEffect(Mirror.NetworkConnection,System.Int32,System.Int32,System."
            "String,System.String)",
            "System.Void "
            "NetworkHub::ClientRemoveCellEffect(Mirror.NetworkConnection,System.Int32,System.Int32,System."
            "String,System.String)",
            "System.Void "
            "NetworkHub::ClientOnEffectActive(Mirror.NetworkConnection,System.String,System.String,"
            "CharacterData)",
            "System.Void NetworkHub::ClientOnUnitDeath(Mirror.NetworkConnection,System.String)",
            "System.Void "
            "NetworkHub::ClientOnUnitCastSkill(Mirror.NetworkConnection,System.String,System.Collections."
            "Generic.List`1<UnityEngine.Vector2>)",
            "System.Void "
            "NetworkHub::ClientUpdateInitialStatus(Mirror.NetworkConnection,CharacterData,System.String)",
            "System.Void "
            "NetworkHub::ClientDisplayEmote(Mirror.NetworkConnection,System.String,System.String)",
            "System.Void "
            "NetworkHub::ClientSetupGame(Mirror.NetworkConnection,GridDetails,GameMode,System.Int32,"
            "ProfileData[])",
            "System.Void "
            "NetworkHub::ClientSpawnUnitView(Mirror.NetworkConnection,System.String,System.String,UnitData,"
            "System.Int32,System.Int32)",
            "System.Void "
            "NetworkHub::ClientSpawnCharacterView(Mirror.NetworkConnection,System.String,System.String,"
            "CharacterData,System.Int32,System.Int32,Direction,System.String)",
            "System.Void NetworkHub::ClientResetGame(Mirror.NetworkConnection)",
            "System.Void NetworkHub::ClientSetGameTimer(Mirror.NetworkConnection,System.Int32)",
            "System.Void NetworkHub::ClientDropRewards(Mirror.NetworkConnection,DroppedRewards[])",
            "System.Void NetworkHub::ClientWinEndGame(Mirror.NetworkConnection,System.String,GameMode)",
            "System.Void NetworkHub::ClientLoseEndGame(Mirror.NetworkConnection,GameMode)",
            "System.Void NetworkHub::ShowAdsDoubleReward(Mirror.NetworkConnection,DroppedRewards[])",
            "System.Void NetworkHub::ShowAdButton(Mirror.NetworkConnection)",
        });
}

} // namespace
} // namespace protocol
