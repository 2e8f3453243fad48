/*
 * Checks how a component type keeps a single registered instance under three policies: the first
 * stays and later copies are destroyed, the first stays and later copies live on, or the newest
 * takes over. The Service template claims in Awake and releases in OnDestroy. The tests create
 * copies through scenes or directly, then look at Instance(), the claim result and whether the
 * object persists.
 */
#include "engine/SingleInstance.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::Behaviour;
using engine::Handle;
using engine::InstancePolicy;
using engine::Object;
using engine::SingleInstance;
using testing_support::TestWorld;

// Each pair of arguments makes a separate class with its own SingleInstance base, so the aliases
// below do not share an instance.
template <InstancePolicy Policy, bool Persistent>
class Service : public Behaviour, public SingleInstance<Service<Policy, Persistent>> {
public:
    bool claimed = false;
    void Awake() override { claimed = this->ClaimInstance(Policy, Persistent); }
    // Also runs for copies whose claim was refused, so releasing must not clear an instance held
    // by another copy.
    void OnDestroy() override { this->ReleaseInstance(); }
};

using KeepFirst = Service<InstancePolicy::KeepFirst, true>;
using KeepFirstIgnoreOthers = Service<InstancePolicy::KeepFirstIgnoreOthers, false>;
using KeepLast = Service<InstancePolicy::KeepLast, false>;

template <class T> T& Spawn(const char* name) {
    return Object::Create(name).AddComponent<T>();
}

TEST(SingleInstanceTest, KeepFirstDestroysLaterCopiesAndSurvivesSceneLoads) {
    TestWorld world;
    auto& engine = world.engine();
    engine.scenes().Register(
        "Login", [](engine::Scene& scene) { scene.CreateObject("Services").AddComponent<KeepFirst>(); });
    engine.scenes().LoadScene("Login");
    engine.RunFrames(1);
    KeepFirst* first = KeepFirst::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().scene().isPersistent());

    // The scene is entered again: its copy of the service goes, the first stays.
    engine.scenes().LoadScene("Login");
    engine.RunFrames(1);
    EXPECT_EQ(KeepFirst::Instance(), first);
    int copies = 0;
    // The kept service sits in the persistent scene, so a match among the active scene's roots
    // would be a surviving second copy.
    for (std::size_t i = 0; i < engine.scenes().activeScene().rootCount(); ++i)
        copies += engine.scenes().activeScene().root(i).GetComponent<KeepFirst>() ? 1 : 0;
    EXPECT_EQ(copies, 0);

    engine::Destroy(first->gameObject());
    engine.RunFrames(1);
    EXPECT_EQ(KeepFirst::Instance(), nullptr);
}

TEST(SingleInstanceTest, KeepFirstIgnoreOthersLeavesLaterCopiesAlive) {
    TestWorld world;
    auto& first = Spawn<KeepFirstIgnoreOthers>("First");
    auto& second = Spawn<KeepFirstIgnoreOthers>("Second");
    Handle<KeepFirstIgnoreOthers> secondHandle(&second);
    world.engine().RunFrames(1);
    EXPECT_EQ(KeepFirstIgnoreOthers::Instance(), &first);
    EXPECT_TRUE(first.claimed);
    EXPECT_FALSE(second.claimed);
    EXPECT_TRUE(secondHandle);
    EXPECT_FALSE(first.gameObject().scene().isPersistent());
}

TEST(SingleInstanceTest, KeepLastTakesTheNewestAndForgetsItWhenItGoes) {
    TestWorld world;
    auto& first = Spawn<KeepLast>("First");
    auto& second = Spawn<KeepLast>("Second");
    // Read without running a frame: Awake, and with it the claim, has happened by the time Spawn
    // returns.
    EXPECT_EQ(KeepLast::Instance(), &second);
    engine::Destroy(second.gameObject());
    world.engine().RunFrames(1);
    // The older copy does not come back: the instance is empty until another is created.
    EXPECT_EQ(KeepLast::Instance(), nullptr);
    (void)first;
}

TEST(SingleInstanceTest, EveryEngineStartsWithoutInstances) {
    {
        TestWorld world;
        Spawn<KeepFirst>("Services");
        ASSERT_NE(KeepFirst::Instance(), nullptr);
    }
    // The inner block has destroyed the first engine by now; even a persistent service must not be
    // reported under the new one.
    TestWorld next;
    EXPECT_EQ(KeepFirst::Instance(), nullptr);
    auto& fresh = Spawn<KeepFirst>("Services");
    EXPECT_EQ(KeepFirst::Instance(), &fresh);
}

} // namespace
