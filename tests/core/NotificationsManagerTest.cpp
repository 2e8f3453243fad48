/*
 * Follows a push token and a message from the local push service through NotificationsManager into
 * the engine log and on to the support log. Setup comes before the scene is loaded, so that the
 * token's line is already being listened to when it is written.
 */
#include "core/NotificationsManager.h"
#include "core/LogsReporter.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using game::NotificationsManager;

TEST(NotificationsManagerTest, LogsTheTokensArrivalWithoutItsValueAndEachMessagesSender) {
    testing_support::TestWorld world;
    game::LogsReporter::Setup();
    world.engine().scenes().Register("Login",
                                     [](engine::Scene& scene) { NotificationsManager::Build(scene); });
    world.engine().scenes().LoadScene("Login");
    // Runs just past the delay after which the token is handed over.
    world.engine().RunFor(sandbox::LocalPush::kTokenDelay + 0.1);

    // Logged as errors because LogsReporter does not keep plain logs or warnings.
    const auto tokens = world.log().Of(engine::LogType::Error, NotificationsManager::kTokenReceived);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].message, "Received Reg Token:");
    EXPECT_FALSE(world.log().Contains(world.push().token()));
    // Both lines are kept for the support report (each check right after its line: stack traces are long).
    EXPECT_EQ(game::LogsReporter::log().find("Received Reg Token:"), 0u);

    world.push().Deliver({.from = "sender-42", .title = "Sale", .body = "Half price"});
    world.engine().RunFrames(1);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "Received a new Message from:sender-42").size(), 1u);
    // Newest messages come first, so this one now stands at position 0, ahead of the token's line.
    EXPECT_EQ(game::LogsReporter::log().find("Received a new Message from:sender-42"), 0u);

    // Once its scene is gone, nothing calls it.
    world.engine().scenes().Register("Empty", [](engine::Scene&) {});
    world.engine().scenes().LoadScene("Empty");
    // Frames run before the delivery so that the old scene's objects are gone by then.
    world.engine().RunFrames(2);
    world.log().Clear();
    world.push().Deliver({.from = "sender-43"});
    world.engine().RunFrames(1);
    EXPECT_FALSE(world.log().Contains("sender-43"));
}

} // namespace
