// The guilds at several sizes: the panel's reading of a "Guilds" snapshot of 10, 100 and 1,000
// documents (every document read for the boards, the player's own guild refreshed), the three boards
// redrawn from 10, 100 and 1,000 guilds (rows kept, texts rewritten and moved), the contribution order
// of 10, 100 and 1,000 entries, and the sandbox's "GetGuildMembers" for a guild of 5, 20 and 50 members
// (each member's profile read once).
#include "community/GuildController.h"
#include "community/GuildLeaderboardApplyView.h"
#include "community/GuildLeaderboardBossDamageView.h"
#include "community/GuildLeaderboardView.h"
#include "community/GuildViewText.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "platform/docdb/DocumentDatabase.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/GuildGroups.h"
#include "sandbox/backend/SandboxStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using engine::Json;

// Measures the guild code at four points, from stored documents to redrawn rows. Document makes
// the raw form of a guild, which the snapshot benchmark feeds to a panel set up as a member of one
// of them, while BoardGuilds makes the already read form, which goes straight to the board view.
// The contribution order works on JSON texts, and the member list runs against a seeded sandbox
// store. Inputs are prepared before the loops, and the panel and the view live on between
// iterations, so later passes meet the state left by earlier ones.
Json Document(int members) {
    Json list = Json::array();
    Json contributions = Json::array();
    for (int i = 0; i < members; ++i) {
        // Each entry is stored as JSON text and not as a nested object, so a document of 20
        // members carries 40 such texts besides its perks and quests.
        list.push_back(engine::DumpJson(Json{{"playerName", "P" + std::to_string(i)}, {"level", 9}}));
        contributions.push_back(
            engine::DumpJson(Json{{"playerId", "p" + std::to_string(i)}, {"contributions", i}}));
    }
    return {{"lastUpdate", "1/15/2026 12:00:00 PM"},
            {"bossDamage", 10},
            {"currentNumber", members},
            {"maxNumber", 20},
            {"level", 2},
            {"exp", 5},
            {"nextLevelExp", 100},
            {"trophies", 300},
            {"members", list},
            {"guildContributions", contributions},
            {"guildPerks", R"({"goldGain":1,"runGain":0,"expGain":2})"},
            {"quests", R"({"Missions":{"a":{"name":"Raid","progress":1,"taskType":1,"args":{"Win":5}}}})"}};
}

void BM_HandleGuildUpdates(benchmark::State& state) {
    engine::Engine engine;
    platform::docdb::QuerySnapshot snapshot{"Guilds", {}};
    for (long i = 0; i < state.range(0); ++i)
        snapshot.documents.push_back({"Guild" + std::to_string(i), Document(20)});
    engine::Object& root = engine::Object::Create("GuildPanel");
    auto& panel = root.AddComponent<game::GuildController>();
    panel.guildData = std::make_shared<game::GuildData>();
    panel.guildData->inGuild = true;
    // The name must match a document of the snapshot for the own guild's refresh to be part of the
    // measurement. The middle one is taken: with 10 documents, Guild5.
    panel.guildData->guildProperties.guildName = "Guild" + std::to_string(state.range(0) / 2);
    // The same 20 as in each document, so the member count the panel starts with agrees with the
    // snapshot.
    panel.guildData->guildMembers.resize(20);
    for (auto _ : state) {
        panel.HandleGuildUpdates(snapshot);
        benchmark::DoNotOptimize(panel.guildView.boards.guilds.size());
    }
}
BENCHMARK(BM_HandleGuildUpdates)->Arg(10)->Arg(100)->Arg(1000);

// Guilds of varied standing, none full (a full guild's row would be made and dropped at every redraw).
std::vector<game::GuildProperties> BoardGuilds(long count) {
    std::vector<game::GuildProperties> guilds;
    for (long i = 0; i < count; ++i) {
        game::GuildProperties guild;
        guild.guildName = "Guild" + std::to_string(i);
        guild.level = static_cast<std::int32_t>(i % 7);
        // The multipliers scatter the standings. Experience first wraps at i = 28, where 1036
        // becomes 36; boss damage first wraps at i = 379, where 3,001,301 becomes 1,301, so with
        // 10 or 100 guilds it simply rises with the index. The remainder is taken in long, before
        // the cast narrows it.
        guild.exp = static_cast<std::int32_t>((i * 37) % 1000);
        guild.bossDamage = static_cast<std::int32_t>((i * 7919) % 3'000'000);
        guild.currentNumber = 5;
        guild.maxNumber = 20;
        // The day runs from 1 to 28 and starts again, so it stays a valid date for every index.
        guild.lastUpdate = "1/" + std::to_string(1 + i % 28) + "/2026 10:00:00 AM";
        guilds.push_back(std::move(guild));
    }
    return guilds;
}

void BM_UpdateLeaderboardView(benchmark::State& state) {
    engine::Engine engine;
    auto& resources = engine.resources();
    // The view is given only the template names further down, so all three must be registered
    // before the first redraw makes rows from them.
    resources.RegisterTemplate(game::GuildLeaderboardView::kTemplate,
                               [](engine::Object& root) { game::GuildLeaderboardView::Build(root); });
    resources.RegisterTemplate(game::GuildLeaderboardApplyView::kTemplate,
                               [](engine::Object& root) { game::GuildLeaderboardApplyView::Build(root); });
    resources.RegisterTemplate(game::GuildLeaderboardBossDamageView::kTemplate, [](engine::Object& root) {
        game::GuildLeaderboardBossDamageView::Build(root);
    });
    engine::Object& root = engine::Object::Create("GuildBoards");
    game::GuildView view;
    // Each board has a parent of its own, so moving rows within one leaves the order of the others
    // alone.
    view.leaderBoardParent = engine::Handle<engine::Object>(&root.AddChild("Board"));
    view.leaderBoardApplyParent = engine::Handle<engine::Object>(&root.AddChild("Open"));
    view.leaderBoardBossDamageParent = engine::Handle<engine::Object>(&root.AddChild("BossDamage"));
    view.guildBarView = game::GuildLeaderboardView::kTemplate;
    view.guildApplyBarView = game::GuildLeaderboardApplyView::kTemplate;
    view.guildBossDamageBarView = game::GuildLeaderboardBossDamageView::kTemplate;
    const auto guilds = BoardGuilds(state.range(0));
    // The first pass has to make the rows; the later ones get the same guilds again.
    for (auto _ : state) {
        view.UpdateLeaderboardView(guilds, {});
        benchmark::DoNotOptimize(view.leaderboardViews.size());
    }
}
BENCHMARK(BM_UpdateLeaderboardView)->Arg(10)->Arg(100)->Arg(1000);

// The contributions repeat after 500 entries, as 31 and 500 share no factor, so only the size of
// 1,000 has ties, each value occurring twice. Every fifth entry has an empty update time, which
// the ordering must also cope with.
void BM_OrderContributions(benchmark::State& state) {
    engine::Engine engine;
    std::vector<std::string> texts;
    for (long i = 0; i < state.range(0); ++i)
        texts.push_back(engine::DumpJson(Json{{"playerId", "p" + std::to_string(i)},
                                              {"contributions", (i * 31) % 500},
                                              {"lastUpdate", i % 5 == 0 ? "" : "1/14/2026 6:30:00 PM"}}));
    // Taken once, so every iteration judges the entries against the same moment.
    const auto now = engine.clock().system().UtcNow();
    for (auto _ : state)
        benchmark::DoNotOptimize(game::guildview::OrderContributions(texts, now));
}
BENCHMARK(BM_OrderContributions)->Arg(10)->Arg(100)->Arg(1000);

void BM_GetGuildMembers(benchmark::State& state) {
    engine::Engine engine;
    sandbox::SandboxStore store("");
    Json ids = Json::array();
    {
        // One transaction spans the whole seeding, so the writes are not committed one by one. The
        // block ends it before the timed reads begin.
        sandbox::Database::Transaction transaction(store.database());
        for (long i = 0; i < state.range(0); ++i) {
            const auto account = store.CreateAccount({});
            store.SetDisplayName(account.playFabId, "Player" + std::to_string(i));
            store.SetStatistic(account.playFabId, "level", 9);
            ids.push_back(account.playFabId);
        }
        sandbox::GuildGroups groups(store, nullptr, "", {});
        // The guild is seeded after the loop because it needs the complete list of ids; its limit
        // of 50 equals the largest size run.
        groups.Seed({{"name", "Ironhold"}, {"members", ids}, {"maxNumber", 50}});
        transaction.Commit();
    }
    // MembersReply takes no argument, so the guild is found through the player given here. The
    // first seeded member exists at every size.
    sandbox::GuildGroups caller(store, nullptr, ids[0].get<std::string>(), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(caller.MembersReply());
}
BENCHMARK(BM_GetGuildMembers)->Arg(5)->Arg(20)->Arg(50);

} // namespace
