// The town's highlight: the one scene-target lookup, the scroll to a building on the clock, the dark
// panel that leaves only the building to tap, and the formation panel the tutorials open.
#include "TownWorld.h"

#include "engine/UiBuild.h"
#include "world/HighlightHandler.h"

#include <gmock/gmock.h>

namespace world_test {
namespace {

using game::HighlightHandler;

struct HighlightHandlerTest : ::testing::Test, TownWorld {
    HighlightHandler* highlight = nullptr;

    void SetUp() override {
        SetLevel(1);
        OpenTown();
        highlight = HighlightHandler::Instance();
        ASSERT_NE(highlight, nullptr);
    }
    engine::Object& Content() { return *highlight->townContentPanel.Get(); }
    engine::Object& Panel() { return *highlight->blackPanel.Get(); }
    engine::Vector3 At() { return Content().transform().localPosition; }
};

TEST_F(HighlightHandlerTest, TheLookupTakesTheParentPartAndSearchesTheActiveSceneThenItsPanels) {
    // Every building holds a "Button": the part after the slash picks the arena's.
    engine::Object* button = HighlightHandler::GetSceneTarget("Button/Arena");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name(), "Button");
    EXPECT_EQ(button->parent(), &Building("Arena"));
    EXPECT_EQ(HighlightHandler::GetSceneTarget("Button", "Arena"), button);
    // Without a parent part, the first of that name.
    EXPECT_EQ(HighlightHandler::GetSceneTarget("Button"), Building("Map").Find("Button"));
    EXPECT_EQ(HighlightHandler::GetSceneTarget("Arena"), &Building("Arena"));

    // An added panel is searched after the active scene.
    engine.scenes().Register("TestPanel", [](engine::Scene& scene) {
        scene.CreateObject("PanelRoot").AddChild("Slot").AddChild("Button");
    });
    engine.scenes().LoadSceneAdditive("TestPanel");
    engine.RunFrames(2);
    engine::Object* slotButton = HighlightHandler::GetSceneTarget("Button/Slot");
    ASSERT_NE(slotButton, nullptr);
    EXPECT_EQ(slotButton->scene().name(), "TestPanel");

    world.log().Clear();
    EXPECT_EQ(HighlightHandler::GetSceneTarget("Button/Castle"), nullptr);
    EXPECT_EQ(HighlightHandler::GetSceneTarget("Castle"), nullptr);
    EXPECT_THAT(
        world.log().Of(engine::LogType::Error),
        testing::ElementsAre(
            testing::Field(&engine::LogEntry::message, "Assign a scene target for the object Button/Castle"),
            testing::Field(&engine::LogEntry::message, "Assign a scene target for the object Castle")));
}

TEST_F(HighlightHandlerTest, HighlightingScrollsLinearlyOverHalfASecondAndDimsEverythingButTheBuilding) {
    engine::Object& formation = Building("Formation");
    const engine::Vector3 target = formation.transform().localPosition;
    ASSERT_NE(target, engine::Vector3{});
    const engine::Vector3 start = At();

    highlight->HighlightBuilding("Formation");
    // Last among the buildings, the dark panel directly before it, shown.
    engine::Object& content = Content();
    ASSERT_GE(content.childCount(), 2u);
    EXPECT_EQ(&content.child(content.childCount() - 1), &formation);
    EXPECT_EQ(&content.child(content.childCount() - 2), &Panel());
    EXPECT_TRUE(Panel().activeSelf());

    // The content goes from where it stood to minus the building's place, in a straight line.
    const engine::Vector3 end{-target.x, -target.y, start.z};
    engine.RunFor(0.25);
    EXPECT_NEAR(At().x, start.x + (end.x - start.x) * 0.5f, 12.0f);
    EXPECT_NEAR(At().y, start.y + (end.y - start.y) * 0.5f, 12.0f);
    engine.RunFor(0.3);
    EXPECT_EQ(At(), end);
    // The building now stands where the content's origin stood.
    EXPECT_NEAR(formation.transform().position().x, content.parent()->transform().position().x, 1e-3f);

    // On the text front end every other building is behind the panel; the formation takes taps.
    EXPECT_EQ(ItemLine("Formation"), "Formation");
    for (const char* label : {"Campaign map", "Heroes", "Skins", "Settings", "Quests"})
        EXPECT_EQ(ItemLine(label), std::string("(blocked) ") + label) << label;
    EXPECT_EQ(ItemLine("Arena"), "(blocked) Arena (off)");

    highlight->HideHighlight();
    EXPECT_FALSE(Panel().activeSelf());
    EXPECT_EQ(ItemLine("Campaign map"), "Campaign map");
}

TEST_F(HighlightHandlerTest, ABuildingsOffsetCorrectsTheScroll) {
    engine::Object& boss = Building("Boss");
    ASSERT_FALSE(highlight->buildingsHighlightOffsets.empty());
    const engine::Vector2 offset = highlight->buildingsHighlightOffsets[0].offset;
    ASSERT_EQ(highlight->buildingsHighlightOffsets[0].building.Get(), &boss);
    highlight->HighlightBuilding("Boss");
    engine.RunFor(0.6);
    const engine::Vector3 at = boss.transform().localPosition;
    EXPECT_EQ(At(), (engine::Vector3{-at.x - offset.x, -at.y - offset.y, 0}));
}

TEST_F(HighlightHandlerTest, AHighlightWithoutATargetLogsAndDimsNothing) {
    const engine::Vector3 start = At();
    world.log().Clear();
    highlight->HighlightBuilding("Castle");
    engine.RunFor(1);
    EXPECT_TRUE(world.log().Contains("Assign a scene target for the object Castle"));
    EXPECT_FALSE(Panel().activeSelf());
    EXPECT_EQ(At(), start);
    EXPECT_EQ(ItemLine("Campaign map"), "Campaign map");
}

TEST_F(HighlightHandlerTest, OpensTheFormationPanelAndASecondCopyGoes) {
    highlight->OpenFormationPanel();
    engine.RunFrames(5);
    EXPECT_NE(engine.scenes().GetSceneByName("Formation"), nullptr);

    engine::Object& copy = engine::Object::Create("SecondHighlight");
    copy.AddComponent<HighlightHandler>();
    engine.RunFrames(1);
    EXPECT_EQ(HighlightHandler::Instance(), highlight);
    EXPECT_TRUE(engine.scenes().activeScene().FindRoot("SecondHighlight") == nullptr);

    // A new town brings its own.
    OpenTown();
    ASSERT_NE(HighlightHandler::Instance(), nullptr);
    EXPECT_NE(HighlightHandler::Instance()->blackPanel.Get(), nullptr);
}

} // namespace
} // namespace world_test
