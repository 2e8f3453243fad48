// Cost of writing and reading the battle link's heaviest record, lists of heroes that carry items and
// effects (what the set-up and the result calls send), at three sizes, beside a copy of as many bytes
// out of memory: the copy reads from a buffer several times the last-level cache, so it measures what
// the memory delivers rather than a copy between cached lines.
#include "protocol/CharacterData.h"
#include "protocol/WireCodec.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using protocol::CharacterData;
using Heroes = protocol::List<std::optional<CharacterData>>;

protocol::PassiveEffectData Effect(int i) {
    protocol::PassiveEffectData effect;
    effect.name = "Effect" + std::to_string(i % 7);
    effect.subEffectDuration = 2;
    effect.duration = 3;
    effect.power = 10 + i;
    effect.percentage = 25;
    effect.range = protocol::Range{{1.0f, -1.0f}, {0.0f, 2.0f}};
    return effect;
}

protocol::InventoryItem Item(int i) {
    protocol::InventoryItem item;
    item.itemId = "Weapon" + std::to_string(i);
    item.uniqueId = "4F2C9A0B7E61D3" + std::to_string(i);
    item.itemClass = protocol::HeroClass::Paladin;
    item.passiveEffect = std::make_shared<protocol::PassiveEffectData>(Effect(i));
    item.prestige = i % 4;
    item.attack = 40 + i;
    item.defence = 12;
    item.health = 200;
    item.skillIcon = "SkillIcon";
    item.itemCategory = protocol::InventoryItemCategory::Weapons;
    item.itemRarity = protocol::InventoryItemRarity::Epic;
    item.type = "";
    item.itemName = "Sword of the North";
    item.desc = "SwordDescription";
    item.count = 1;
    item.iconName = "SwordIcon";
    return item;
}

// A hero as a battle set-up sends it: a skill, three effects and five items.
CharacterData Hero(int i) {
    CharacterData hero;
    hero.name = "Paladin";
    hero.hp = 900 + i;
    hero.ownerPlayfabId = "9C1F44A2B07D";
    hero.energy = i % 100;
    hero.activeSkillData = std::make_shared<protocol::SkillData>(
        protocol::SkillData{"Smite", "SmiteDescription", 120, 2, "SmiteIcon"});
    hero.passiveEffects.emplace();
    for (int k = 0; k < 3; ++k)
        hero.passiveEffects->push_back(Effect(i + k));
    hero.inventoryItems.emplace();
    for (int k = 0; k < 5; ++k)
        hero.inventoryItems->push_back(Item(i + k));
    return hero;
}

Heroes MakeHeroes(int count) {
    Heroes heroes{std::vector<std::optional<CharacterData>>{}};
    for (int i = 0; i < count; ++i)
        heroes->push_back(Hero(i));
    return heroes;
}

void BM_EncodeHeroes(benchmark::State& state) {
    const Heroes heroes = MakeHeroes(static_cast<int>(state.range(0)));
    protocol::NetworkWriter writer;
    for (auto _ : state) {
        writer.Clear();
        protocol::Write(writer, heroes);
        benchmark::DoNotOptimize(writer.bytes().data());
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * writer.bytes().size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeHeroes)->Arg(1)->Arg(100)->Arg(10000);

void BM_DecodeHeroes(benchmark::State& state) {
    const protocol::Bytes bytes = protocol::Encode(MakeHeroes(static_cast<int>(state.range(0)))).value();
    for (auto _ : state) {
        auto heroes = protocol::Decode<Heroes>(bytes);
        if (!heroes.ok())
            state.SkipWithError(heroes.error().c_str());
        benchmark::DoNotOptimize(heroes);
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeHeroes)->Arg(1)->Arg(100)->Arg(10000);

// Bytes no cache holds: four times the last-level cache, and at least 256 MiB.
std::size_t UncachedBytes() {
    const long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
    return std::max<std::size_t>(256u << 20, cache > 0 ? 4 * static_cast<std::size_t>(cache) : 0);
}

// The reference: as many bytes as the encoded list, copied from the next part of a buffer larger than
// the last-level cache each time, so every copy reads from memory.
void BM_CopyHeroBytesFromMemory(benchmark::State& state) {
    const std::size_t size = protocol::Encode(MakeHeroes(static_cast<int>(state.range(0)))).value().size();
    static protocol::Bytes source(UncachedBytes(), 0x5A);
    protocol::Bytes copy(size);
    std::size_t at = 0;
    for (auto _ : state) {
        if (at + size > source.size())
            at = 0;
        std::memcpy(copy.data(), source.data() + at, size);
        at += size;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * size));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyHeroBytesFromMemory)->Arg(1)->Arg(100)->Arg(10000);

} // namespace
