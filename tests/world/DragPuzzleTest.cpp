// The pieces of the drag puzzle: the scale and rotation checks, the deal of the board, holding and
// dragging a piece onto its shadow, and the handle that turns and resizes it.
#include "MiniGameWorld.h"

#include "engine/Renderers.h"
#include "engine/Text.h"
#include "world/GamePuzzleController.h"
#include "world/RotateAndPinchZoom.h"
#include "world/SortPosition.h"

#include <gmock/gmock.h>

#include <set>
#include <utility>

namespace world_test {
namespace {

using game::DragPuzzle;

// ScaleMatches takes the difference of two measures, then a lower and an upper bound. A difference
// of 0 is perfect and one whose size lies between 0.2 and 1 is good, with either sign. The rest do
// not match, so a gap of 0.1 fails although it is closer than a good one.
TEST(DragPuzzleChecksTest, ScaleChecksCompareRoundedSquaredLengths) {
    struct Case {
        engine::Vector3 piece;
        engine::Vector3 shadow;
        const char* tip;
        bool match;
    };
    // Squared lengths: (1,1,1) 3; (1.05,1,1) 3.1025 -> 3.10; (1.2,1.2,1) 3.88; (1.3,1.2,1) 4.13.
    const Case cases[] = {
        {{1, 1, 1}, {1, 1, 1}, DragPuzzle::kScalePerfect, true},
        {{1.05f, 1, 1}, {1, 1, 1}, DragPuzzle::kScaleNotMatch, false},   // 0.1: too close to be "good"
        {{1.2f, 1.2f, 1}, {1, 1, 1}, DragPuzzle::kScaleGood, true},      // 0.88
        {{1, 1, 1}, {1.2f, 1.2f, 1}, DragPuzzle::kScaleGood, true},      // -0.88
        {{1.3f, 1.2f, 1}, {1, 1, 1}, DragPuzzle::kScaleNotMatch, false}, // 1.13
        {{2, 2, 2}, {1, 1, 1}, DragPuzzle::kScaleNotMatch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.piece.x << "," << c.piece.y << " against " << c.shadow.x);
        // Null at the start of each case, so a call that left the tip unset would fail the text
        // comparison instead of passing on an earlier case's tip.
        const char* tip = nullptr;
        // Both measures are already rounded when they are subtracted, so equal sizes differ by
        // exactly 0 and earn the perfect tip. The second case gives 3.10 - 3.00, about 0.10, which
        // is under the lower bound.
        const double difference = DragPuzzle::ScaleMeasure(c.piece) - DragPuzzle::ScaleMeasure(c.shadow);
        EXPECT_EQ(DragPuzzle::ScaleMatches(difference, 0.2f, 1, &tip), c.match);
        EXPECT_STREQ(tip, c.tip);
    }
    const char* tip = nullptr;
    EXPECT_FALSE(DragPuzzle::ScaleMatches(0.1, 0.2f, 1, &tip));
    EXPECT_STREQ(tip, DragPuzzle::kScaleNotMatch);
    EXPECT_TRUE(DragPuzzle::ScaleMatches(0.5, 0.2f, 1, &tip));
    EXPECT_STREQ(tip, DragPuzzle::kScaleGood);
    // Halves go to the even hundredth: 0.125 -> 0.12, 0.375 -> 0.38.
    EXPECT_DOUBLE_EQ(DragPuzzle::ScaleMeasure({0.25f, 0.25f, 0}), 0.12);
    // 0.25 + 0.0625 + 0.0625 is 0.375, which binary floating point holds exactly, so this is a
    // true tie. It goes up because 38 is even, where 0.125 went down to the even 12.
    EXPECT_DOUBLE_EQ(DragPuzzle::ScaleMeasure({0.5f, 0.25f, 0.25f}), 0.38);
    EXPECT_DOUBLE_EQ(DragPuzzle::ScaleMeasure({1, 1, 1}), 3.0);
    EXPECT_DOUBLE_EQ(DragPuzzle::ScaleMeasure({0.5f, 0.5f, 0}), 0.5);
}

// Angles are brought into 0..360 before they are compared, so 360 counts as 0 and -10 as 350. The
// check then judges the difference with 345 and 0.5 as its bounds: 345 and 350 are good but 344
// and 359.5 are not, and near zero 0.4 is good but 3 is not.
TEST(DragPuzzleChecksTest, RotationChecksMeasureTheAnglesInZeroTo360) {
    struct Case {
        float piece;
        float shadow;
        const char* tip;
        bool match;
    };
    const Case cases[] = {
        {0, 0, DragPuzzle::kRotationPerfect, true},
        {360, 0, DragPuzzle::kRotationPerfect, true}, // the same angle
        {350, 0, DragPuzzle::kRotationGood, true},
        {-10, 0, DragPuzzle::kRotationGood, true}, // 350 once taken in 0..360
        {345, 0, DragPuzzle::kRotationGood, true},
        {344, 0, DragPuzzle::kRotationNotMatch, false},
        {359.5f, 0, DragPuzzle::kRotationNotMatch, false},
        {3, 0, DragPuzzle::kRotationNotMatch, false},
        {0.4f, 0, DragPuzzle::kRotationGood, true},
        {90, 90, DragPuzzle::kRotationPerfect, true},
        {180, 0, DragPuzzle::kRotationNotMatch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.piece << " against " << c.shadow);
        const char* tip = nullptr;
        const float difference = DragPuzzle::RotationDifference({0, 0, c.piece}, {0, 0, c.shadow});
        EXPECT_EQ(DragPuzzle::RotationMatches(difference, 345, 0.5f, &tip), c.match);
        EXPECT_STREQ(tip, c.tip);
    }
}

// A board of two pieces of its own, dealt by the engine's seeded source.
struct DealWorld {
    testing_support::TestWorld world;
    engine::Engine& engine = world.engine();

    // Seeds the random source before the scene opens, because the deal draws from it while the
    // scene is made and started. Seeding afterwards would leave the places, pictures and turns to
    // whatever was drawn earlier.
    void Build(std::uint64_t seed, int minScale, int maxScale) {
        engine.random().Seed(seed);
        // The scale bounds are captured by value, since the registered builder runs when the scene
        // is opened and not here.
        engine.scenes().Register("Deal", [=](engine::Scene& scene) {
            for (int n = 1; n <= 2; ++n) {
                engine::Object& piece = scene.CreateObject("Piece" + std::to_string(n));
                // The two starts share y = 1 and differ in x, so a test can tell from x alone
                // which start a piece was dealt.
                piece.transform().localPosition = {n == 1 ? -3.0f : 3.0f, 1, 0};
                piece.AddComponent<engine::SpriteRenderer>();
                piece.AddComponent<DragPuzzle>();
            }
            engine::Object& board = scene.CreateObject("Board");
            auto& dealer = board.AddComponent<game::SortPosition>();
            dealer.puzzleItems = {"A", "B"};
            dealer.autodestroy = true;
            dealer.minScaleFactor = minScale;
            dealer.maxScaleFactor = maxScale;
            dealer.minRotationFactor = 10;
            dealer.maxRotationFactor = 20;
        });
        world.Open("Deal");
    }
    // Needs Build first and an n of 1 or 2, the numbers the scene gives its pieces.
    engine::Object& Piece(int n) { return *engine.scenes().FindObject("Piece" + std::to_string(n)); }
};

TEST(SortPositionTest, OverSeedsEitherPieceEndsOnEitherStartAndTheBoardGoesHalfASecondLater) {
    std::set<std::pair<float, std::string>> firstPiece; // place x and picture of piece 1
    // A new world for each seed keeps one deal from carrying over into the next. Over the forty
    // seeds piece 1 has to meet both places with both pictures, 2 x 2 = 4 pairs.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        DealWorld deal;
        deal.Build(seed, 1, 2); // a factor of 1: only places, pictures and turns change
        const engine::Vector3 one = deal.Piece(1).transform().position();
        const engine::Vector3 two = deal.Piece(2).transform().position();
        ASSERT_EQ(one.y, 1);
        ASSERT_EQ(two.y, 1);
        // Comparing as sets accepts either order but not a shared place: two pieces both at -3
        // would give a set of one element.
        ASSERT_EQ(std::set<float>({one.x, two.x}), (std::set<float>{-3, 3}));
        const std::string picture = deal.Piece(1).GetComponent<engine::SpriteRenderer>()->sprite;
        ASSERT_NE(picture, deal.Piece(2).GetComponent<engine::SpriteRenderer>()->sprite);
        firstPiece.insert({one.x, picture});
        // Dealt twice, when made and when started: two turns of 10 to 20 degrees each.
        const float turn = deal.Piece(1).transform().localEulerAngles.z;
        ASSERT_GE(turn, 20);
        ASSERT_LE(turn, 40);
        ASSERT_EQ(deal.Piece(1).transform().localScale, engine::Vector3::One());
        // The removal is timed for one seed. The board is still there after 0.4 s and gone after
        // 0.6 s, which brackets the half second.
        if (seed == 1) {
            deal.engine.RunFor(0.4);
            EXPECT_NE(deal.engine.scenes().FindObject("Board"), nullptr);
            deal.engine.RunFor(0.2);
            EXPECT_EQ(deal.engine.scenes().FindObject("Board"), nullptr);
        }
    }
    EXPECT_EQ(firstPiece.size(), 4u); // both places, both pictures
}

TEST(SortPositionTest, ScaleFactorsAreWholeFromTheLowestUpToButNotIncludingTheHighest) {
    DealWorld deal;
    deal.Build(3, 2, 5);
    auto* dealer = deal.engine.scenes().FindObject("Board")->GetComponent<game::SortPosition>();
    auto* piece = deal.Piece(1).GetComponent<DragPuzzle>();
    std::set<float> factors;
    for (int i = 0; i < 200; ++i) {
        // Back to size one before each draw, so the scale read afterwards is this draw's factor
        // and not a product with earlier ones.
        piece->transform().localScale = engine::Vector3::One();
        dealer->SorPuzzleScale(*piece);
        const engine::Vector3 scale = piece->transform().localScale;
        ASSERT_EQ(scale.x, scale.y);
        ASSERT_EQ(scale.x, scale.z);
        factors.insert(scale.x);
    }
    // The bounds 2 and 5 allow 2, 3 and 4. Two hundred draws over three values leave practically
    // no chance of missing one, and the fixed seed makes the run repeatable.
    EXPECT_EQ(factors, (std::set<float>{2, 3, 4}));
}

// GoogleTest builds a new fixture for each test, so changes to pieces, shadows or the controller
// do not reach the next one.
struct DragPuzzleTest : ::testing::Test, MiniGameWorld {
    void SetUp() override { OpenGame(); }
};

// A short touch is a tap (the handle); a drag moves only after the hold, and a piece let go near its
// shadow with a failed check stays where it was let go.
TEST_F(DragPuzzleTest, APieceMovesOnlyAfterTheHoldAndSettlesOnlyWhenItsChecksPass) {
    DragPuzzle* piece = Piece(1);
    engine::Object& object = PieceObject(1);
    object.transform().localScale = {3, 3, 1}; // far from the shadow's size
    // With the angle at 0 the rotation check passes, so the wrong size is the one reason left for
    // the piece not to settle.
    object.transform().localEulerAngles.z = 0;
    const engine::Vector3 before = object.transform().position();
    const engine::Vector3 target = Shadow(1).transform().position();

    // Dragged at once: the piece does not follow.
    Touch(PointOn(object), Phase::Began);
    // These moves follow the press at once, before the hold has passed. The piece is already
    // raised to the dragged sorting order by then, but its position must not change.
    Touch(target, Phase::Moved);
    Touch(target, Phase::Moved);
    EXPECT_EQ(object.transform().position(), before);
    EXPECT_EQ(object.GetComponent<engine::SpriteRenderer>()->sortingOrder, DragPuzzle::kDraggedSortingOrder);
    Touch(target, Phase::Ended);
    EXPECT_TRUE(piece->editMode->inEditMode); // a tap
    // A second tap leaves edit mode again, so the drag below starts from the piece's ordinary
    // state.
    TapAt(PointOn(object));
    EXPECT_FALSE(piece->editMode->inEditMode);

    Drag(1);
    EXPECT_FALSE(piece->isScaleOk);
    EXPECT_TRUE(piece->isRotationOk);
    EXPECT_EQ(engine.scenes().FindObject("ScaleTip")->GetComponent<engine::Text>()->text,
              DragPuzzle::kScaleNotMatch);
    // The two distance checks belong together: the piece was let go within the range that counts
    // as near, yet not exactly on the shadow. So the failed size check held it back, not the
    // distance.
    EXPECT_LT(engine::Vector3::Distance(object.transform().position(), target), DragPuzzle::kNear);
    EXPECT_GT(engine::Vector3::Distance(object.transform().position(), target), 0);
    EXPECT_EQ(Controller()->countMatch, 0);
    // Letting go puts the piece back from the dragged sorting order to 1, even though it did not
    // settle.
    EXPECT_EQ(object.GetComponent<engine::SpriteRenderer>()->sortingOrder, 1);
}

TEST_F(DragPuzzleTest, AFittedPieceGlidesOntoItsShadowScoresOnceAndIsFixed) {
    Fit(1);
    DragPuzzle* piece = Piece(1);
    EXPECT_TRUE(piece->isScaleOk);
    EXPECT_TRUE(piece->isRotationOk);
    EXPECT_EQ(engine.scenes().FindObject("ScaleTip")->GetComponent<engine::Text>()->text,
              DragPuzzle::kScalePerfect);
    Drag(1);
    engine::Object& object = PieceObject(1);
    // Exact equality is meant here. A drag alone ends near the shadow, as the test above shows,
    // and the glide covers the rest.
    EXPECT_EQ(object.transform().position(), Shadow(1).transform().position());
    // Once settled, the piece loses both its puzzle component and its collider, so no later touch
    // can pick it up or score it again.
    EXPECT_EQ(object.GetComponent<DragPuzzle>(), nullptr);
    EXPECT_EQ(object.GetComponent<engine::BoxCollider2D>(), nullptr);
    EXPECT_EQ(Controller()->countMatch, 1);
    EXPECT_EQ(Controller()->score, Controller()->amountOfScoresToAdd);
    EXPECT_EQ(engine.scenes().FindObject("GameScore")->GetComponent<engine::Text>()->text,
              std::to_string(Controller()->amountOfScoresToAdd));
    // Another second of frames must not count the same match twice.
    engine.RunFor(1);
    EXPECT_EQ(Controller()->countMatch, 1);
    // Dragging switches the other pieces' colliders off, so settling has to switch them on again
    // or the game could not go on.
    for (int n = 2; n <= game::kMiniGamePieces; ++n)
        EXPECT_TRUE(PieceObject(n).GetComponent<engine::BoxCollider2D>()->enabled());
}

// A hidden shadow takes no piece; once it shows, the piece let go beside it glides on.
TEST_F(DragPuzzleTest, APieceSettlesOnlyOnAShadowThatShows) {
    // The piece is fitted first, so size and angle pass and the hidden shadow is the one thing
    // that keeps it from settling.
    Fit(1);
    engine::Object& shadow = Shadow(1);
    shadow.SetActive(false);
    engine::Object& object = PieceObject(1);
    const engine::Vector3 target = shadow.transform().position();
    DragTo(object, target);
    EXPECT_EQ(Controller()->countMatch, 0);
    EXPECT_NE(object.GetComponent<DragPuzzle>(), nullptr);
    shadow.SetActive(true);
    // No touch is sent in this half second: the piece that was let go notices the shadow by itself
    // and finishes the glide.
    engine.RunFor(0.5);
    EXPECT_EQ(Controller()->countMatch, 1);
    EXPECT_EQ(object.transform().position(), target);
}

// While a piece is dragged away from its shadow, no other piece takes a touch.
TEST_F(DragPuzzleTest, TheOtherPiecesTakeNoTouchesWhileOneIsDraggedAway) {
    engine::Object& object = PieceObject(1);
    const engine::Vector3 start = PointOn(object);
    Touch(start, Phase::Began);
    // Twenty still frames carry the touch past the hold. Without them the move below would be
    // ignored, as in the test of the hold.
    for (int frame = 0; frame < 20; ++frame)
        Touch(start, Phase::Stationary);
    Touch({start.x, start.y - 0.2f, 0}, Phase::Moved);
    for (int n = 2; n <= game::kMiniGamePieces; ++n)
        EXPECT_FALSE(PieceObject(n).GetComponent<engine::BoxCollider2D>()->enabled()) << n;
    // The touch ends where it last moved to. The release alone gives the others their colliders
    // back, without the piece having settled.
    Touch({start.x, start.y - 0.2f, 0}, Phase::Ended);
    for (int n = 2; n <= game::kMiniGamePieces; ++n)
        EXPECT_TRUE(PieceObject(n).GetComponent<engine::BoxCollider2D>()->enabled()) << n;
}

TEST_F(DragPuzzleTest, TheHandleTurnsThePieceTowardsTheFingerAndResetsItsSize) {
    engine::Object& object = PieceObject(2);
    TapAt(PointOn(object));
    engine::Object& handle = Handle(2);
    EXPECT_TRUE(handle.GetComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_TRUE(handle.GetComponent<engine::SpriteRenderer>()->enabled());
    // The finger's offsets are taken from this centre, the point the piece turns about.
    const engine::Vector3 centre = object.transform().position();
    struct Case {
        engine::Vector2 offset;
        float angle;
    };
    // The piece's angle becomes the direction from its centre to the finger: straight up is 90,
    // left is 180, and down to the right is -45. The last is stored signed, not as 315.
    for (const Case& c : {Case{{0, 2}, 90}, Case{{-2, 0}, 180}, Case{{2, -2}, -45}}) {
        Touch(PointOn(handle), Phase::Began);
        Touch({centre.x + c.offset.x, centre.y + c.offset.y, 0}, Phase::Moved);
        EXPECT_NEAR(object.transform().localEulerAngles.z, c.angle, 0.01) << c.angle;
        Touch({centre.x + c.offset.x, centre.y + c.offset.y, 0}, Phase::Ended);
    }
    // A size of 2 makes the reset visible, since at size one a double tap would change nothing
    // that could be checked.
    object.transform().localScale = {2, 2, 2};
    TapAt(PointOn(handle));
    EXPECT_EQ(object.transform().localScale, (engine::Vector3{2, 2, 2})); // one tap is not a double tap
    TapAt(PointOn(handle), 2);
    EXPECT_EQ(object.transform().localScale, engine::Vector3::One());
    // Tapping the piece again leaves edit mode, which switches off the handle's collider and its
    // turning component, so it takes no more touches.
    TapAt(PointOn(object));
    EXPECT_FALSE(handle.GetComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_FALSE(handle.GetComponent<game::RotateAndPinchZoom>()->enabled());
}

// Two fingers moving apart or together step the size by 0.07 within 0.6 and 6; a piece left below its
// own size returns to it when a finger lifts.
TEST_F(DragPuzzleTest, APinchStepsTheSizeWithinItsBoundsAndALiftBelowOneReturnsToOne) {
    engine::Object& object = PieceObject(3);
    TapAt(PointOn(object));
    // Sends one frame with two fingers. The first stays at x = 100 and the second ends at 100 +
    // to, with a delta that puts it at 100 + from a frame earlier. The distance between them
    // therefore goes from the first argument to the second.
    auto pinch = [&](float from, float to, Phase second = Phase::Moved) {
        engine::Touch a;
        a.fingerId = 1;
        a.position = {100, 500};
        a.phase = Phase::Moved;
        engine::Touch b;
        b.fingerId = 2;
        b.position = {100 + to, 500};
        b.deltaPosition = {to - from, 0};
        b.phase = second;
        engine.input().SetTouches({a, b});
        engine.RunFrames(1);
    };
    object.transform().localScale = engine::Vector3::One();
    // The fingers part by 50 but the size grows by a fixed 0.07: the direction of the pinch
    // counts, not its length. z is left alone.
    pinch(100, 150);
    EXPECT_NEAR(object.transform().localScale.x, 1.07f, 1e-5);
    EXPECT_NEAR(object.transform().localScale.y, 1.07f, 1e-5);
    EXPECT_EQ(object.transform().localScale.z, 1);
    // One step from 5.98 would give 6.05, so it is cut to 6, and a further pinch stays there.
    object.transform().localScale = {5.98f, 5.98f, 1};
    pinch(100, 150);
    EXPECT_FLOAT_EQ(object.transform().localScale.x, 6);
    pinch(100, 150);
    EXPECT_FLOAT_EQ(object.transform().localScale.x, 6);
    // The same at the lower end: 0.62 - 0.07 is 0.55, which is raised to 0.6.
    object.transform().localScale = {0.62f, 0.62f, 1};
    pinch(150, 100);
    EXPECT_FLOAT_EQ(object.transform().localScale.x, 0.6f);
    pinch(150, 100);
    EXPECT_FLOAT_EQ(object.transform().localScale.x, 0.6f);
    pinch(100, 100, Phase::Stationary); // one finger still: no step
    EXPECT_FLOAT_EQ(object.transform().localScale.x, 0.6f);
    // At 0.6 the piece is below size one, so the lifted finger brings it back to one.
    pinch(100, 100, Phase::Ended);
    EXPECT_EQ(object.transform().localScale, engine::Vector3::One());
    // Above size one the end of a touch, here a cancelled one, leaves the size as it is.
    object.transform().localScale = {1.5f, 1.5f, 1};
    pinch(100, 100, Phase::Canceled);
    EXPECT_EQ(object.transform().localScale, (engine::Vector3{1.5f, 1.5f, 1}));
}

// Once the game is over the pieces stay where they are.
TEST_F(DragPuzzleTest, PiecesStopReactingOnceTheGameIsOver) {
    // The state is set directly on the running game's controller, with no need to play the puzzle
    // to its end.
    Controller()->gamePuzzleController->currentGameState = game::PuzzleGameState::GAME_OVER;
    engine::Object& object = PieceObject(1);
    const engine::Vector3 before = object.transform().position();
    // A full drag, hold included, which moves a piece while the game is running, so an unchanged
    // position shows that the state stopped it.
    Drag(1);
    EXPECT_EQ(object.transform().position(), before);
}

} // namespace
} // namespace world_test
