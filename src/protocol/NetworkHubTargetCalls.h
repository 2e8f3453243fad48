#pragma once

#include "protocol/CharacterData.h"
#include "protocol/DroppedRewards.h"
#include "protocol/EffectData.h"
#include "protocol/Enumerations.h"
#include "protocol/GridDetails.h"
#include "protocol/ProfileData.h"
#include "protocol/RemoteCall.h"
#include "protocol/UnitData.h"
#include "protocol/WireTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

namespace protocol {

// The targeted calls of the battle hub (NetworkHub), server to one client, in registration order. Units
// are named by the server's guid; cells are vectors with x = row and y = column; amounts are positive
// and totals are the unit's values after the change.
struct NetworkHubTargetCalls {
    // Results of actions. value, unitHP, cell, source:
    static constexpr RemoteCall<std::int32_t, std::int32_t, Vector2, Source> kClientTakeDamage{
        0xF767, "ClientTakeDamage"};
    static constexpr RemoteCall<std::int32_t, std::int32_t, Vector2, Source> kClientHeal{0x9D95,
                                                                                         "ClientHeal"};
    // values, unitsHP (or unitsEnergy), cells, sourceUnit, source:
    static constexpr RemoteCall<List<std::int32_t>, List<std::int32_t>, List<Vector2>, Text, Source>
        kClientOnDealDamage{0x84F7, "ClientOnDealDamage"};
    static constexpr RemoteCall<List<std::int32_t>, List<std::int32_t>, List<Vector2>, Text, Source>
        kClientOnHeal{0xDDE4, "ClientOnHeal"};
    static constexpr RemoteCall<List<std::int32_t>, List<std::int32_t>, List<Vector2>, Text, Source>
        kClientOnDrain{0x1D2A, "ClientOnDrain"};
    static constexpr RemoteCall<List<std::int32_t>, List<std::int32_t>, List<Vector2>, Text, Source>
        kClientOnRestore{0x0E80, "ClientOnRestore"};
    // addedAmount (signed as sent), unitEnergy, guid:
    static constexpr RemoteCall<std::int32_t, std::int32_t, Text> kClientUpdateEnergy{0x6E67,
                                                                                      "ClientUpdateEnergy"};
    // movementPath, guid:
    static constexpr RemoteCall<List<Vector2>, Text> kClientMove{0x1FB3, "ClientMove"};
    // effectData, effectName, characterData, guid:
    static constexpr RemoteCall<std::optional<EffectData>, Text, std::optional<CharacterData>, Text>
        kClientAddEffect{0x9F5C, "ClientAddEffect"};
    static constexpr RemoteCall<std::optional<EffectData>, Text, std::optional<CharacterData>, Text>
        kClientRemoveEffect{0x70AD, "ClientRemoveEffect"};
    // row, column, name, playerId:
    static constexpr RemoteCall<std::int32_t, std::int32_t, Text, Text> kClientAddCellEffect{
        0x969A, "ClientAddCellEffect"};
    static constexpr RemoteCall<std::int32_t, std::int32_t, Text, Text> kClientRemoveCellEffect{
        0xEFE9, "ClientRemoveCellEffect"};
    // guid, effectName, characterData:
    static constexpr RemoteCall<Text, Text, std::optional<CharacterData>> kClientOnEffectActive{
        0x9941, "ClientOnEffectActive"};
    static constexpr RemoteCall<Text> kClientOnUnitDeath{0xD09B, "ClientOnUnitDeath"};
    // guid, cells:
    static constexpr RemoteCall<Text, List<Vector2>> kClientOnUnitCastSkill{0x5DE9, "ClientOnUnitCastSkill"};
    // characterData, guid:
    static constexpr RemoteCall<std::optional<CharacterData>, Text> kClientUpdateInitialStatus{
        0x2470, "ClientUpdateInitialStatus"};

    // Set-up, flow and end of the battle. emote, playerId:
    static constexpr RemoteCall<Text, Text> kClientDisplayEmote{0x8028, "ClientDisplayEmote"};
    // gridDetails, gameMode, level, playersProfiles:
    static constexpr RemoteCall<GridDetails, GameMode, std::int32_t, List<ProfileData>> kClientSetupGame{
        0x1F6A, "ClientSetupGame"};
    // unitType, guid, unitData, row, column:
    static constexpr RemoteCall<Text, Text, std::optional<UnitData>, std::int32_t, std::int32_t>
        kClientSpawnUnitView{0xC36E, "ClientSpawnUnitView"};
    // unitType, guid, characterData, row, column, direction, playerName:
    static constexpr RemoteCall<Text, Text, std::optional<CharacterData>, std::int32_t, std::int32_t,
                                Direction, Text>
        kClientSpawnCharacterView{0x6647, "ClientSpawnCharacterView"};
    static constexpr RemoteCall<> kClientResetGame{0x3ECF, "ClientResetGame"};
    // gameTerminateTime, in seconds:
    static constexpr RemoteCall<std::int32_t> kClientSetGameTimer{0xE76C, "ClientSetGameTimer"};
    static constexpr RemoteCall<List<DroppedRewards>> kClientDropRewards{0x813D, "ClientDropRewards"};
    // respond (the result text), gameMode:
    static constexpr RemoteCall<Text, GameMode> kClientWinEndGame{0xCFAA, "ClientWinEndGame"};
    static constexpr RemoteCall<GameMode> kClientLoseEndGame{0xF5CB, "ClientLoseEndGame"};
    static constexpr RemoteCall<List<DroppedRewards>> kShowAdsDoubleReward{0x6CD4, "ShowAdsDoubleReward"};
    static constexpr RemoteCall<> kShowAdButton{0xFBC1, "ShowAdButton"};

    // Every call, for code that goes over all of them (the fuzz target, the tests).
    static constexpr std::tuple kCalls{
        kClientTakeDamage,     kClientHeal,          kClientOnDealDamage,    kClientOnHeal,
        kClientOnDrain,        kClientOnRestore,     kClientUpdateEnergy,    kClientMove,
        kClientAddEffect,      kClientRemoveEffect,  kClientAddCellEffect,   kClientRemoveCellEffect,
        kClientOnEffectActive, kClientOnUnitDeath,   kClientOnUnitCastSkill, kClientUpdateInitialStatus,
        kClientDisplayEmote,   kClientSetupGame,     kClientSpawnUnitView,   kClientSpawnCharacterView,
        kClientResetGame,      kClientSetGameTimer,  kClientDropRewards,     kClientWinEndGame,
        kClientLoseEndGame,    kShowAdsDoubleReward, kShowAdButton};
    static constexpr auto kAll = NameTable(kCalls);
};

} // namespace protocol
