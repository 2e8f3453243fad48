#pragma once

// What the town suites share: the game's screens with the login scene's services, a signed-in guest of a
// chosen level, the town loaded, and its buildings read through their widgets and the text front end.
#include "app/frontend/ScreenReader.h"
#include "backend/Profile.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/RewardUIEffectManager.h"
#include "support/TestWorld.h"
#include "world/TownBuildingController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace world_test {

struct TownWorld {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string playFabId;

    TownWorld() {
        world.Open("Login");
        playFabId = world.SignInAsGuest();
    }

    // The player's profile at that level, as the login sets it: no level-up is seen.
    static void SetLevel(std::int32_t level) {
        if (auto* effects = game::RewardUIEffectManager::Instance())
            effects->SetcurrentLevel(0);
        protocol::ProfileData profile = game::Profile::GetProfileData();
        profile.playerName = "Aldric";
        profile.playerId = "player-1";
        profile.level = level;
        game::Profile::Setup(profile, false);
    }

    // Loads the town and runs the frame in which its services start.
    void OpenTown() {
        engine.scenes().LoadScene("Town");
        engine.RunFrames(2);
    }

    game::TownBuildingController* Controller() const {
        engine::Scene* town = engine.scenes().GetSceneByName("Town");
        engine::Object* root = town ? town->FindRoot("TownBuildingController") : nullptr;
        return root ? root->GetComponent<game::TownBuildingController>() : nullptr;
    }
    engine::Object& Building(const std::string& name) const {
        game::TownBuildingController* controller = Controller();
        engine::Object* building = controller ? controller->Building(name) : nullptr;
        if (!building)
            throw std::runtime_error("no building " + name);
        return *building;
    }
    engine::Button& ButtonOf(const std::string& name) const {
        return *Building(name).Find("Button")->GetComponent<engine::Button>();
    }

    // The front end's lines that hold text, trimmed.
    std::vector<std::string> ScreenLines() {
        std::vector<std::string> lines;
        std::istringstream text(frontend::ReadScreen(engine).text);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line.substr(
                line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' ')));
        return lines;
    }
    // The front end's line of the item labelled label, without its number ("(blocked) Map (off)").
    std::string ItemLine(const std::string& label) {
        for (const std::string& line : ScreenLines()) {
            const auto close = line.find("] ");
            if (line.rfind('[', 0) != 0 || close == std::string::npos)
                continue;
            std::string rest = line.substr(close + 2);
            std::string bare = rest;
            for (const char* mark : {"(blocked) "})
                if (bare.rfind(mark, 0) == 0)
                    bare = bare.substr(std::string(mark).size());
            if (bare.rfind(label, 0) == 0)
                return rest;
        }
        return "";
    }
};

} // namespace world_test
