/*
 * Decides what a boss battle or a mine run costs and when a boss battle is refused, and keeps the
 * health in the shared boss documents. The admission rows look at the player's balances and
 * inventory, and the boss row also asks the documents whether a boss stands. LowerBoss wears down
 * the boss that this check finds, since both go through FirstAlive, and a respawn restores the
 * fallen ones. No boss health is held in memory between calls: it is read from the documents anew,
 * and the respawn poller remembers just the last spawn moment.
 */
#include "sandbox/backend/BossMineFunctions.h"

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "protocol/ResetTimes.h"
#include "sandbox/backend/BattleAdmission.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/docdb/DocumentWriter.h"

#include <algorithm>
#include <utility>

namespace sandbox {

namespace {

using engine::Json;

// As ReadBoss returns it, full is above 0 and current lies from 0 to full, so callers subtract
// from it or restore it without testing again.
struct BossHealth {
    bool alive = false;
    std::int64_t current = 0;
    std::int64_t full = 0;
};

// The boss's health, or none for a document the game cannot count on (logged).
std::optional<BossHealth> ReadBoss(const std::string& id, const Json& fields) {
    const auto health = fields.find("health");
    if (health == fields.end() || !health->is_number_integer() || health->get<std::int64_t>() <= 0) {
        engine::Log::Error("Sandbox world boss: the document {} has no health above 0; passed over", id);
        return std::nullopt;
    }
    BossHealth boss;
    boss.full = health->get<std::int64_t>();
    const auto current = fields.find("currentHealth");
    // A missing or non-integer current health counts as full. One out of range is pulled in: with
    // a full health of 100, 120 becomes 100 and -5 becomes 0.
    boss.current = current != fields.end() && current->is_number_integer()
                       ? std::clamp<std::int64_t>(current->get<std::int64_t>(), 0, boss.full)
                       : boss.full;
    const auto alive = fields.find("aliveTest");
    // Without a boolean true the boss counts as fallen, so a document that lacks the flag stands
    // up at the next respawn.
    boss.alive = alive != fields.end() && alive->is_boolean() && alive->get<bool>();
    return boss;
}

// The first boss standing, with its health, read once.
std::optional<std::pair<std::string, BossHealth>> FirstAlive(DocumentWriter& documents) {
    const std::string collection(kBossCollection);
    for (const std::string& id : documents.Ids(collection)) {
        const auto fields = documents.Read(collection, id);
        if (!fields)
            continue;
        if (const auto boss = ReadBoss(id, *fields); boss && boss->alive)
            return std::pair{id, *boss};
    }
    return std::nullopt;
}

bool MinePackageOwned(FunctionContext& context) {
    // The item id needs only to contain the package name. The expiry must lie after now, so a
    // package that expires at this very moment no longer counts.
    for (const auto& item : context.inventory().Items())
        if (item.ItemId.find(kMinePackage) != std::string::npos && item.Expiration &&
            *item.Expiration > context.now)
            return true;
    return false;
}

// An empty text means no objection. The key is checked first, so a player without one is told that
// even while no boss is up, and the documents are not searched.
std::string BossRefusal(const protocol::GameServerRequest&, FunctionContext& context) {
    const auto balances = context.inventory().Balances();
    const auto keys = balances.find(std::string(kBossKeyCurrency));
    if (keys == balances.end() || keys->second <= 0)
        return std::string(kNoBossKey);
    if (!context.documents || !FirstAliveBoss(*context.documents))
        return std::string(kNoBossAlive);
    return {};
}

} // namespace

std::optional<std::string> FirstAliveBoss(DocumentWriter& documents) {
    if (auto first = FirstAlive(documents))
        return std::move(first->first);
    return std::nullopt;
}

bool LowerBoss(DocumentWriter& documents, std::int32_t damage) {
    const auto first = FirstAlive(documents);
    if (!first)
        return false;
    const auto& [id, boss] = *first;
    // Negative damage counts as 0, so a hit cannot heal. With 30 left, damage 50 gives -20, which
    // is raised to 0; damage 10 leaves 20.
    const std::int64_t left = std::max<std::int64_t>(0, boss.current - std::max(damage, 0));
    Json change{{"currentHealth", left}};
    // Joins the health in one merge, so the boss is not written as still alive at 0 in a step
    // between.
    if (left == 0)
        change["aliveTest"] = false;
    return documents.Merge(std::string(kBossCollection), id, change);
}

std::int32_t RespawnBosses(DocumentWriter& documents, engine::UtcTime since, engine::UtcTime now) {
    const engine::UtcTime spawn = protocol::LastBossSpawn(now);
    // The window excludes since and includes now, so two adjoining windows cannot both act on one
    // spawn. Just the latest spawn is looked at: a window that spans several stands the bosses up
    // once.
    if (!(spawn > since && spawn <= now))
        return 0;
    const std::string collection(kBossCollection);
    std::int32_t stood = 0;
    for (const std::string& id : documents.Ids(collection)) {
        const auto fields = documents.Read(collection, id);
        const auto boss = fields ? ReadBoss(id, *fields) : std::nullopt;
        if (!boss || boss->alive)
            continue;
        if (documents.Merge(collection, id, Json{{"currentHealth", boss->full}, {"aliveTest", true}}))
            ++stood;
    }
    if (stood > 0)
        engine::Log::Message("Sandbox world boss: {} boss(es) stand again", stood);
    return stood;
}

engine::EventToken StartBossRespawn(engine::Engine& engine, DocumentWriter& documents) {
    return engine.pollers.Add(
        [&documents, lastSpawn = protocol::LastBossSpawn(SandboxBackend::Now())]() mutable {
            const engine::UtcTime now = SandboxBackend::Now();
            const engine::UtcTime spawn = protocol::LastBossSpawn(now);
            if (spawn == lastSpawn)
                return;
            // A clock set back only moves the reference.
            if (spawn > lastSpawn)
                RespawnBosses(documents, lastSpawn, now);
            // Moved on even when no boss stood up or a merge was refused, so a spawn moment is
            // tried once and not again each frame.
            lastSpawn = spawn;
        });
}

void RegisterBossMineRows(SandboxBackend& backend) {
    AdmissionRow boss;
    boss.refuses = &BossRefusal;
    boss.cost = [](const protocol::GameServerRequest&) {
        return BattleCharges{{std::string(kBossKeyCurrency), 1}};
    };
    boss.refusal = std::string(kNoBossKey);
    backend.admission().Register(protocol::GameMode::Boss, std::move(boss));

    AdmissionRow mine;
    // The client starts every run at level 1; the levels after it are the same run going deeper.
    mine.costFor = [](const protocol::GameServerRequest& request, FunctionContext& context) {
        // A level above 1 settles the matter before the inventory is searched.
        if (request.level > 1 || MinePackageOwned(context))
            return BattleCharges{};
        return BattleCharges{{std::string(kPickAxeCurrency), 1}};
    };
    mine.refusal = std::string(kNoPickAxe);
    backend.admission().Register(protocol::GameMode::Mine, std::move(mine));
}

} // namespace sandbox
