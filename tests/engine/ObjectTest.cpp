/*
 * Checks the life of objects and their components: the order of hooks, activation through the
 * hierarchy, destruction, lookups, and the engine's change count. Recorder components write each
 * hook they receive into one shared trace; a test acts, runs frames and takes the trace, so each
 * comparison covers only what happened since the last one. Awake and OnEnable come at once when a
 * component is added to an active object, while Start and Update need a frame. Destroyed objects
 * go at the end of a frame, so tests use handles where a plain reference would dangle.
 */
#include "engine/Object.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Handle;
using engine::Object;
using testing_support::TestWorld;
using Trace = std::vector<std::string>;

// Writes "<object>.<hook>" for every hook the engine calls.
class Recorder : public Behaviour {
public:
    // The trace is not owned and must outlive the component.
    explicit Recorder(Trace* trace) : trace_(trace) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override {
        Add("Update");
        // Called after the hook is recorded, so whatever the callback causes appears behind
        // "Update" in the trace. It lets a test act in the middle of a frame.
        if (onUpdate)
            onUpdate();
    }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

    std::function<void()> onUpdate;

private:
    // The name is read when the hook runs, so the object must still be reachable in OnDestroy.
    void Add(const char* hook) { trace_->push_back(gameObject().name() + "." + hook); }
    Trace* trace_;
};

class Plain : public Behaviour {};

struct ObjectTest : ::testing::Test {
    // Declared before world and so destroyed after it: a hook that runs while the world is torn
    // down still has a trace to write to.
    Trace trace;
    TestWorld world;
    engine::Engine& engine = world.engine();

    // Under an active parent, or none, the trace already holds Awake and OnEnable when this
    // returns; tests that don't want them call Take() next.
    Recorder& Make(const std::string& name, Object* parent = nullptr) {
        return Object::Create(name, parent).AddComponent<Recorder>(&trace);
    }
    // Returns the trace and leaves it empty, so the next call holds only later hooks.
    Trace Take() { return std::exchange(trace, {}); }
};

// Start runs once, in the first frame and before that frame's Update; later frames bring Update
// alone.
TEST_F(ObjectTest, HooksRunInTheEngineOrder) {
    Make("A");
    EXPECT_EQ(Take(), (Trace{"A.Awake", "A.OnEnable"}));
    engine.RunFrames(1);
    EXPECT_EQ(Take(), (Trace{"A.Start", "A.Update"}));
    engine.RunFrames(2);
    EXPECT_EQ(Take(), (Trace{"A.Update", "A.Update"}));
}

TEST_F(ObjectTest, ObjectCreatedDuringAFrameStartsAndUpdatesFromTheNextFrame) {
    Recorder& a = Make("A");
    engine.RunFrames(1);
    Take();
    a.onUpdate = [&] {
        Make("B");
        // Must come last in the callback: it destroys the lambda that is running, and its captures
        // with it.
        a.onUpdate = nullptr;
    };
    engine.RunFrames(1);
    EXPECT_EQ(Take(), (Trace{"A.Update", "B.Awake", "B.OnEnable"}));
    engine.RunFrames(1);
    // B.Start comes before A.Update although A is older: pending starts run ahead of the frame's
    // updates.
    EXPECT_EQ(Take(), (Trace{"B.Start", "A.Update", "B.Update"}));
}

TEST_F(ObjectTest, DestroyedObjectStaysUntilTheEndOfTheFrameAndThenReportsSo) {
    Recorder& a = Make("A");
    Recorder& b = Make("B");
    Make("Child", &b.gameObject());
    engine.RunFrames(1);
    Take();
    // Handles turn false once their target is gone, so they can be asked after the frame, when the
    // references b and Child's recorder no longer may be used.
    Handle<Object> bHandle(&b.gameObject());
    Handle<Recorder> childHandle(b.gameObject().child(0).GetComponent<Recorder>());
    a.onUpdate = [&] {
        engine::Destroy(b.gameObject());
        // Still there for the rest of the frame, marked.
        EXPECT_TRUE(bHandle);
        EXPECT_TRUE(bHandle->IsDestroying());
        EXPECT_TRUE(bHandle->child(0).IsDestroying());
        a.onUpdate = nullptr;
    };
    engine.RunFrames(1);
    // A dying object is not updated any more; its subtree is disabled, then destroyed.
    EXPECT_EQ(Take(),
              (Trace{"A.Update", "B.OnDisable", "Child.OnDisable", "B.OnDestroy", "Child.OnDestroy"}));
    EXPECT_FALSE(bHandle);
    EXPECT_FALSE(childHandle);
    // Only A is left as a root; Child was never one, as it hung under B.
    EXPECT_EQ(engine.scenes().activeScene().rootCount(), 1u);
    engine.RunFrames(1);
    EXPECT_EQ(Take(), (Trace{"A.Update"}));
}

TEST_F(ObjectTest, DelayedDestroyWaitsForGameTime) {
    Recorder& a = Make("A");
    Handle<Object> handle(&a.gameObject());
    engine.clock().SetTimeScale(0.5);
    engine::Destroy(a.gameObject(), 1.0);
    // A delayed destroy doesn't mark the object yet, unlike one without delay.
    EXPECT_FALSE(a.gameObject().IsDestroying());
    engine.RunFor(1.9);
    EXPECT_TRUE(handle);
    engine.RunFor(0.2);
    EXPECT_FALSE(handle);
}

TEST_F(ObjectTest, ObjectCreatedInactiveWakesOnItsFirstActivationOnly) {
    Object& object = Object::Create("A");
    // Switched off before the component is added; on an active object AddComponent would call
    // Awake at once.
    object.SetActive(false);
    object.AddComponent<Recorder>(&trace);
    engine.RunFrames(1);
    EXPECT_TRUE(Take().empty());
    object.SetActive(true);
    EXPECT_EQ(Take(), (Trace{"A.Awake", "A.OnEnable"}));
    engine.RunFrames(1);
    EXPECT_EQ(Take(), (Trace{"A.Start", "A.Update"}));
    object.SetActive(false);
    object.SetActive(true);
    engine.RunFrames(1);
    // Awake and Start belong to the first activation; switching off and on again repeats only
    // OnDisable and OnEnable.
    EXPECT_EQ(Take(), (Trace{"A.OnDisable", "A.OnEnable", "A.Update"}));
}

TEST_F(ObjectTest, NeverActivatedObjectIsDestroyedWithoutHooks) {
    Object& object = Object::Create("A");
    object.SetActive(false);
    object.AddComponent<Recorder>(&trace);
    engine::Destroy(object);
    engine.RunFrames(1);
    // No Awake ever ran, so there is nothing to undo: OnDisable and OnDestroy are left out as
    // well.
    EXPECT_TRUE(Take().empty());
}

// Awake depends on the object being active, whereas OnEnable and Start also need the behaviour to
// be enabled. Two frames pass with only Awake in the trace.
TEST_F(ObjectTest, DisabledBehaviourWakesButStartsOnlyOnceEnabled) {
    Object& object = Object::Create("A");
    object.SetActive(false);
    Recorder& recorder = object.AddComponent<Recorder>(&trace);
    recorder.SetEnabled(false);
    object.SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(Take(), (Trace{"A.Awake"}));
    recorder.SetEnabled(true);
    EXPECT_EQ(Take(), (Trace{"A.OnEnable"}));
    engine.RunFrames(1);
    EXPECT_EQ(Take(), (Trace{"A.Start", "A.Update"}));
    recorder.SetEnabled(false);
    engine.RunFrames(1);
    EXPECT_EQ(Take(), (Trace{"A.OnDisable"}));
}

TEST_F(ObjectTest, ActivationFollowsTheHierarchy) {
    Recorder& parent = Make("P");
    Recorder& child = Make("C", &parent.gameObject());
    Recorder& hidden = Make("H", &parent.gameObject());
    // Switched off on its own account, so it must stay silent while its parent goes off and on.
    hidden.gameObject().SetActive(false);
    Take();
    parent.gameObject().SetActive(false);
    EXPECT_EQ(Take(), (Trace{"P.OnDisable", "C.OnDisable"}));
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    // The child keeps its own setting while the parent is off, which is how it comes back with the
    // parent while H does not.
    EXPECT_TRUE(child.gameObject().activeSelf());
    parent.gameObject().SetActive(true);
    EXPECT_EQ(Take(), (Trace{"P.OnEnable", "C.OnEnable"}));
    EXPECT_FALSE(hidden.gameObject().activeInHierarchy());
    // Moving an object under an inactive parent deactivates it.
    Recorder& mover = Make("M");
    Take();
    hidden.gameObject().SetActive(true);
    Take();
    // H ends inactive under an active parent, so the move below meets a parent that is off by its
    // own setting.
    hidden.gameObject().SetActive(false);
    Take();
    EXPECT_TRUE(mover.gameObject().SetParent(&hidden.gameObject()));
    // The hook comes with the move itself; no frame is run.
    EXPECT_EQ(Take(), (Trace{"M.OnDisable"}));
    EXPECT_EQ(&mover.gameObject().scene(), &parent.gameObject().scene());
}

TEST_F(ObjectTest, HierarchyLookupsAndCycleRefusal) {
    Object& root = Object::Create("Root");
    Object& panel = root.AddChild("Panel");
    Object& button = panel.AddChild("OkButton");
    Object& other = root.AddChild("Panel"); // the first match wins
    // A path names one child per step, separated by slashes and starting below the object asked.
    // An empty path or a step without a match gives null.
    EXPECT_EQ(root.Find("Panel/OkButton"), &button);
    EXPECT_EQ(root.Find("Panel"), &panel);
    EXPECT_EQ(root.Find("Missing"), nullptr);
    EXPECT_EQ(root.Find("Panel/Missing"), nullptr);
    EXPECT_EQ(root.Find(""), nullptr);
    EXPECT_EQ(&button.root(), &root);

    auto& plain = button.AddComponent<Plain>();
    EXPECT_EQ(root.GetComponentInChildren<Plain>(), &plain);
    panel.SetActive(false);
    // An inactive object hides its whole subtree from the search, here the button under the panel,
    // unless the caller passes true.
    EXPECT_EQ(root.GetComponentInChildren<Plain>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Plain>(true), &plain);
    EXPECT_EQ(root.GetComponentsInChildren<Plain>(true).size(), 1u);

    // Root above its own grandchild would make a cycle, and walks up or down the tree would not
    // end. The move is refused with one logged error.
    EXPECT_FALSE(root.SetParent(&button));
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "descendant").size(), 1u);
    EXPECT_TRUE(button.SetParent(&other));
    EXPECT_EQ(other.Find("OkButton"), &button);
    EXPECT_EQ(panel.childCount(), 0u);
    // With a null parent the object becomes a root of the scene and is found there by name.
    EXPECT_TRUE(button.SetParent(nullptr));
    EXPECT_EQ(engine.scenes().activeScene().FindRoot("OkButton"), &button);
}

TEST_F(ObjectTest, DestroyedComponentLeavesItsObject) {
    Recorder& recorder = Make("A");
    Plain& plain = recorder.gameObject().AddComponent<Plain>();
    Take();
    engine::Destroy(recorder);
    engine.RunFrames(1);
    EXPECT_EQ(Take(), (Trace{"A.OnDisable", "A.OnDestroy"}));
    // Reached through plain, because recorder was destroyed in the frame and its reference must
    // not be used.
    Object& object = plain.gameObject();
    EXPECT_EQ(object.componentCount(), 1u);
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(object.GetComponent<Plain>(), &plain);
}

// A small tree of component classes, with an interface beside it.
class Unit : public Behaviour {};
class Archer : public Unit {};
// Has no tie to Behaviour, so a lookup by this class works only by finding out that a component
// also derives from it.
class Tappable {
public:
    virtual ~Tappable() = default;
};
class TappableArcher : public Archer, public Tappable {};

// A lookup gives the first match in the order the components were added: asking for Unit gives the
// Archer and not the later TappableArcher, and asking for Behaviour gives the Plain.
TEST_F(ObjectTest, ComponentsAreFoundByTheirClassAndEveryClassTheyDeriveFrom) {
    Object& first = Object::Create("First");
    Plain& plain = first.AddComponent<Plain>();
    Archer& archer = first.AddComponent<Archer>();
    TappableArcher& tappable = first.AddComponent<TappableArcher>();
    Object& second = Object::Create("Second");
    Unit& unit = second.AddComponent<Unit>();
    // Asked twice: the second answer comes from what the first one learnt.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(first.GetComponent<Archer>(), &archer);
        EXPECT_EQ(first.GetComponent<Unit>(), &archer);
        EXPECT_EQ(first.GetComponent<TappableArcher>(), &tappable);
        // The second base can lie at another address than the object itself, so the expected
        // pointer is converted to Tappable before the comparison.
        EXPECT_EQ(first.GetComponent<Tappable>(), static_cast<Tappable*>(&tappable));
        EXPECT_EQ(first.GetComponent<Behaviour>(), &plain);
        EXPECT_EQ(first.GetComponents<Unit>(), (std::vector<Unit*>{&archer, &tappable}));
        EXPECT_EQ(second.GetComponent<Unit>(), &unit);
        EXPECT_EQ(second.GetComponent<Archer>(), nullptr);
        EXPECT_EQ(second.GetComponent<Plain>(), nullptr);
    }
    // There is one type object per class, compared by address, and a component reports its most
    // derived class.
    EXPECT_EQ(&tappable.type(), &engine::ComponentType::Of<TappableArcher>());
    EXPECT_NE(&archer.type(), &tappable.type());

    // Starts with a foreign entry, so a call that appended instead of replacing would show.
    std::vector<Behaviour*> found{&unit};
    first.GetComponents(found); // emptied first
    EXPECT_EQ(found, (std::vector<Behaviour*>{&plain, &archer, &tappable}));
    second.GetComponents(found);
    EXPECT_EQ(found, (std::vector<Behaviour*>{&unit}));
}

// What a screen shows can change only where the change count steps, or in a widget's plain fields.
TEST_F(ObjectTest, EveryChangeToObjectsComponentsAndScenesStepsTheChangeCount) {
    Object& root = Object::Create("Root");
    Object& child = root.AddChild("Child");
    Plain& plain = child.AddComponent<Plain>();
    engine.scenes().Register("Other", [](engine::Scene& scene) { scene.CreateObject("Thing"); });
    struct Step {
        const char* label;
        std::function<void()> apply;
    };
    // The steps run in this order on the same objects, each from the state the one before left.
    // After the step that destroys plain or root, that reference is not used again.
    const Step steps[] = {
        {"an object made", [&] { root.AddChild("Second"); }},
        {"an object switched off", [&] { child.SetActive(false); }},
        {"an object switched on", [&] { child.SetActive(true); }},
        {"an object renamed", [&] { child.SetName("Renamed"); }},
        {"an object moved", [&] { child.SetParent(nullptr); }},
        {"a component added", [&] { child.AddComponent<Unit>(); }},
        {"a component disabled", [&] { plain.SetEnabled(false); }},
        {"a component destroyed",
         [&] {
             engine::Destroy(plain);
             // Destroy only marks the component; the frame carries out the removal.
             engine.RunFrames(1);
         }},
        {"an object marked for destruction", [&] { engine::Destroy(root); }},
        {"a scene loaded",
         [&] {
             engine.scenes().LoadScene("Other");
             engine.RunFrames(1);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        // The checks ask for more, not for exactly one more, as a step may move the count several
        // times.
        const auto before = engine.changeCount();
        step.apply();
        EXPECT_GT(engine.changeCount(), before);
    }
    // Reading changes nothing.
    engine.RunFrames(1);
    // Taken after one extra frame, so work still open from the last step is not mistaken for a
    // change made by reading.
    const auto settled = engine.changeCount();
    Object* thing = engine.scenes().activeScene().FindRoot("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(thing->Find("Nothing"), nullptr);
    // Idle frames must not move the count either, or it could not tell a quiet screen from a
    // changed one.
    engine.RunFrames(2);
    EXPECT_EQ(engine.changeCount(), settled);
}

class Throwing : public Behaviour {
public:
    void Start() override { throw std::runtime_error("start failed"); }
    void Update() override { throw std::runtime_error("update failed"); }
};

// A Start that throws is not tried again, yet Update is still called each frame: two frames log
// one start failure and two update failures. Good was made after Bad, so its full trace shows that
// the frame was not cut short.
TEST_F(ObjectTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    Object::Create("Bad").AddComponent<Throwing>();
    Make("Good");
    Take();
    engine.RunFrames(2);
    EXPECT_EQ(Take(), (Trace{"Good.Start", "Good.Update", "Good.Update"}));
    EXPECT_EQ(world.log().Of(engine::LogType::Exception, "start failed").size(), 1u);
    EXPECT_EQ(world.log().Of(engine::LogType::Exception, "update failed").size(), 2u);
}

TEST_F(ObjectTest, OnlyBehavioursWithAnUpdateAreVisitedEachFrame) {
    for (int i = 0; i < 10; ++i)
        Object::Create("Plain").AddComponent<Plain>();
    Make("A");
    // Ten Plain components override no Update and one Recorder does, so 1 is counted, even before
    // a frame has run.
    EXPECT_EQ(engine.lifecycle().updateCount(), 1u);
}

TEST_F(ObjectTest, ConstructionScopeWakesAfterTheBuildInOrder) {
    struct Configured : Behaviour {
        int value = 0;
        // Tells the cases apart: -1 means Awake has not run, and 0 that it ran before value was
        // set.
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    Configured* first = nullptr;
    Configured* second = nullptr;
    Object* inactive = nullptr;
    {
        // While the scope lives, Awake is held back, so fields set after AddComponent are in place
        // when it runs. The end of the block releases it, and first then sees 7.
        engine::ConstructionScope scope(engine.lifecycle());
        first = &Object::Create("First").AddComponent<Configured>();
        first->value = 7;
        inactive = &Object::Create("Inactive");
        second = &inactive->AddComponent<Configured>();
        second->value = 9;
        // Switched off after the component was added but before the scope ends; the state at the
        // end of the scope decides whether it wakes.
        inactive->SetActive(false);
        EXPECT_FALSE(first->awoken());
    }
    EXPECT_EQ(first->seenInAwake, 7);
    EXPECT_FALSE(second->awoken()); // built inactive: wakes when first activated
    inactive->SetActive(true);
    EXPECT_EQ(second->seenInAwake, 9);
}

} // namespace
