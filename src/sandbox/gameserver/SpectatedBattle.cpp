/*
 * Plays out a battle between the two players of a running room and reports it to one watching
 * connection. Open fills the board, each PlayTurn call then acts for one side, Strike lowers
 * health and End closes the battle. The board holds the real state and the hub calls mirror it, so
 * a change is made there before it is sent. Open has to come before the first PlayTurn, since the
 * turns work on the units it places.
 */
#include "sandbox/gameserver/SpectatedBattle.h"

#include "engine/Log.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "sandbox/backend/HeroFunctions.h"
#include "sandbox/gameserver/BattleResults.h"
#include "sandbox/gameserver/BattleRules.h"
#include "sandbox/gameserver/BattleSetup.h"
#include "sandbox/gameserver/SandboxGameServer.h"
#include "sandbox/gameserver/UnitTactics.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace sandbox::gameserver {

using protocol::GameMode;
using HubCalls = protocol::NetworkHubTargetCalls;

namespace {

Side EnemyOf(Side side) {
    return side == Side::Player ? Side::Opponent : Side::Player;
}

std::vector<protocol::Vector2> Vectors(const std::vector<BoardCell>& cells) {
    std::vector<protocol::Vector2> vectors;
    for (const BoardCell cell : cells)
        vectors.push_back(cell.ToVector());
    return vectors;
}

// The constructor and Open both build the layout from this one request, so the board's size and
// the grid sent to the watcher agree.
protocol::GameServerRequest WatchedRequest() {
    return protocol::GameServerRequest{1, GameMode::Spectator};
}

} // namespace

SpectatedBattle::SpectatedBattle(SandboxGameServer& server, SandboxBackend& backend,
                                 platform::netlib::ConnectionId connection, std::string sessionId,
                                 RunningRoom room)
    : server_(server), backend_(backend), connection_(connection), sessionId_(std::move(sessionId)),
      room_(std::move(room)), board_(BattleSetup::Rows(BattleSetup::BuiltInLayout(WatchedRequest())),
                                     BattleSetup::Columns(BattleSetup::BuiltInLayout(WatchedRequest()))) {}

const SandboxPlayer& SpectatedBattle::PlayerOf(Side side) const {
    return side == Side::Player ? room_.playerOne : room_.playerTwo;
}

void SpectatedBattle::Open() {
    const protocol::LevelDetails layout = BattleSetup::BuiltInLayout(WatchedRequest());
    engine::Log::Message("Game server: connection {} watches room {} ({} against {})", connection_,
                         room_.roomGuid, room_.playerOne.id(), room_.playerTwo.id());
    server_.SendHub(
        connection_, HubCalls::kClientSetupGame, layout.gridDetails, GameMode::Spectator, 1,
        protocol::List<protocol::ProfileData>({room_.playerOne.profile, room_.playerTwo.profile}));
    for (const Side side : {Side::Player, Side::Opponent}) {
        const SandboxPlayer& owner = PlayerOf(side);
        std::vector<std::string> names = owner.heroes;
        // A player without heroes still fields one unit; an empty side would lose as soon as one
        // enemy unit had acted.
        if (names.empty())
            names.push_back(std::string(kStartingHero));
        const auto heroes = BattleSetup::Heroes(backend_, owner.id(), names, owner.heroLevel);
        for (std::size_t i = 0; i < heroes.size(); ++i) {
            // Placing the unit below takes its cell, so the next search finds another. When no
            // cell is free, the side's remaining heroes stay out of the battle.
            const auto cell = board_.FirstFreeCell(side == Side::Player);
            if (!cell)
                break;
            BoardUnit unit;
            // Both sides count from 1, so the prefix keeps their guids apart: "one-1" and "two-1".
            // PlayTurn and the client calls name units by this guid.
            unit.guid = fmt::format("{}-{}", side == Side::Player ? "one" : "two", i + 1);
            unit.side = side;
            unit.data = static_cast<const protocol::CharacterData&>(heroes[i]);
            unit.cell = *cell;
            board_.Place(unit);
            server_.SendHub(connection_, HubCalls::kClientSpawnCharacterView,
                            protocol::Text(std::string(BattleRules::kHeroUnitType)),
                            protocol::Text(unit.guid), std::optional<protocol::CharacterData>(unit.data),
                            cell->row, cell->column,
                            side == Side::Player ? protocol::Direction::Right : protocol::Direction::Left,
                            // A watcher owns neither side, so the sides are named: the first player's
                            // rows go on the left of the screen.
                            protocol::Text(std::string(side == Side::Player ? kFirstSide : kSecondSide)));
        }
    }
    server_.SendHub(connection_, HubCalls::kClientSetGameTimer, BattleRules::kGameSeconds);
}

bool SpectatedBattle::PlayTurn() {
    if (over_)
        return false;
    // turn_ starts at 0, so even values belong to player one and odd ones to player two.
    const Side side = turn_ % 2 == 0 ? Side::Player : Side::Opponent;
    const Side enemies = EnemyOf(side);
    ++turn_;
    // Guids are kept instead of pointers and looked up again for each unit, so the list does not
    // depend on how the board stores units while others act.
    std::vector<std::string> team;
    for (const BoardUnit* unit : board_.Living(side))
        team.push_back(unit->guid);
    for (const std::string& guid : team) {
        const BoardUnit* unit = board_.Find(guid);
        if (!unit || !unit->alive())
            continue;
        if (const auto path = UnitTactics::Approach(board_, *unit, enemies); !path.empty()) {
            board_.MoveUnit(guid, path.back());
            server_.SendHub(connection_, HubCalls::kClientMove,
                            protocol::List<protocol::Vector2>(Vectors(path)), protocol::Text(guid));
        }
        // Reach is measured after the move, from the new cell; this relies on MoveUnit changing
        // the very unit the pointer refers to.
        const auto inReach = board_.InRange(unit->cell, unit->data.attackRange, enemies);
        if (!inReach.empty())
            Strike(*unit, *board_.Find(inReach.front()->guid));
        // Checked after each unit and not once per turn, so the rest of the team no longer acts
        // once the last enemy has fallen.
        if (board_.Living(enemies).empty()) {
            End(side, "the other side has no unit left");
            return false;
        }
    }
    // turn_ was already raised above, so the limit of 60 ends the battle after the 60th turn, 30
    // for each side. A win by elimination on that turn has returned before this.
    if (turn_ >= kMaxTurns) {
        const auto health = [&](Side of) {
            std::int32_t total = 0;
            for (const BoardUnit* unit : board_.Living(of))
                total += unit->data.hp;
            return total;
        };
        // Only a strictly higher total gives player two the win; at 40 against 40 player one wins.
        End(health(Side::Opponent) > health(Side::Player) ? Side::Opponent : Side::Player,
            "the turns ran out; more health left");
        return false;
    }
    return true;
}

void SpectatedBattle::Strike(const BoardUnit& attacker, BoardUnit& target) {
    // Capped at the health left: a blow worth 30 against 12 health deals 12 and leaves 0, so
    // damage_ counts health really lost.
    const std::int32_t dealt =
        std::min(UnitTactics::Damage(attacker.data.attackPower, target.data.defense), target.data.hp);
    target.data.hp -= dealt;
    damage_[attacker.side] += dealt;
    server_.SendHub(connection_, HubCalls::kClientOnDealDamage, protocol::List<std::int32_t>({dealt}),
                    protocol::List<std::int32_t>({target.data.hp}),
                    protocol::List<protocol::Vector2>({target.cell.ToVector()}),
                    protocol::Text(attacker.guid), protocol::Source::Normal);
    if (!target.alive())
        server_.SendHub(connection_, HubCalls::kClientOnUnitDeath, protocol::Text(target.guid));
}

void SpectatedBattle::End(Side winner, std::string_view why) {
    // From here on PlayTurn returns false at once, so the result is sent a single time.
    over_ = true;
    const std::string winnerId = PlayerOf(winner).id();
    engine::Log::Message("Game server: room {} watched by connection {} won by {}: {}", room_.roomGuid,
                         connection_, winnerId, why);
    const auto damageOf = [&](Side side) {
        const SandboxPlayer& player = PlayerOf(side);
        return BattleResults::DamageTotal(damage_[side], player.profile.playerName.value_or(""), player.id());
    };
    BattleResult result;
    result.gameMode = GameMode::Spectator;
    // A watcher has no side that could lose, so this is true whoever won; winnerId tells the
    // winner.
    result.won = true;
    result.playerDamage = damageOf(Side::Player);
    result.opponentDamage = damageOf(Side::Opponent);
    result.winnerId = winnerId;
    const std::string text = BattleResults::Text(result);
    server_.SendHub(connection_, HubCalls::kClientWinEndGame, protocol::Text(text), GameMode::Spectator);
    server_.sessions().Finish(sessionId_, FinishCause::Ended);
}

} // namespace sandbox::gameserver
