#pragma once

#include "engine/Clock.h"
#include "engine/Event.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace sandbox {

class DocumentWriter;
class SandboxBackend;

// The world boss's and the mines' admission rows of "StartGameDev", and the boss documents the battles
// wear down. Refusals take nothing.
//
// Boss: takes one "PK"; refused without a key (kNoBossKey) and while no boss of "BossStatus" is alive
//   (kNoBossAlive).
// Mine: the run's first level takes one "MN" unless the player owns an unexpired "UnlimitedMines"
//   package; the next levels of a run are free. Refused when the pick-axe is wanting (kNoPickAxe).
//
// A boss document is {"aliveTest": bool, "currentHealth": n, "health": n}; one that lacks a whole
// health above 0 is logged and passed over.
constexpr std::string_view kNoBossKey = "You don't have enough keys";
constexpr std::string_view kNoBossAlive = "The world boss is not up at the moment";
constexpr std::string_view kNoPickAxe = "You don't have enough pick axe";
constexpr std::string_view kBossKeyCurrency = "PK";
constexpr std::string_view kPickAxeCurrency = "MN";
constexpr std::string_view kMinePackage = "UnlimitedMines";
constexpr std::string_view kBossCollection = "BossStatus";

void RegisterBossMineRows(SandboxBackend& backend);

// The id of the first alive boss, in the documents' order; none when none is up.
std::optional<std::string> FirstAliveBoss(DocumentWriter& documents);
// Lowers the first alive boss's "currentHealth" by damage, not below 0; at 0 "aliveTest" turns false.
// One merge; false when no boss is alive or the write was refused.
bool LowerBoss(DocumentWriter& documents, std::int32_t damage);
// Stands every fallen boss up again at full health when a spawn moment (Tuesday 00:00 or Friday 12:00
// UTC) lies in (since, now]. Returns how many stood up.
std::int32_t RespawnBosses(DocumentWriter& documents, engine::UtcTime since, engine::UtcTime now);

// Stands fallen bosses up at each spawn moment as the engine clock passes it (one check a frame, a
// poller of the engine's), so the documents' listeners get the new snapshot. The documents must outlive
// the poller, which the returned token removes from engine.pollers. Main thread only.
engine::EventToken StartBossRespawn(engine::Engine& engine, DocumentWriter& documents);

} // namespace sandbox
