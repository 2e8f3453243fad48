#include "engine/Event.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Event;
using engine::EventToken;
using Calls = std::vector<std::string>;

// A plain listener object, as screens subscribe with their own methods.
struct Screen {
    std::string name;
    Calls* calls;
    void OnChanged(int value) { calls->push_back(name + ".OnChanged" + std::to_string(value)); }
    void OnOther(int) { calls->push_back(name + ".OnOther"); }
};

struct EventTest : ::testing::Test {
    Calls calls;
    Event<int> event;

    std::function<void(int)> Record(std::string name) {
        return [this, name](int) { calls.push_back(name); };
    }
    Calls Take() { return std::exchange(calls, {}); }
};

TEST_F(EventTest, RemoveByTokenTakesOnlyThatListener) {
    const EventToken a = event.Add(Record("a"));
    const EventToken b = event.Add(Record("b"));
    event.Add(Record("c"));
    ASSERT_TRUE(a && b && !(a == b));

    EXPECT_TRUE(event.Remove(b));
    EXPECT_FALSE(event.Remove(b));
    EXPECT_FALSE(event.Remove(EventToken{}));
    EXPECT_EQ(event.Count(), 2u);
    event.Raise(0);
    EXPECT_EQ(Take(), (Calls{"a", "c"}));

    // A token of another event never removes anything here.
    Event<int> other;
    const EventToken foreign = other.Add(Record("x"));
    EXPECT_FALSE(event.Remove(foreign));
    EXPECT_EQ(event.Count(), 2u);
}

TEST_F(EventTest, RemoveByOwnerAndMethodTakesTheLatestOfThatPairOnly) {
    Screen first{"first", &calls};
    Screen second{"second", &calls};
    event.Add(&first, &Screen::OnChanged);
    event.Add(Record("between"));
    event.Add(&first, &Screen::OnChanged);
    event.Add(&second, &Screen::OnChanged);
    event.Add(&first, &Screen::OnOther);

    EXPECT_TRUE(event.Remove(&first, &Screen::OnChanged));
    event.Raise(1);
    // The earlier subscription of first stays, ahead of "between": the later one went.
    EXPECT_EQ(Take(), (Calls{"first.OnChanged1", "between", "second.OnChanged1", "first.OnOther"}));

    EXPECT_TRUE(event.Remove(&first, &Screen::OnChanged));
    EXPECT_FALSE(event.Remove(&first, &Screen::OnChanged));
    event.Raise(2);
    EXPECT_EQ(Take(), (Calls{"between", "second.OnChanged2", "first.OnOther"}));
}

TEST_F(EventTest, ListenerAddedTwiceIsCalledTwiceAndRemovedOneAtATime) {
    const auto listener = Record("x");
    const EventToken one = event.Add(listener);
    event.Add(listener);
    event.Raise(0);
    EXPECT_EQ(Take(), (Calls{"x", "x"}));

    event.Remove(one);
    event.Raise(0);
    EXPECT_EQ(Take(), (Calls{"x"}));
}

TEST_F(EventTest, RemoveAllOutsideARaiseTakesEveryListener) {
    Screen screen{"screen", &calls};
    event.Add(Record("a"));
    event.Add(Record("b"));
    event.Add(&screen, &Screen::OnChanged);
    event.RemoveAll();
    EXPECT_EQ(event.Count(), 0u);
    event.Raise(1);
    EXPECT_TRUE(Take().empty());
    event.Add(Record("c"));
    event.Raise(2);
    EXPECT_EQ(Take(), (Calls{"c"}));
}

TEST_F(EventTest, EmptyListenerAndNullOwnerAreNotAdded) {
    EXPECT_FALSE(event.Add(std::function<void(int)>{}));
    EXPECT_FALSE(event.Add(static_cast<Screen*>(nullptr), &Screen::OnChanged));
    EXPECT_TRUE(event.Empty());
    event.Raise(0);
}

// Removals made by a listener while the event is raised, and what that raise and the next one call.
struct RemovalDuringRaise {
    const char* name;
    // Given the tokens of listeners a, b and c, what b does when it is called.
    std::function<void(Event<int>&, const std::vector<EventToken>&)> inB;
    Calls thisRaise;
    Calls nextRaise;
};
void PrintTo(const RemovalDuringRaise& removal, std::ostream* out) {
    *out << removal.name;
}

class EventRemovalDuringRaiseTest : public EventTest,
                                    public ::testing::WithParamInterface<RemovalDuringRaise> {};

TEST_P(EventRemovalDuringRaiseTest, RemovedListenersAreNotCalledAgain) {
    std::vector<EventToken> tokens;
    tokens.push_back(event.Add(Record("a")));
    tokens.push_back(event.Add([this, &tokens](int) {
        calls.push_back("b");
        GetParam().inB(event, tokens);
    }));
    tokens.push_back(event.Add(Record("c")));

    event.Raise(0);
    EXPECT_EQ(Take(), GetParam().thisRaise);
    event.Raise(0);
    EXPECT_EQ(Take(), GetParam().nextRaise);
    EXPECT_EQ(event.Count(), GetParam().nextRaise.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventRemovalDuringRaiseTest,
    ::testing::Values(
        RemovalDuringRaise{"LaterListener", [](auto& e, auto& t) { e.Remove(t[2]); }, {"a", "b"}, {"a", "b"}},
        RemovalDuringRaise{
            "EarlierListener", [](auto& e, auto& t) { e.Remove(t[0]); }, {"a", "b", "c"}, {"b", "c"}},
        RemovalDuringRaise{"Itself", [](auto& e, auto& t) { e.Remove(t[1]); }, {"a", "b", "c"}, {"a", "c"}},
        RemovalDuringRaise{"All", [](auto& e, auto&) { e.RemoveAll(); }, {"a", "b"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTest, ListenerAddedDuringARaiseIsFirstCalledByTheNextRaise) {
    bool added = false;
    event.Add([&](int) {
        calls.push_back("a");
        if (!std::exchange(added, true))
            event.Add(Record("late"));
    });
    event.Add(Record("b"));

    event.Raise(0);
    EXPECT_EQ(Take(), (Calls{"a", "b"}));
    event.Raise(0);
    EXPECT_EQ(Take(), (Calls{"a", "b", "late"}));
}

TEST_F(EventTest, NestedRaiseCallsEveryoneAndKeepsRemovalsForTheOuterRaise) {
    event.Add([this](int depth) {
        calls.push_back("a" + std::to_string(depth));
        if (depth == 0)
            event.Raise(1);
    });
    EventToken c;
    event.Add([&](int depth) {
        calls.push_back("b" + std::to_string(depth));
        // Removed inside the inner raise: the outer raise must not reach it either.
        if (depth == 1)
            event.Remove(c);
    });
    c = event.Add(Record("c"));

    event.Raise(0);
    EXPECT_EQ(Take(), (Calls{"a0", "a1", "b1", "b0"}));
    EXPECT_EQ(event.Count(), 2u);
}

// A removed listener is released once no raise is going on; a raise that ended by an exception
// must not leave the event believing it is still being raised.
TEST_F(EventTest, ExceptionFromAListenerReachesTheCallerAndTheEventKeepsWorking) {
    event.Add(Record("a"));
    event.Add([](int value) {
        if (value == 1)
            throw std::runtime_error("listener failed");
    });
    event.Add(Record("c"));

    EXPECT_THROW(event.Raise(1), std::runtime_error);
    EXPECT_EQ(Take(), (Calls{"a"}));

    auto held = std::make_shared<int>(0);
    const EventToken holder = event.Add([held](int) {});
    ASSERT_EQ(held.use_count(), 2);
    EXPECT_TRUE(event.Remove(holder));
    EXPECT_EQ(held.use_count(), 1) << "removal outside a raise should release the listener at once";

    event.Raise(0);
    EXPECT_EQ(Take(), (Calls{"a", "c"}));
}

TEST_F(EventTest, ListenerRemovedDuringARaiseIsReleasedWhenTheRaiseEnds) {
    auto held = std::make_shared<int>(0);
    EventToken holder;
    event.Add([&](int) {
        event.Remove(holder);
        // Still owned by the event: the raise may be walking past it.
        EXPECT_EQ(held.use_count(), 2);
    });
    holder = event.Add([held](int) {});
    event.Raise(0);
    EXPECT_EQ(held.use_count(), 1);
}

class Listener : public engine::Behaviour {
public:
    int received = 0;
    void OnValue(int value) { received += value; }
};

TEST(EventOwnerTest, ListenerOfADestroyedBehaviourIsSkippedAndDropped) {
    testing_support::TestWorld world;
    Event<int> event;
    Listener& gone = engine::Object::Create("Gone").AddComponent<Listener>();
    Listener& kept = engine::Object::Create("Kept").AddComponent<Listener>();
    event.Add(&gone, &Listener::OnValue);
    event.Add(&kept, &Listener::OnValue);

    event.Raise(1);
    EXPECT_EQ(gone.received, 1);

    engine::Destroy(gone.gameObject());
    // Until the end of the frame the behaviour is still there and still hears the event.
    event.Raise(2);
    EXPECT_EQ(gone.received, 3);
    world.engine().RunFrames(1);

    // The sanitizer build turns a call into the freed behaviour into a failure.
    event.Raise(4);
    EXPECT_EQ(kept.received, 7);
    EXPECT_EQ(event.Count(), 1u);
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
