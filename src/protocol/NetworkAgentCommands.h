#pragma once

#include "protocol/RemoteCall.h"
#include "protocol/WireTypes.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace protocol {

// The commands of the player's agent (NetworkAgent), client to server, in registration order. Each goes
// on the reliable channel and only on the agent this client owns.
struct NetworkAgentCommands {
    // The backend session ticket, once the battle scene is loaded.
    static constexpr RemoteCall<Text> kPlayerReady{0xDEBA, "PlayerReady"};
    static constexpr RemoteCall<> kPlayerLoaded{0x20E2, "PlayerLoaded"};
    static constexpr RemoteCall<> kLeaveGame{0x34CF, "LeaveGame"};
    static constexpr RemoteCall<> kCancelMatchmaking{0xCF9C, "CancelMatchmaking"};
    // The password as typed, possibly empty (never absent).
    static constexpr RemoteCall<Text> kCreateRoom{0x44CF, "CreateRoom"};
    // The room owner's player id and the password as typed.
    static constexpr RemoteCall<Text, Text> kJoinRoom{0x659D, "JoinRoom"};
    static constexpr RemoteCall<Text> kSpectatingRoom{0xB6B5, "SpectatingRoom"};
    static constexpr RemoteCall<> kCloseRoom{0x2DF9, "CloseRoom"};
    static constexpr RemoteCall<> kServerEndTurn{0x033B, "ServerEndTurn"};
    // Row, column.
    static constexpr RemoteCall<std::int32_t, std::int32_t> kServerCellClicked{0x38BE, "ServerCellClicked"};
    static constexpr RemoteCall<> kServerHighlightSkill{0x253C, "ServerHighlightSkill"};
    static constexpr RemoteCall<> kServerActivateSkill{0x2561, "ServerActivateSkill"};
    static constexpr RemoteCall<> kServerNextLevel{0xB0D4, "ServerNextLevel"};
    static constexpr RemoteCall<> kServerRestartLevel{0x7F74, "ServerRestartLevel"};
    static constexpr RemoteCall<> kWatchAD{0x45B8, "WatchAD"};
    // Whether the advert was watched to its reward.
    static constexpr RemoteCall<bool> kFinishAD{0xDA09, "FinishAD"};
    static constexpr RemoteCall<Text> kServerDisplayEmote{0xF2CD, "ServerDisplayEmote"};
    // The pick button's position, from 0.
    static constexpr RemoteCall<std::int32_t> kChooseRockPaperScissors{0xE01E, "ChooseRockPaperScissors"};
    // The card's position in the list the server sent, from 0.
    static constexpr RemoteCall<std::int32_t> kChooseCard{0xFFB4, "ChooseCard"};

    // Every call, for code that goes over all of them (the fuzz target, the tests).
    static constexpr std::tuple kCalls{kPlayerReady,
                                       kPlayerLoaded,
                                       kLeaveGame,
                                       kCancelMatchmaking,
                                       kCreateRoom,
                                       kJoinRoom,
                                       kSpectatingRoom,
                                       kCloseRoom,
                                       kServerEndTurn,
                                       kServerCellClicked,
                                       kServerHighlightSkill,
                                       kServerActivateSkill,
                                       kServerNextLevel,
                                       kServerRestartLevel,
                                       kWatchAD,
                                       kFinishAD,
                                       kServerDisplayEmote,
                                       kChooseRockPaperScissors,
                                       kChooseCard};
    static constexpr auto kAll = NameTable(kCalls);
};

} // namespace protocol
