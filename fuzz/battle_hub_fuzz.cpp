// Plays arbitrary battle-hub calls into the battle scene of a test world, as a game server could send
// them: each input is a sequence of calls, each a selector byte (which of the hub's calls), a 16-bit
// little-endian length and that many payload bytes, which the hub decodes and, when they read, applies
// to the battle controller, the unit-view registry and the battle interface exactly as on a live link.
// Every input starts on a fresh battle: a 5 by 9 board with two heroes (the player's at row 1, column 1,
// "hero-1"; a foe's at row 1, column 5, "hero-2") and an obstacle ("rock", row 3, column 3), so amounts,
// cells and guids have something to land on. The clock runs a frame after each call and a few seconds
// at the end, so the queued sequences play out too. Any crash, sanitizer report or assertion is a find.
#include "backend/LoginManager.h"
#include "battle/BattleScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "net/NetworkHub.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "support/TestWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = protocol::NetworkHubTargetCalls;

constexpr const char* kLocalPlayer = "P-LOCAL";
constexpr std::size_t kMaxCalls = 64;
constexpr double kPlayOutSeconds = 2.0;

protocol::Bytes Payload(const engine::Result<protocol::Bytes>& encoded) {
    if (!encoded.ok())
        std::abort(); // the fixed opening must encode
    return encoded.value();
}

protocol::CharacterData Hero(const std::string& name, const std::string& owner) {
    protocol::CharacterData hero;
    hero.name = name;
    hero.hp = hero.maxHP = 1000;
    hero.attackPower = 50;
    hero.energy = 40;
    hero.maxEnergy = 100;
    hero.ownerPlayfabId = owner;
    return hero;
}

// The world lives for the whole run: building it is the costly part, and each input gets a fresh
// battle scene in it.
testing_support::TestWorld& World() {
    static testing_support::TestWorld* world = [] {
        auto* made = new testing_support::TestWorld({.gameScreens = true});
        made->Open("Login"); // the login service, which knows the local player, stays for the run
        if (game::LoginManager* login = game::LoginManager::Instance())
            login->accountInfo.PlayFabId = kLocalPlayer;
        return made;
    }();
    return *world;
}

game::NetworkHub* OpenBattle(testing_support::TestWorld& world) {
    world.Open(std::string(game::kStageBattleScene));
    engine::Scene* scene = world.engine().scenes().GetSceneByName(game::kStageBattleScene);
    engine::Object* root = scene ? scene->FindRoot(game::NetworkHub::kObjectName) : nullptr;
    game::NetworkHub* hub = root ? root->GetComponent<game::NetworkHub>() : nullptr;
    if (!hub)
        std::abort();
    protocol::ProfileData me;
    me.playerId = kLocalPlayer;
    me.playerName = "Knight";
    const std::vector<protocol::Bytes> opening{
        Payload(Calls::kClientSetupGame.Encode({{0, 0}, {1, 1}, {9, 5}, {0, 0}}, protocol::GameMode::Stage, 3,
                                               std::vector<protocol::ProfileData>{me, {}})),
        Payload(Calls::kClientSpawnCharacterView.Encode(std::string("Units"), std::string("hero-1"),
                                                        Hero("Paladin", kLocalPlayer), 1, 1,
                                                        protocol::Direction::Right, std::string("Knight"))),
        Payload(Calls::kClientSpawnCharacterView.Encode(std::string("Units"), std::string("hero-2"),
                                                        Hero("Witch", "P-FOE"), 1, 5,
                                                        protocol::Direction::Left, std::string("Rival"))),
        Payload(Calls::kClientSpawnUnitView.Encode(std::string("Obstacles"), std::string("rock"),
                                                   protocol::UnitData{}, 3, 3)),
    };
    const std::uint16_t hashes[] = {Calls::kClientSetupGame.hash, Calls::kClientSpawnCharacterView.hash,
                                    Calls::kClientSpawnCharacterView.hash, Calls::kClientSpawnUnitView.hash};
    for (std::size_t i = 0; i < opening.size(); ++i)
        if (hub->ApplyCall(hashes[i], {opening[i].data(), opening[i].size()}))
            std::abort();
    world.engine().RunFrames(1);
    return hub;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::TestWorld& world = World();
    game::NetworkHub* hub = OpenBattle(world);
    const engine::Handle<game::NetworkHub> alive(hub);
    std::size_t at = 0;
    for (std::size_t calls = 0; calls < kMaxCalls && at + 3 <= size; ++calls) {
        const protocol::NamedHash& call = Calls::kAll[data[at] % Calls::kAll.size()];
        const std::size_t length = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        at += 3;
        // A call may end the battle and leave the scene: what follows has no hub to go to.
        if (game::NetworkHub* current = alive.Get())
            current->ApplyCall(call.hash, {data + at, length});
        at += length;
        world.engine().RunFrames(1);
    }
    world.engine().RunFor(kPlayOutSeconds);
    world.log().Clear();
    return 0;
}
