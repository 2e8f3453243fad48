// Cost of writing and reading a record the size of the game's larger ones, alone and in the wrapped
// arrays the backend sends, to see how it grows with the number of items.
#include "engine/JsonHelper.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench_records {

// Builds made-up records and times the writing and reading of their JSON, from a single record up
// to a reply of over a megabyte. RECORD_JSON names the fields that are converted for Position and
// Character. MakeCharacter derives a record from its id alone, so the input is the same in every
// run, and the larger inputs are made of many such records. The reading benchmarks prepare their
// text before the loop and mark the run as failed if a parse does not succeed.
enum class Faction : int { Neutral, Crown, Guild };

struct Position {
    float x = 0.0f;
    float y = 0.0f;
};
RECORD_JSON(Position, x, y)

struct Character {
    int id = 0;
    std::string name;
    std::string title;
    Faction faction = Faction::Neutral;
    int level = 1;
    int experience = 0;
    int health = 100;
    int maxHealth = 100;
    int mana = 50;
    float speed = 1.0f;
    float critChance = 0.05f;
    double gold = 0.0;
    bool alive = true;
    bool questGiver = false;
    long long createdAt = 0;
    std::string portrait;
    Position position;
    std::vector<int> skills;
    std::vector<std::string> tags;
    std::vector<Position> path;
};
// This list is kept by hand beside the struct: a field added to Character takes no part in the
// JSON until it is named here too.
RECORD_JSON(Character, id, name, title, faction, level, experience, health, maxHealth, mana, speed,
            critChance, gold, alive, questGiver, createdAt, portrait, position, skills, tags, path)

Character MakeCharacter(int id) {
    Character character;
    character.id = id;
    character.name = "Character " + std::to_string(id);
    character.title = "the Wanderer";
    character.faction = Faction::Guild;
    character.level = 12 + id % 7;
    // The product fits an int up to an id of 511,305, far above the ids used here.
    character.experience = 4200 * id;
    character.speed = 1.25f;
    // Unlike 1.25, 0.1 has no exact binary form, so the writer also meets a float whose text must
    // be rounded.
    character.critChance = 0.1f;
    character.gold = 1234.5;
    character.createdAt = 1700000000000LL + id;
    character.portrait = "portraits/character.png";
    character.position = {12.5f, -3.75f};
    character.skills = {1, 4, 9, 16};
    character.tags = {"merchant", "night"};
    character.path = {{0.0f, 0.0f}, {1.5f, 2.0f}, {3.0f, 4.25f}};
    return character;
}

std::vector<Character> MakeCharacters(int count) {
    std::vector<Character> characters;
    for (int i = 0; i < count; ++i)
        characters.push_back(MakeCharacter(i));
    return characters;
}

void BM_WriteRecord(benchmark::State& state) {
    const Character character = MakeCharacter(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::WriteRecord(character));
}
BENCHMARK(BM_WriteRecord);

void BM_ReadRecord(benchmark::State& state) {
    const std::string text = engine::WriteRecord(MakeCharacter(7));
    for (auto _ : state) {
        auto character = engine::ReadRecord<Character>(text);
        if (!character.ok())
            state.SkipWithError(character.error().c_str());
        benchmark::DoNotOptimize(character);
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecord);

void BM_HelperToJson(benchmark::State& state) {
    const auto characters = MakeCharacters(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::JsonHelper::ToJson(characters));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The multiplier of 10 gives the sizes 10, 100 and 1,000.
BENCHMARK(BM_HelperToJson)->RangeMultiplier(10)->Range(10, 1000);

void BM_HelperFromJson(benchmark::State& state) {
    const std::string text = engine::JsonHelper::ToJson(MakeCharacters(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto characters = engine::JsonHelper::FromJson<Character>(text);
        if (!characters.ok())
            state.SkipWithError(characters.error().c_str());
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * text.size()));
}
BENCHMARK(BM_HelperFromJson)->RangeMultiplier(10)->Range(10, 1000);

// A title-data reply the size the start-up reads (about 1.2 MB): keys whose values are JSON texts of
// {"Items": [...]} tables, item records with statistics, lists and nested objects, like the weapons,
// stages and character tables.
std::string TitleDataReply() {
    constexpr std::size_t kSize = 1200 * 1000;
    engine::Json data = engine::Json::object();
    std::size_t size = 0;
    // Whole tables are added until the sum passes the limit, so the result overshoots it by less
    // than one table.
    for (int table = 0; size < kSize; ++table) {
        engine::Json items = engine::Json::array();
        for (int i = 0; i < 200; ++i) {
            // The record is written and parsed back to get a Json object that can take the extra
            // fields below. The ids go on from table to table: table 2 starts at 400.
            engine::Json record = engine::Json::parse(engine::WriteRecord(MakeCharacter(table * 200 + i)));
            record["rarity"] = "Rarity_Epic";
            record["powers"] = {3, 6, 9, 12, 15, 18, 21};
            record["gridDetails"] = {{"startPoint", {{"x", -2.5}, {"y", 1.25}}}, {"rows", 6}, {"columns", 8}};
            items.push_back(std::move(record));
        }
        std::string text = engine::DumpJson(engine::Json{{"Items", std::move(items)}});
        // This counts the table texts before they are put into the reply, where each of their
        // quotes gains a backslash, so the finished reply is longer than the sum.
        size += text.size();
        data["Table" + std::to_string(table)] = std::move(text);
    }
    return engine::DumpJson(engine::Json{{"Data", std::move(data)}});
}

// The reply parsed, and then each table's text parsed as the start-up reads it.
void BM_ParseTitleData(benchmark::State& state) {
    const std::string reply = TitleDataReply();
    // The argument 0 times the outer parse alone, which leaves every table as a string, and 1 adds
    // the parse of each of those strings; the difference is the cost of the inner layer.
    const bool tables = state.range(0) != 0;
    for (auto _ : state) {
        auto json = engine::ParseJson(reply);
        if (!json.ok()) {
            state.SkipWithError(json.error().c_str());
            // Leaving the loop at once matters here, as the code below reads the value of the
            // parse, which a failed one does not have.
            break;
        }
        if (tables)
            for (const auto& [key, text] : json.value()["Data"].items())
                benchmark::DoNotOptimize(engine::ParseJson(text.get<std::string>()));
        benchmark::DoNotOptimize(json);
    }
    state.SetLabel(tables ? "reply and tables" : "reply");
    // Both variants count the reply's bytes once, so the one with tables shows a lower rate for
    // its second parse.
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ParseTitleData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace bench_records
