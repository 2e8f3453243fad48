/*
 * Runs scene loads and unloads through a test engine frame by frame and checks what is loaded,
 * what is destroyed and which events are raised. The fixture registers five small scenes, and each
 * builder creates one root carrying a Marker that writes its destruction to a shared trace. Tests
 * place requests on the scene manager, advance frames so that the requests take effect, then
 * compare scene counts, operation state and the recorded lists. A list is cleared midway where a
 * test cares about later events alone.
 */
#include "engine/Engine.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using engine::AsyncOperation;
using engine::Behaviour;
using engine::Handle;
using engine::LoadSceneMode;
using engine::Object;
using engine::Scene;
using testing_support::TestWorld;
using Trace = std::vector<std::string>;

class Marker : public Behaviour {
public:
    Trace* trace = nullptr;
    std::string label;
    std::string seenInAwake;
    // Copies the label as it stands when Awake runs. If Awake ran inside AddComponent, the builder
    // would not yet have assigned label and this would stay empty.
    void Awake() override { seenInAwake = label; }
    void OnDestroy() override {
        if (trace)
            trace->push_back(label + ".OnDestroy");
    }
};

// Loads a scene from its own Update, as a button of that scene would.
class Loader : public Behaviour {
public:
    std::string target;
    void Update() override {
        // The exchange empties target before the load is requested, so one assignment gives one
        // request rather than a new one in each later Update.
        if (!target.empty())
            engine::Engine::Current().scenes().LoadScene(std::exchange(target, {}));
    }
};

struct SceneTest : ::testing::Test {
    // Declared before world and so destroyed after it: a marker whose OnDestroy runs while the
    // world is torn down still has a live vector to write to.
    Trace trace;
    TestWorld world;
    engine::Engine& engine = world.engine();
    engine::SceneManager& scenes = engine.scenes();
    std::vector<std::pair<std::string, std::string>> activeChanges;
    std::vector<std::string> loaded;
    std::vector<std::string> unloaded;

    SceneTest() {
        for (const char* name : {"Login", "Town", "Map", "RewardPanel", "HeroPanel"}) {
            // name is captured by value. It points to a string literal, which outlives the loop,
            // so the builder can run in a later frame or several times.
            scenes.Register(name, [this, name](Scene& scene) {
                auto& marker = scene.CreateObject(std::string(name) + "Root").AddComponent<Marker>();
                marker.label = name; // set after AddComponent, as a scene file's values are
                marker.trace = &trace;
            });
        }
        scenes.activeSceneChanged.Add(
            [this](const std::string& from, const std::string& to) { activeChanges.emplace_back(from, to); });
        scenes.sceneLoaded.Add([this](Scene& scene, LoadSceneMode) { loaded.push_back(scene.name()); });
        scenes.sceneUnloaded.Add([this](const std::string& name) { unloaded.push_back(name); });
    }

    Marker* MarkerOf(const std::string& sceneName) {
        Scene* scene = scenes.GetSceneByName(sceneName);
        // Relies on the marker being on the first root, which holds for the scenes registered
        // above. A scene that is not loaded gives null, so callers can assert on it.
        return scene ? scene->root(0).GetComponent<Marker>() : nullptr;
    }
};

TEST_F(SceneTest, LoadTakesEffectInTheNextFrameAndReplacesTheScene) {
    auto operation = scenes.LoadScene("Login");
    EXPECT_FALSE(operation->isDone());
    EXPECT_EQ(scenes.activeScene().name(), "");
    engine.RunFrames(1);
    EXPECT_TRUE(operation->isDone());
    EXPECT_FALSE(operation->failed());
    EXPECT_EQ(scenes.activeScene().name(), "Login");
    ASSERT_NE(MarkerOf("Login"), nullptr);
    EXPECT_EQ(MarkerOf("Login")->seenInAwake, "Login"); // Awake after the builder set its values

    scenes.LoadScene("Town");
    engine.RunFrames(1);
    EXPECT_EQ(scenes.sceneCount(), 1u);
    EXPECT_EQ(scenes.activeScene().name(), "Town");
    EXPECT_EQ(trace, (Trace{"Login.OnDestroy"}));
    EXPECT_EQ(activeChanges,
              (std::vector<std::pair<std::string, std::string>>{{"", "Login"}, {"Login", "Town"}}));
    // The nameless scene the engine starts with is reported as unloaded too, hence the empty first
    // entry.
    EXPECT_EQ(unloaded, (std::vector<std::string>{"", "Login"}));
}

TEST_F(SceneTest, PersistentObjectsSurviveWholeSceneLoads) {
    scenes.LoadScene("Login");
    engine.RunFrames(1);
    Object& service = Object::Create("Service");
    Object& child = service.AddChild("Child");
    engine::DontDestroyOnLoad(service);
    Object& local = Object::Create("Local");
    // Handles turn false when their object is destroyed, so they can be tested after a load, when
    // a plain reference to Local would dangle.
    Handle<Object> serviceHandle(&service), childHandle(&child), localHandle(&local);
    EXPECT_TRUE(service.scene().isPersistent());

    engine::DontDestroyOnLoad(child); // only roots can be kept
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "root").size(), 1u);

    scenes.LoadScene("Town");
    engine.RunFrames(1);
    EXPECT_TRUE(serviceHandle);
    EXPECT_TRUE(childHandle);
    EXPECT_FALSE(localHandle);
    scenes.LoadScene("Login");
    engine.RunFrames(1);
    EXPECT_TRUE(serviceHandle);
}

TEST_F(SceneTest, AButtonMayLoadTheSceneItLivesIn) {
    scenes.Register("Menu", [](Scene& scene) { scene.CreateObject("Button").AddComponent<Loader>(); });
    scenes.LoadScene("Menu");
    engine.RunFrames(1);
    // Usable just until the reload below destroys this Loader. The new copy from the builder has
    // an empty target and asks for nothing, so the reload happens once.
    Loader* loader = scenes.activeScene().root(0).GetComponent<Loader>();
    loader->target = "Menu";
    engine.RunFrames(3); // Update asks, the next frame's scene step replaces it
    EXPECT_EQ(scenes.activeScene().name(), "Menu");
    EXPECT_EQ(world.log().Faults().size(), 0u);
}

TEST_F(SceneTest, AdditiveLoadsReportProgressOverlapAndCompleteOnceEach) {
    scenes.LoadScene("Town");
    engine.RunFrames(1);
    activeChanges.clear();
    loaded.clear();
    scenes.SetAsyncFrames(4);

    auto reward = scenes.LoadSceneAsync("RewardPanel", LoadSceneMode::Additive);
    int rewardCompletions = 0;
    reward->OnCompleted([&](AsyncOperation&) { ++rewardCompletions; });
    std::vector<float> progress;
    engine.RunFrames(1);
    progress.push_back(reward->progress());
    auto hero = scenes.LoadSceneAsync("HeroPanel", LoadSceneMode::Additive); // overlaps the first
    int heroCompletions = 0;
    hero->OnCompleted([&](AsyncOperation&) { ++heroCompletions; });
    // Reward finishes on the third of these frames. If hero waited for it, its own four frames
    // would end on the seventh and isDone below would be false, so six frames prove the overlap.
    for (int frame = 0; frame < 6; ++frame) {
        engine.RunFrames(1);
        progress.push_back(reward->progress());
    }
    // Four async frames give steps of a quarter, which floats hold exactly, so plain equality
    // works. The later samples show that progress stays at 1.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(hero->isDone());
    EXPECT_EQ(rewardCompletions, 1);
    EXPECT_EQ(heroCompletions, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"RewardPanel", "HeroPanel"}));
    EXPECT_EQ(scenes.sceneCount(), 3u);
    EXPECT_EQ(scenes.activeScene().name(), "Town");
    EXPECT_TRUE(activeChanges.empty()); // panels do not change the active scene

    int late = 0;
    reward->OnCompleted([&](AsyncOperation&) { ++late; }); // a listener added after the end runs at once
    EXPECT_EQ(late, 1);
}

TEST_F(SceneTest, UnloadRemovesThePanelOverSeveralFrames) {
    scenes.LoadScene("Town");
    scenes.LoadSceneAdditive("RewardPanel");
    scenes.LoadSceneAdditive("RewardPanel"); // two copies of one panel may be open
    engine.RunFrames(1);
    EXPECT_EQ(scenes.sceneCount(), 3u);
    // Both copies share a name, so the id is what tells later which of them is gone.
    const auto firstId = scenes.sceneAt(1).id();
    trace.clear();

    auto operation = scenes.UnloadSceneAsync("RewardPanel");
    int completions = 0;
    operation->OnCompleted([&](AsyncOperation&) { ++completions; });
    engine.RunFrames(2);
    EXPECT_FALSE(operation->isDone());
    EXPECT_GT(operation->progress(), 0.0f);
    EXPECT_EQ(scenes.sceneCount(), 3u);
    engine.RunFrames(3);
    EXPECT_TRUE(operation->isDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(trace, (Trace{"RewardPanel.OnDestroy"}));
    ASSERT_EQ(scenes.sceneCount(), 2u);
    EXPECT_NE(scenes.sceneAt(1).id(), firstId); // the first copy went
    EXPECT_EQ(unloaded.back(), "RewardPanel");
    EXPECT_EQ(scenes.activeScene().name(), "Town");
}

TEST_F(SceneTest, SingleLoadAlsoClosesOpenPanels) {
    scenes.LoadScene("Town");
    scenes.LoadSceneAdditive("HeroPanel");
    engine.RunFrames(1);
    // This unload spans several frames, so the whole-scene load requested next removes the panel
    // first. The pending operation must then end as done and successful instead of waiting for a
    // scene that is gone.
    auto pendingUnload = scenes.UnloadSceneAsync("HeroPanel");
    scenes.LoadScene("Map");
    engine.RunFrames(5);
    EXPECT_EQ(scenes.sceneCount(), 1u);
    EXPECT_EQ(scenes.activeScene().name(), "Map");
    EXPECT_TRUE(pendingUnload->isDone()); // its scene was already gone
    EXPECT_FALSE(pendingUnload->failed());
}

TEST_F(SceneTest, RefusedOperationsFailAtOnceWithAnError) {
    struct Case {
        const char* what;
        std::shared_ptr<AsyncOperation> (*request)(engine::SceneManager&);
        const char* logged;
    };
    scenes.LoadScene("Town");
    engine.RunFrames(1);
    const Case cases[] = {
        {"unknown scene", [](engine::SceneManager& s) { return s.LoadSceneAsync("Nowhere"); },
         "not registered"},
        {"panel not open", [](engine::SceneManager& s) { return s.UnloadScene("HeroPanel"); }, "not loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto operation = c.request(scenes);
        // No frame has run since the request, so the refusal is visible on the returned operation
        // straight away.
        EXPECT_TRUE(operation->isDone());
        EXPECT_TRUE(operation->failed());
        EXPECT_TRUE(world.log().Contains(c.logged));
    }
    // The last scene cannot go; that is found when the unload would take effect.
    auto last = scenes.UnloadScene("Town");
    engine.RunFrames(1);
    EXPECT_TRUE(last->failed());
    EXPECT_EQ(scenes.activeScene().name(), "Town");
    EXPECT_TRUE(world.log().Contains("last loaded scene"));
}

TEST_F(SceneTest, UnloadingTheActiveSceneHandsActivityToAnother) {
    scenes.LoadScene("Town");
    scenes.LoadSceneAdditive("Map");
    engine.RunFrames(1);
    activeChanges.clear();
    scenes.UnloadScene("Town");
    engine.RunFrames(1);
    EXPECT_EQ(scenes.activeScene().name(), "Map");
    // One entry means that activity passes straight from Town to Map, with no nameless scene in
    // between.
    EXPECT_EQ(activeChanges, (std::vector<std::pair<std::string, std::string>>{{"Town", "Map"}}));
}

engine::Routine LoadAndRecord(std::vector<std::string>* seen) {
    co_await engine::Engine::Current().scenes().LoadSceneAsync("Map");
    seen->push_back(engine::Engine::Current().scenes().activeScene().name());
}

TEST_F(SceneTest, RoutineCanAwaitALoad) {
    std::vector<std::string> seen;
    Object& host = Object::Create("Host");
    // The load replaces the current scene. Without this the host would be destroyed with it, and
    // its routine would not get to record the name.
    engine::DontDestroyOnLoad(host);
    struct Host : Behaviour {};
    host.AddComponent<Host>().StartRoutine(LoadAndRecord(&seen));
    engine.RunFrames(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"Map"}));
}

} // namespace
