/*
 * Builds the line-up a battle starts from out of the sandbox store, with a fallback at each step,
 * so that bad data still leads to a playable battle. Read settles the layout first, because the
 * heroes' start cells and the opponent's name come from it, then takes the heroes and the player's
 * profile. FromLayout is given its layout and needs only the profile from the store. The helpers
 * of the unnamed namespace log records that do not parse but let store exceptions through; the
 * public methods that call them catch these. Nothing is kept between calls.
 */
#include "sandbox/gameserver/BattleSetup.h"

#include "engine/Json.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "protocol/HeroStats.h"
#include "sandbox/backend/HeroFunctions.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <exception>
#include <optional>
#include <utility>

namespace sandbox::gameserver {

using protocol::CharacterData;
using protocol::LevelCharacterData;
using protocol::LevelDetails;

namespace {

// The heroes of the formation that fit on a board side by side.
constexpr std::size_t kMaxHeroes = 3;

// Returns a copy of the text, because the pointer found refers into the local title data, which
// ends with this call.
std::optional<std::string> TitleValue(SandboxStore& store, std::string_view key) {
    const platform::backend::TitleData data = store.GetTitleData({std::string(key)});
    if (const std::string* value = platform::backend::FindValue(data, key))
        return *value;
    return std::nullopt;
}

// Both ends count: sides of 1 and 32 pass, 0 and 33 do not. The sides are cut to whole numbers
// first, so 0.9 reads as 0 and is refused.
bool SensibleBoard(const LevelDetails& layout) {
    const auto sensible = [](std::int32_t side) { return side >= 1 && side <= BattleSetup::kMaxBoardSide; };
    return sensible(BattleSetup::Rows(layout)) && sensible(BattleSetup::Columns(layout));
}

// The first entry with both the level and the game mode decides. If its board is refused the
// search ends there, and a later duplicate is not tried. Every empty result leads Read to the
// built-in layout.
std::optional<LevelDetails> StoredLayout(SandboxStore& store, const protocol::GameServerRequest& request) {
    const std::string_view key = BattleSetup::LayoutsKey(request.gameMode);
    const auto text = TitleValue(store, key);
    if (!text)
        return std::nullopt;
    auto layouts = engine::JsonHelper::FromJson<LevelDetails>(*text);
    if (!layouts) {
        engine::Log::Error("Game server: the title data \"{}\" does not read as stage layouts: {}", key,
                           layouts.error());
        return std::nullopt;
    }
    for (LevelDetails& layout : *layouts) {
        if (layout.level != request.level || layout.gameMode != request.gameMode)
            continue;
        // Checked only on the matching entry, so a bad board elsewhere in the list does not spoil
        // this session's stage.
        if (!SensibleBoard(layout)) {
            engine::Log::Error("Game server: stage layout {} of \"{}\" has a board of {} by {} cells",
                               layout.level, key, BattleSetup::Rows(layout), BattleSetup::Columns(layout));
            return std::nullopt;
        }
        // The entry is a reference into the local list, so without the move the whole layout would
        // be copied.
        return std::move(layout);
    }
    return std::nullopt;
}

// An absent or unreadable table gives an empty list rather than an error; Hero then warns for each
// name and keeps the default statistics.
std::vector<protocol::CharacterBaseStats> BaseStats(SandboxStore& store) {
    const auto text = TitleValue(store, kCharactersTitleKey);
    if (!text)
        return {};
    auto rows = engine::JsonHelper::FromJson<protocol::CharacterBaseStats>(*text);
    if (!rows) {
        engine::Log::Error("Game server: the title data \"{}\" does not read: {}", kCharactersTitleKey,
                           rows.error());
        return {};
    }
    return std::move(rows).value();
}

// Takes the first row whose name matches exactly and starts the hero at full health. Without a row
// only name, level and owner are set. The position is left to the caller.
LevelCharacterData Hero(const std::vector<protocol::CharacterBaseStats>& stats, std::string_view playerId,
                        const std::string& name, std::int32_t level) {
    LevelCharacterData hero;
    hero.name = name;
    hero.level = level;
    hero.ownerPlayfabId = std::string(playerId);
    for (const protocol::CharacterBaseStats& row : stats) {
        if (row.heroName != name)
            continue;
        hero.attackPower = protocol::GrownStatistic(row.baseAtk, row.atkMultiplier, level);
        hero.defense = protocol::GrownStatistic(row.baseDef, row.defMultiplier, level);
        // A grown value of 0 or less is raised to 1, so that a hero with a statistics row does not
        // enter the battle without health.
        hero.maxHP = std::max(1, protocol::GrownStatistic(row.baseHp, row.hpMultiplier, level));
        hero.hp = hero.maxHP;
        return hero;
    }
    engine::Log::Warning("Game server: hero {} has no base statistics; it plays with the default ones", name);
    return hero;
}

// The names come back as stored and may be empty, repeated or not owned; PlayerHeroes sorts those
// out. No formation and an unreadable one both give an empty list.
std::vector<std::string> Formation(SandboxStore& store, std::string_view playerId) {
    const auto stored = store.GetValue(playerId, DataKind::ReadOnly, BattleSetup::kFormationKey);
    if (!stored)
        return {};
    auto names = engine::JsonHelper::FromJson<std::string>(stored->Value);
    if (!names) {
        engine::Log::Error("Game server: player {}'s formation does not read: {}", playerId, names.error());
        return {};
    }
    return std::move(names).value();
}

// Heroes keep the formation's order, and skipped names leave no gap: with A and B owned, the
// formation A, empty, B puts A on the first allied cell and B on the second.
std::vector<LevelCharacterData> PlayerHeroes(SandboxStore& store, std::string_view playerId,
                                             const LevelDetails& layout) {
    const auto owned = store.GetCharacters(playerId);
    const auto stats = BaseStats(store);
    std::vector<LevelCharacterData> heroes;
    const auto add = [&](const platform::backend::CharacterResult& character) {
        for (const LevelCharacterData& hero : heroes)
            if (hero.name == character.CharacterName)
                return; // a name twice in the formation plays once
        heroes.push_back(
            Hero(stats, playerId, character.CharacterName, StoredHeroLevel(store, character.CharacterId)));
    };
    for (const std::string& name : Formation(store, playerId)) {
        // The limit counts heroes taken, not names read, so an empty or unowned name does not use
        // up a place. Testing for equality is enough, since add appends at most one hero at a
        // time.
        if (name.empty() || heroes.size() == kMaxHeroes)
            continue;
        for (const auto& character : owned)
            if (character.CharacterName == name) {
                add(character);
                // Of several owned characters with the same name, the first in the store's order
                // plays.
                break;
            }
    }
    if (heroes.empty() && !owned.empty())
        add(owned.front());
    // Reached only when the player owns no character. The layout's team keeps its own cells and
    // statistics, hence the return before the cells are dealt out. It may be empty, which Read
    // deals with.
    if (heroes.empty()) {
        heroes = layout.alliedTeam;
        for (LevelCharacterData& hero : heroes)
            hero.ownerPlayfabId = std::string(playerId);
        return heroes;
    }
    constexpr float kOffBoard = -1;
    // With three heroes and two allied cells, the first two heroes take those cells and the third
    // gets {-1, -1}.
    for (std::size_t i = 0; i < heroes.size(); ++i)
        heroes[i].position = i < layout.alliedTeam.size() ? layout.alliedTeam[i].position
                                                          : engine::Vector2{kOffBoard, kOffBoard};
    return heroes;
}

// An unreadable record is logged and leaves the default profile, which then gets its id and name
// below like any other.
protocol::ProfileData PlayerProfile(SandboxStore& store, std::string_view playerId) {
    protocol::ProfileData profile;
    if (const auto stored = store.GetValue(playerId, DataKind::User, BattleSetup::kProfileKey)) {
        auto read = engine::ReadRecord<protocol::ProfileData>(stored->Value);
        if (read)
            profile = std::move(read).value();
        else
            engine::Log::Error("Game server: player {}'s profile does not read: {}", playerId, read.error());
    }
    // An absent and an empty id count the same, so the profile leaves here with the id of the
    // player asked for unless the record names one.
    if (!profile.playerId || profile.playerId->empty())
        profile.playerId = std::string(playerId);
    if (!profile.playerName || profile.playerName->empty()) {
        // The account is looked up only when the record has no name. The name is thus the stored
        // one, else the account's display name, else the player id.
        const auto account = store.FindAccount(playerId);
        profile.playerName =
            account && !account->displayName.empty() ? account->displayName : std::string(playerId);
    }
    return profile;
}

protocol::ProfileData Opponent(const LevelDetails& layout) {
    protocol::ProfileData opponent;
    opponent.playerName = layout.name.empty() ? std::string("Opponent") : layout.name;
    opponent.playerId = std::string(BattleSetup::kOpponentId);
    return opponent;
}

} // namespace

// An exception from the store ends in a profile with the player id as both id and name, so callers
// such as FromLayout need no handler of their own for it.
protocol::ProfileData BattleSetup::Profile(SandboxBackend& backend, std::string_view playerId) {
    try {
        return PlayerProfile(backend.store(), playerId);
    } catch (const std::exception& error) {
        engine::Log::Error("Game server: player {}'s profile could not be read: {}", playerId, error.what());
        protocol::ProfileData profile;
        profile.playerId = std::string(playerId);
        profile.playerName = std::string(playerId);
        return profile;
    }
}

// Makes one hero for each name in the given order, without the limit of three or the removal of
// duplicates that PlayerHeroes applies. If the statistics cannot be read, the heroes are still
// made, with default ones.
std::vector<LevelCharacterData> BattleSetup::Heroes(SandboxBackend& backend, std::string_view ownerId,
                                                    const std::vector<std::string>& names,
                                                    std::int32_t level) {
    std::vector<protocol::CharacterBaseStats> stats;
    try {
        stats = BaseStats(backend.store());
    } catch (const std::exception& error) {
        engine::Log::Error("Game server: the heroes' statistics could not be read: {}", error.what());
    }
    std::vector<LevelCharacterData> heroes;
    for (const std::string& name : names) {
        heroes.push_back(Hero(stats, ownerId, name, level));
        heroes.back().position = {-1, -1};
    }
    return heroes;
}

// Modes without a case of their own share "Stages", which is why StoredLayout compares the game
// mode of an entry as well as its level.
std::string_view BattleSetup::LayoutsKey(protocol::GameMode gameMode) {
    switch (gameMode) {
    case protocol::GameMode::Underworld:
        return "Underworld";
    case protocol::GameMode::Event:
        return "EventStages";
    default:
        return "Stages";
    }
}

// The cast drops any fraction: a height of 8.7 gives 8 rows.
std::int32_t BattleSetup::Rows(const LevelDetails& layout) {
    return static_cast<std::int32_t>(layout.gridDetails.gridSize.y);
}

std::int32_t BattleSetup::Columns(const LevelDetails& layout) {
    return static_cast<std::int32_t>(layout.gridDetails.gridSize.x);
}

// Level, game mode and mine type are copied from the request, so the layout passes for the
// session's own.
LevelDetails BattleSetup::BuiltInLayout(const protocol::GameServerRequest& request) {
    LevelDetails layout;
    layout.level = request.level;
    layout.name = "Training Ground";
    layout.gameMode = request.gameMode;
    layout.mineType = request.mineType;
    // The third pair is the board's size, 6 columns by 8 rows. The positions below must stay
    // within x 0 to 5 and y 0 to 7.
    layout.gridDetails = {{-2.5f, -3.5f}, {1, 1}, {6, 8}, {0.1f, 0.1f}};

    protocol::LevelObstacleData rock;
    rock.name = "Rock";
    rock.hp = rock.maxHP = 500;
    rock.position = {3, 2};
    layout.obstacles.push_back(rock);

    LevelCharacterData goblin;
    goblin.name = "Goblin";
    goblin.hp = goblin.maxHP = 120;
    goblin.attackPower = 30;
    goblin.defense = 10;
    goblin.movementRange = 2;
    goblin.position = {3, 5};
    layout.enemyTeam.push_back(goblin);
    // The list holds a copy, so moving the goblin now leaves the first at {3, 5}; the two differ
    // only in their cell.
    goblin.position = {5, 5};
    layout.enemyTeam.push_back(goblin);

    LevelCharacterData hero;
    hero.name = std::string(kStartingHero);
    hero.position = {4, 0};
    // This one allied cell is also the only start cell of the board: the first of a player's own
    // heroes gets {4, 0}, a second and third start off the board.
    layout.alliedTeam.push_back(hero);
    return layout;
}

BattleLineUp BattleSetup::Read(SandboxBackend& backend, std::string_view playerId,
                               const protocol::GameServerRequest& request) {
    BattleLineUp lineUp;
    SandboxStore& store = backend.store();
    std::optional<LevelDetails> layout;
    // The layout has a try block of its own, so that a failure here costs only the layout. The
    // optional stays empty and the built-in board is taken, as when no entry matches.
    try {
        layout = StoredLayout(store, request);
    } catch (const std::exception& error) {
        engine::Log::Error("Game server: the stage layouts could not be read: {}", error.what());
    }
    if (!layout) {
        engine::Log::Message(
            "Game server: no stage layout for level {} of game mode {}; the built-in one plays",
            request.level, static_cast<int>(request.gameMode));
        layout = BuiltInLayout(request);
        lineUp.builtIn = true;
    }
    lineUp.layout = std::move(*layout);
    // Heroes and profile stand or fall together: an exception from either replaces both, even if
    // the heroes had been read already.
    try {
        lineUp.heroes = PlayerHeroes(store, playerId, lineUp.layout);
        lineUp.player = PlayerProfile(store, playerId);
    } catch (const std::exception& error) {
        engine::Log::Error("Game server: player {}'s heroes could not be read: {}", playerId, error.what());
        lineUp.heroes = lineUp.layout.alliedTeam;
        lineUp.player.playerId = std::string(playerId);
        lineUp.player.playerName = std::string(playerId);
    }
    // Checked after the try block to cover its fallback too, since the layout's team may be empty
    // on either path. The built-in team has one hero, so the line-up does not leave without any.
    if (lineUp.heroes.empty()) {
        engine::Log::Warning("Game server: player {} has no hero and the layout no allied team; the built-in "
                             "hero plays",
                             playerId);
        lineUp.heroes = BuiltInLayout(request).alliedTeam;
        for (LevelCharacterData& hero : lineUp.heroes)
            hero.ownerPlayfabId = std::string(playerId);
    }
    lineUp.opponent = Opponent(lineUp.layout);
    return lineUp;
}

BattleLineUp BattleSetup::FromLayout(SandboxBackend& backend, std::string_view playerId,
                                     LevelDetails layout) {
    BattleLineUp lineUp;
    lineUp.layout = std::move(layout);
    // Copied from the line-up's layout, because the parameter has been moved from. The layout
    // keeps its allied team unchanged; only the copy gets the player as owner.
    lineUp.heroes = lineUp.layout.alliedTeam;
    for (LevelCharacterData& hero : lineUp.heroes)
        hero.ownerPlayfabId = std::string(playerId);
    lineUp.player = Profile(backend, playerId);
    lineUp.opponent = Opponent(lineUp.layout);
    return lineUp;
}

} // namespace sandbox::gameserver
