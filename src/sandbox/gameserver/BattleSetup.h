#pragma once

#include "protocol/GameServerRecords.h"
#include "protocol/LevelDetails.h"
#include "protocol/ProfileData.h"

#include <string>
#include <string_view>
#include <vector>

namespace sandbox {
class SandboxBackend;
}

namespace sandbox::gameserver {

// What a battle starts from: the board's layout, the player's heroes and both players' profiles.
struct BattleLineUp {
    protocol::LevelDetails layout;
    bool builtIn = false; // no layout of the title data fitted the session
    // The player's heroes with their start cells; a position off the board leaves the choice to the
    // rules.
    std::vector<protocol::LevelCharacterData> heroes;
    protocol::ProfileData player;
    protocol::ProfileData opponent;
};

// Reads what a battle starts from out of the sandbox backend's store, by the session's request and
// player:
//
// - Layout: the entry of the title data "Stages" ("Underworld" for Underworld, "EventStages" for Event)
//   whose level and game mode are the session's; a small built-in layout for any other (logged), also
//   when the title data does not read or its board is not a sensible size.
// - Heroes: the names of the read-only "Formation" the player owns, with the statistics of the title
//   data "Characters" grown to the hero's read-only "Level" (protocol::GrownStatistic), on the layout's
//   allied start cells in order; else the first owned hero; else the layout's allied team as it is.
// - Profiles: the player's user data "Profile" (its id and name filled in when absent); the opponent is
//   the layout's, named after it.
//
// Bad stored data is logged and passed over, never thrown. Main thread only, outside of a backend
// operation.
class BattleSetup {
public:
    static constexpr std::int32_t kMaxBoardSide = 32;
    static constexpr std::string_view kOpponentId = "SandboxOpponent";
    static constexpr std::string_view kFormationKey = "Formation";
    static constexpr std::string_view kProfileKey = "Profile";

    static BattleLineUp Read(SandboxBackend& backend, std::string_view playerId,
                             const protocol::GameServerRequest& request);
    // A battle on a fixed layout (the tutorial's): its allied team as it stands plays for the player,
    // whose profile and the opponent's are as Read gives them.
    static BattleLineUp FromLayout(SandboxBackend& backend, std::string_view playerId,
                                   protocol::LevelDetails layout);
    // The board of a session whose layout the title data does not have: 8 rows of 6 columns, one rock,
    // two goblins and one hero.
    static protocol::LevelDetails BuiltInLayout(const protocol::GameServerRequest& request);
    // The player's profile as Read gives it.
    static protocol::ProfileData Profile(SandboxBackend& backend, std::string_view playerId);
    // Heroes of these names owned by ownerId, with the statistics of the title data "Characters" grown to
    // the level, off the board (their cells are the rules' choice).
    static std::vector<protocol::LevelCharacterData> Heroes(SandboxBackend& backend, std::string_view ownerId,
                                                            const std::vector<std::string>& names,
                                                            std::int32_t level);
    // The title data key holding the layouts of a game mode.
    static std::string_view LayoutsKey(protocol::GameMode gameMode);
    // Rows and columns of a layout's board (gridSize holds columns in x and rows in y).
    static std::int32_t Rows(const protocol::LevelDetails& layout);
    static std::int32_t Columns(const protocol::LevelDetails& layout);
};

} // namespace sandbox::gameserver
