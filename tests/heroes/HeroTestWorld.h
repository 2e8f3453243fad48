#pragma once

// What the hero suites share: a world with the game's screens, a signed-in guest, and direct seeding of
// the player's heroes, equipment and items in the sandbox.
#include "backend/PlayfabManager.h"
#include "core/PopupHandler.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/CharactersInventory.h"
#include "heroes/ItemDB.h"
#include "heroes/PlayerInventory.h"
#include "missions/MissionTracker.h"
#include "missions/MissionsUpdateHandler.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace heroes_test {

using game::CharactersDataManager;
using game::CharactersInventory;
using game::PlayfabManager;
using testing_support::TestWorld;

// A hero of the player with its level text ("" for none stored); answers its character id.
inline std::string AddHero(sandbox::SandboxStore& store, const std::string& playFabId,
                           const std::string& name, const std::string& level = "1") {
    const auto hero = store.AddCharacter(playFabId, name, "Hero");
    if (!level.empty())
        store.SetCharacterData(hero.CharacterId, sandbox::DataKind::ReadOnly, "Level", level,
                               sandbox::SandboxBackend::Now());
    return hero.CharacterId;
}

// Puts instanceId into the hero's equipment slot key.
inline void Wear(sandbox::SandboxStore& store, const std::string& characterId, const std::string& key,
                 const std::string& instanceId) {
    store.SetCharacterData(characterId, sandbox::DataKind::User, key, instanceId,
                           sandbox::SandboxBackend::Now());
}

// Lists the heroes again and loads them all; false when the load did not end.
inline bool LoadRoster(engine::Engine& engine) {
    bool done = false;
    CharactersDataManager::UpdatePlayerCharacters("", [&] { done = true; });
    return engine.RunUntil([&] { return done; }, 5.0);
}

struct HeroWorld {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string playFabId;

    HeroWorld() {
        world.Open("Login");
        playFabId = world.SignInAsGuest();
        game::MissionsUpdateHandler::missionsEvents(game::TaskType::Profile)
            .Add([this](const game::TriggerTable& table) {
                for (const auto& entry : table)
                    profileReports.push_back(entry);
            });
    }

    sandbox::SandboxStore& store() { return world.sandbox().store(); }
    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(store(), world.sandbox().economy(), playFabId,
                                             sandbox::SandboxBackend::Now());
    }
    std::string AddHero(const std::string& name, const std::string& level = "1") {
        return heroes_test::AddHero(store(), playFabId, name, level);
    }
    void Wear(const std::string& characterId, const std::string& key, const std::string& instanceId) {
        heroes_test::Wear(store(), characterId, key, instanceId);
    }
    bool LoadRoster() { return heroes_test::LoadRoster(engine); }
    // Gives the player one of each test item (the catalogue's weapons, dressed as four kinds of gear) and
    // builds the item model from the sandbox's inventory. Answers the instance ids by item id.
    std::map<std::string, std::string> GiveGear() {
        struct Gear {
            const char* id;
            const char* category;
            int attack, defence, health;
        };
        const Gear gear[] = {{"Sword_Common", "Weapons", 40, 0, 0},
                             {"Axe_Rare", "Rings", 5, 7, 30},
                             {"Bow_Legendary", "Necklaces", 0, 0, 50},
                             {"Staff_Epic", "Runes", 0, 10, 0}};
        std::vector<std::optional<game::ItemDB>> catalogue;
        std::map<std::string, std::string> instances;
        for (const Gear& entry : gear) {
            game::ItemDB record;
            record.itemID = entry.id;
            record.category = entry.category;
            record.attack = entry.attack;
            record.defence = entry.defence;
            record.health = entry.health;
            catalogue.emplace_back(record);
            auto granted = Inventory().GrantItem("Weapons", entry.id);
            EXPECT_TRUE(granted.ok());
            if (granted.ok())
                instances[entry.id] = granted.value().ItemInstanceId;
        }
        game::PlayerInventory::UpdateItemsDB(catalogue, {}, {});
        game::PlayerInventory::UpdatePlayerPlayfabItems(Inventory().Items());
        game::PlayerInventory::UpdatePlayerInventory();
        return instances;
    }
    // The item model of the title data's "WeaponsDataLive", as the login builds it.
    void LoadTitleItems() {
        const auto data = store().GetTitleData({"WeaponsDataLive"});
        ASSERT_EQ(data.size(), 1u);
        const engine::Json database = engine::Json::parse(data.front().second);
        std::vector<std::optional<game::ItemDB>> catalogue;
        for (const engine::Json& entry : database["WeaponsData"]) {
            auto record = engine::ReadRecord<game::ItemDB>(entry);
            ASSERT_TRUE(record) << record.error();
            catalogue.push_back(std::move(record).value());
        }
        game::PlayerInventory::UpdateItemsDB(catalogue, {}, {});
    }
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->view.popup->activeSelf() ? popup->view.errorMessage->text : std::string();
    }
    bool Loading() { return PlayfabManager::Instance()->IsLoading(); }
    // The values reported under name, oldest first.
    std::vector<std::string> Reported(const std::string& name) const {
        std::vector<std::string> values;
        for (const auto& [reportedName, value] : profileReports)
            if (reportedName == name)
                values.push_back(value);
        return values;
    }
    // Every report of the Profile task type, as the local mission listeners hear them.
    std::vector<std::pair<std::string, std::string>> profileReports;
};

} // namespace heroes_test
