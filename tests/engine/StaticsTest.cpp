#include "engine/Statics.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Static;
using engine::Statics;
using testing_support::TestWorld;

// Function-local statics, as the game's services keep them.
Static<int>& Coins() {
    static Static<int> coins{100};
    return coins;
}
Static<std::string>& PlayerName() {
    static Static<std::string> name{std::string("guest")};
    return name;
}
Static<engine::Event<int>>& CoinsChanged() {
    static Static<engine::Event<int>> changed;
    return changed;
}
Static<int>& TouchedByAReset() {
    static Static<int> value{1};
    return value;
}

TEST(StaticsTest, StaticsResetBetweenTwoEnginesInOneProcess) {
    int heard = 0;
    std::optional<TestWorld> world(std::in_place);
    const std::size_t before = world->engine().statics().Count();
    *Coins() = 5;
    *Coins() += 1;
    PlayerName() = "knight";
    CoinsChanged()->Add([&heard](int value) { heard += value; });
    CoinsChanged()->Raise(1);
    ASSERT_EQ(heard, 1);
    EXPECT_EQ(*Coins(), 6);
    EXPECT_EQ(*PlayerName(), "knight");
    // Each static registers its reset once, however often it is used.
    EXPECT_EQ(world->engine().statics().Count(), before + 3);

    world.emplace();
    EXPECT_EQ(*Coins(), 100);
    EXPECT_EQ(*PlayerName(), "guest");
    EXPECT_TRUE(CoinsChanged()->Empty());
    CoinsChanged()->Raise(1);
    EXPECT_EQ(heard, 1);

    // The second engine registered them again, so they reset when it goes too.
    *Coins() = 7;
    world.emplace();
    EXPECT_EQ(*Coins(), 100);
}

TEST(StaticsTest, StaticUsedWithoutAnyEngineKeepsItsValue) {
    ASSERT_EQ(engine::Engine::CurrentOrNull(), nullptr);
    Static<int> value{1};
    *value = 2;
    EXPECT_EQ(*value, 2);
    EXPECT_EQ(value.Get(), 2);

    // Nothing is registered without an engine, so a later engine never runs this.
    bool ran = false;
    Statics::Register(&ran, [&ran] { ran = true; });
    { TestWorld world; }
    EXPECT_FALSE(ran);
}

TEST(StaticsTest, StaticFirstUsedByAResetIsResetByTheNextEngine) {
    {
        TestWorld world;
        // Registrations made while the engine resets are ignored, so this static keeps 9 past the engine.
        Statics::Register(&world, [] { *TouchedByAReset() = 9; });
    }
    EXPECT_EQ(*TouchedByAReset(), 9);
    TestWorld world;
    EXPECT_EQ(*TouchedByAReset(), 1);
}

TEST(StaticsTest, ResetsRunOncePerKeyLatestRegisteredFirst) {
    Statics statics;
    std::vector<std::string> ran;
    int a = 0, b = 0, c = 0;
    statics.Add(&a, [&] { ran.push_back("a"); });
    statics.Add(&b, [&] { ran.push_back("b"); });
    statics.Add(&a, [&] { ran.push_back("a again"); });
    statics.Add(&c, [&] {
        ran.push_back("c");
        // A reset that registers (a static it touches) must not keep the loop going.
        statics.Add(&c, [&] { ran.push_back("c from reset"); });
    });
    EXPECT_EQ(statics.Count(), 3u);

    statics.ResetAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(statics.Count(), 0u);

    // They were forgotten; new registrations are taken again.
    ran.clear();
    statics.ResetAll();
    EXPECT_TRUE(ran.empty());
    statics.Add(&a, [&] { ran.push_back("a"); });
    statics.ResetAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
}

} // namespace
