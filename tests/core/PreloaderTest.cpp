/*
 * Checks the privacy consent asked for on the "Login" scene: one integer preference decides
 * whether the panel shows, and accepting writes that preference and closes the panel. Each test
 * builds its own world, opens the scene and runs a frame before it looks the preloader up.
 */
#include "core/Preloader.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using game::Preloader;
using testing_support::TestWorld;

// Takes the first match in root order. Null when no root of the active scene holds one.
Preloader* FindPreloader(engine::Engine& engine) {
    auto& scene = engine.scenes().activeScene();
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (auto* preloader = scene.root(i).GetComponentInChildren<Preloader>(true))
            return preloader;
    return nullptr;
}

TEST(PreloaderTest, ConsentShowsUnlessAcceptedOnce) {
    const std::optional<int> stored[] = {std::nullopt, 0, 1, 2, -1};
    for (auto value : stored) {
        SCOPED_TRACE(value ? std::to_string(*value) : "absent");
        TestWorld world{{.gameScreens = true}};
        if (value)
            world.engine().prefs().SetInt(Preloader::kPrivacyKey, *value);
        // Opened after the preference is stored, so the preloader finds the value whenever it
        // reads it during its start.
        world.Open("Login");
        world.engine().RunFrames(1);
        Preloader* preloader = FindPreloader(world.engine());
        ASSERT_NE(preloader, nullptr);
        // An empty optional compares unequal to 1, so absent, 0, 2 and -1 expect the panel and 1
        // alone expects it hidden.
        EXPECT_EQ(preloader->privacyPanel->activeSelf(), value != 1);
    }
}

TEST(PreloaderTest, AcceptingStoresTheConsentAndHidesThePanel) {
    TestWorld world{{.gameScreens = true}};
    world.Open("Login");
    world.engine().RunFrames(1);
    Preloader* preloader = FindPreloader(world.engine());
    preloader->ShowPrivacyPolicy();
    ASSERT_EQ(world.engine().application().openedUrls().size(), 1u);
    EXPECT_EQ(world.engine().application().openedUrls()[0], preloader->termsOfServiceUrl);
    EXPECT_FALSE(preloader->termsOfServiceUrl.empty());
    preloader->FinishPrivacy();
    EXPECT_EQ(world.engine().prefs().GetInt(Preloader::kPrivacyKey), 1);
    EXPECT_FALSE(preloader->privacyPanel->activeSelf());
}

} // namespace
