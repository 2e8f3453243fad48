/*
 * Opens the login scene, signs a guest in and then records every backend call that the engine's
 * journal reports, so that a suite can act on the client and afterwards ask what was sent.
 * Recording starts only after the sign-in, which keeps the login's own calls out of the list. A
 * test may clear the list at any point to count from there.
 */
#pragma once

// What the shops suites share: the login scene's services with a signed-in guest, the backend calls as
// the journal records them, and the shared pop-up's text.
#include "backend/PlayfabManager.h"
#include "core/PopupHandler.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace shops_test {

struct BackendCall {
    std::string name; // the operation, or the script's or function's name
    engine::Json argument;
};

struct ShopsWorld : ::testing::Test {
    explicit ShopsWorld(testing_support::TestWorldOptions options = {.gameScreens = true})
        : world(std::move(options)) {}

    testing_support::TestWorld world;
    // This reference is bound from world, so world has to stay declared above it: members are
    // initialised in declaration order.
    engine::Engine& engine = world.engine();
    std::string playFabId;
    std::vector<BackendCall> calls;

    void SetUp() override {
        world.Open("Login");
        ASSERT_NE(game::PlayfabManager::Instance(), nullptr);
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
        engine.journal().SetSink([this](const std::string& line) {
            const engine::Json entry = engine::Json::parse(line);
            if (entry.value("kind", "") == "backend.call")
                calls.push_back({entry.value("name", ""), entry.value("argument", engine::Json())});
        });
    }
    // The sink captures this fixture, so it is taken out before the fixture is destroyed.
    void TearDown() override { engine.journal().SetSink({}); }

    engine::Scene& LoginScene() { return *engine.scenes().GetSceneByName("Login"); }
    // Arguments come back in call order as JSON text, so one comparison checks the number of
    // calls, their order and their content.
    std::vector<std::string> CallsNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const BackendCall& call : calls)
            if (call.name == name)
                found.push_back(engine::DumpJson(call.argument));
        return found;
    }
    // A missing pop-up and a hidden one both give an empty text, which the tests read as "no
    // message was shown".
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
};

} // namespace shops_test
