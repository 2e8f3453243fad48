#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/TouchDispatcher.h"
#include "engine/Vector.h"

#include <string>
#include <vector>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

class EditMode;
class PuzzleController;

// One piece of the drag puzzle, on an object with a sprite renderer and a box collider. Held longer than
// timeLimitToTouch it follows the finger; let go near its shadow with the shadow's size and angle (the
// checks run when the piece is touched) it glides onto the shadow, scores and is fixed there. While it
// is dragged away from its shadow the other pieces take no touches.
class DragPuzzle : public engine::Behaviour, public engine::TouchHandler {
public:
    static constexpr float kNear = 0.5f;           // how close (x, y) to its shadow a piece settles from
    static constexpr int kDraggedSortingOrder = 4; // a touched piece is drawn over the others

    static constexpr const char* kScalePerfect = "SCALE PERFECT";
    static constexpr const char* kScaleGood = "SCALE GOOD";
    static constexpr const char* kScaleNotMatch = "SCALE NOT MATCH...";
    static constexpr const char* kRotationPerfect = "ROTATION PERFECT";
    static constexpr const char* kRotationGood = "ROTATION GOOD";
    static constexpr const char* kRotationNotMatch = "ROTATION NOT MATCH...";

    engine::Handle<PuzzleController> puzzleController;
    std::vector<engine::Handle<DragPuzzle>> otherPuzzles; // every piece of the board, this one included
    bool searchCardsAutomatically = true;
    float smooth = 10; // speed factor of the moves
    float minScaleDiffToMatch = 0.2f;
    float maxScaleDiffToMatch = 1;
    float rotationRangeNextTo360 = 345;
    float rotationRangeNextToZero = 0.5f;
    bool isNext = false;
    bool isScaleOk = false;
    bool isRotationOk = false;
    engine::Handle<engine::Object> targetShadow;
    bool canGo = false; // let go: free to settle on the shadow
    engine::Vector2 initialBoxCollider{1, 1};
    int initialLayer = 0;
    bool canAddScore = true;
    bool readjustWhenClose = true;
    engine::Handle<engine::Text> scaleTipsText;
    engine::Handle<engine::Text> rotationTipsText;
    float timeLimitToTouch = 0.2f; // seconds of holding before a drag moves the piece
    float currentTime = 0;         // how long the present touch has been held
    double startTime = 0;          // game time of the present touch's down
    engine::Handle<EditMode> editMode;

    void Awake() override;
    void Update() override;
    void OnTouchDown(const engine::Touch& touch) override;
    void OnTouchDrag(const engine::Touch& touch) override;
    void OnTouchUp(const engine::Touch& touch) override;

    // Gives the piece and its shadow the sprite.
    void UpdateCard(const std::string& sprite);
    // Collects every piece of the scene.
    void GetOtherPuzzles();
    // Whether the piece matches its shadow in size, and in angle; each writes its tip.
    bool CheckScale();
    bool CheckRotation();
    // Whether the piece is fixed on its shadow.
    bool placed() const { return !canAddScore; }

    // The measure the scale check compares: the squared length of the scale, rounded to hundredths
    // (halves to even).
    static double ScaleMeasure(engine::Vector3 scale);
    // The scale and rotation checks on two measures, as the tips name them; true for a match.
    static bool ScaleMatches(double difference, float minDiff, float maxDiff, const char** tip);
    static bool RotationMatches(float difference, float nextTo360, float nextToZero, const char** tip);
    // The length of the difference of two Euler angle triples, each angle taken in 0..360.
    static float RotationDifference(engine::Vector3 a, engine::Vector3 b);

private:
    bool InEditMode() const;
    // Switches the colliders of the other pieces on or off.
    void SwitchOthers(bool on);
    void Settle();

    bool counting_ = false; // a touch is held
};

} // namespace game
