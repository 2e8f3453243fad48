// Cost of writing and reading the battle link's heaviest record, lists of heroes that carry items and
// effects (what the set-up and the result calls send), at three sizes, beside a plain copy of the same
// bytes to show what the codec adds to moving them.
#include "protocol/CharacterData.h"
#include "protocol/WireCodec.h"

#include <benchmark/benchmark.h>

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
BENCHMARK(BM_EncodeHeroes)->Arg(1)->Arg(10)->Arg(100);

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
BENCHMARK(BM_DecodeHeroes)->Arg(1)->Arg(10)->Arg(100);

// The floor: copying the encoded bytes of the same list.
void BM_CopyHeroBytes(benchmark::State& state) {
    const protocol::Bytes bytes = protocol::Encode(MakeHeroes(static_cast<int>(state.range(0)))).value();
    protocol::Bytes copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyHeroBytes)->Arg(1)->Arg(10)->Arg(100);

} // namespace
