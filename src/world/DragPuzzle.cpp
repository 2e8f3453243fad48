/*
 * Carries a puzzle piece from touch to its place through flags that the touch callbacks set and
 * Update acts on. OnTouchDown stores the two shadow checks and clears canGo, OnTouchDrag moves the
 * piece once Update has counted enough holding time, and OnTouchUp sets canGo. From then on Update
 * glides a matching piece to its shadow, and Settle scores it and removes the component. Dragging
 * also switches off the colliders of the other pieces, which OnTouchUp or Settle switches on
 * again.
 */
#include "world/DragPuzzle.h"

#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "world/EditMode.h"
#include "world/GamePuzzleController.h"
#include "world/PuzzleController.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

float Planar(engine::Vector3 a, engine::Vector3 b) {
    return engine::Vector2::Distance({a.x, a.y}, {b.x, b.y});
}

float Degrees360(float angle) {
    // fmod keeps the sign of the angle, so a negative rest is lifted by a full turn: -90 becomes
    // 270, and 720 becomes 0.
    const float wrapped = std::fmod(angle, 360.0f);
    return wrapped < 0 ? wrapped + 360.0f : wrapped;
}

void WriteTip(const engine::Handle<engine::Text>& label, const char* tip) {
    if (engine::Text* text = label.Get())
        text->text = tip;
}

} // namespace

void DragPuzzle::Awake() {
    if (const auto* renderer = gameObject().GetComponent<engine::SpriteRenderer>())
        initialLayer = renderer->sortingOrder;
    // The size is remembered here because OnTouchUp puts it back on the collider.
    if (const auto* collider = gameObject().GetComponent<engine::BoxCollider2D>())
        initialBoxCollider = collider->size;
    if (searchCardsAutomatically)
        GetOtherPuzzles();
    // An EditMode assigned beforehand is kept; otherwise the one on the same object serves, and a
    // piece without one is never in edit mode.
    if (!editMode)
        editMode = gameObject().GetComponent<EditMode>();
}

void DragPuzzle::GetOtherPuzzles() {
    // Clearing first lets the collection be repeated without listing a piece twice.
    otherPuzzles.clear();
    const engine::Scene& scene = gameObject().scene();
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        for (DragPuzzle* piece : scene.root(i).GetComponentsInChildren<DragPuzzle>(true))
            otherPuzzles.emplace_back(piece);
}

void DragPuzzle::UpdateCard(const std::string& sprite) {
    if (auto* renderer = gameObject().GetComponent<engine::SpriteRenderer>())
        renderer->sprite = sprite;
    if (engine::Object* shadow = targetShadow.Get())
        if (auto* renderer = shadow->GetComponent<engine::SpriteRenderer>())
            renderer->sprite = sprite;
}

bool DragPuzzle::InEditMode() const {
    const EditMode* mode = editMode.Get();
    return mode && mode->inEditMode;
}

void DragPuzzle::SwitchOthers(bool on) {
    for (const engine::Handle<DragPuzzle>& other : otherPuzzles) {
        DragPuzzle* piece = other.Get();
        if (!piece || piece == this)
            continue;
        if (auto* collider = piece->gameObject().GetComponent<engine::BoxCollider2D>())
            collider->SetEnabled(on);
    }
}

void DragPuzzle::OnTouchDown(const engine::Touch&) {
    // Both results hold for the whole touch, so a piece turned or resized later needs another
    // touch before it can settle.
    isScaleOk = CheckScale();
    isRotationOk = CheckRotation();
    // Stops a glide still under way when the piece is picked up again.
    canGo = false;
    if (auto* renderer = gameObject().GetComponent<engine::SpriteRenderer>())
        renderer->sortingOrder = kDraggedSortingOrder;
    counting_ = true;
    currentTime = 0;
    startTime = engine::Engine::Current().clock().time();
}

void DragPuzzle::OnTouchDrag(const engine::Touch& touch) {
    // currentTime grows in Update, so the finger has to rest longer than the limit before the
    // first move. A short tap therefore leaves the piece where it is.
    if (currentTime <= timeLimitToTouch || !GamePuzzleController::Playing() || InEditMode())
        return;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera)
        return;
    const engine::Vector3 finger = camera->ScreenToWorldPoint(touch.position);
    // The share of the remaining way covered by this call: smooth 10 at 0.02 s gives 0.2, a fifth.
    // Without the upper bound, a frame longer than 0.1 s would carry the piece past the finger.
    const float step =
        std::clamp(smooth * static_cast<float>(engine::Engine::Current().clock().deltaTime()), 0.0f, 1.0f);
    engine::Vector3& position = transform().localPosition;
    position = engine::Vector3::Lerp({position.x, position.y, 0}, {finger.x, finger.y, 0}, step);
    if (const engine::Object* shadow = targetShadow.Get())
        isNext = Planar(transform().position(), shadow->transform().position()) <= kNear;
    // Once off, the others stay off even if the piece comes back near its shadow, until it is let
    // go.
    if (!isNext)
        SwitchOthers(false);
}

void DragPuzzle::OnTouchUp(const engine::Touch&) {
    counting_ = false;
    currentTime = 0;
    if (!GamePuzzleController::Playing())
        return;
    SwitchOthers(true);
    canGo = true;
    if (auto* collider = gameObject().GetComponent<engine::BoxCollider2D>())
        collider->size = initialBoxCollider;
    if (auto* renderer = gameObject().GetComponent<engine::SpriteRenderer>())
        renderer->sortingOrder = initialLayer;
}

void DragPuzzle::Update() {
    if (!GamePuzzleController::Playing() || InEditMode())
        return;
    const double deltaTime = engine::Engine::Current().clock().deltaTime();
    // Counted before the shadow is looked up, so that a piece without a shadow can still be
    // dragged.
    if (counting_)
        currentTime += static_cast<float>(deltaTime);
    engine::Object* shadow = targetShadow.Get();
    if (!shadow)
        return;
    const engine::Vector3 goal = shadow->transform().position();
    const float distance = Planar(transform().position(), goal);
    isNext = distance <= kNear;
    // A piece held still under the finger may come to lie exactly on its shadow: it is placed only once
    // it was let go there with both checks passed.
    if (!canGo || !isNext || !shadow->activeInHierarchy() || !isScaleOk || !isRotationOk)
        return;
    // Exact equality is reachable because the last glide step below copies the goal's x and y.
    // Settling then happens on a later Update.
    if (distance == 0) {
        Settle();
        return;
    }
    const float step = smooth * static_cast<float>(deltaTime);
    const engine::Vector3 here = transform().position();
    // The rest of the way is jumped when it is no longer than one step, or the piece would swing
    // around the goal. With smooth 10 and frames of 0.02 s the step is 0.2, so a distance of 0.5
    // shrinks to 0.3, then 0.1, then 0.
    if (distance <= step) {
        transform().SetPosition({goal.x, goal.y, here.z});
    } else {
        // The distance is not 0 here, so the division is defined. It leaves out z, which is why
        // only x and y of the result are used and the piece keeps its depth.
        const engine::Vector3 toward = (goal - here) / distance;
        transform().SetPosition({here.x + toward.x * step, here.y + toward.y * step, here.z});
    }
    if (readjustWhenClose)
        transform().localScale = shadow->transform().localScale;
}

// On the shadow: the piece scores once and stays there for good.
void DragPuzzle::Settle() {
    if (!canAddScore)
        return;
    canAddScore = false;
    if (PuzzleController* controller = puzzleController.Get())
        controller->AddScore();
    if (auto* renderer = gameObject().GetComponent<engine::SpriteRenderer>())
        renderer->sortingOrder = initialLayer;
    // Unlike the glide, this takes over the shadow's z as well.
    if (const engine::Object* shadow = targetShadow.Get())
        transform().SetPosition(shadow->transform().position());
    SwitchOthers(true);
    if (auto* collider = gameObject().GetComponent<engine::BoxCollider2D>())
        engine::Destroy(*collider);
    // Only the component goes; the object stays on the board with its picture.
    engine::Destroy(*this);
}

double DragPuzzle::ScaleMeasure(engine::Vector3 scale) {
    // A scale of (1, 1, 1) measures 3, and (1.1, 1.1, 1.1) measures 3.63. Rounding to hundredths
    // lets scales that differ by mere float noise compare as equal.
    const float squared = scale.x * scale.x + scale.y * scale.y + scale.z * scale.z;
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return std::nearbyint(static_cast<double>(squared * 100.0f)) / 100.0;
}

bool DragPuzzle::ScaleMatches(double difference, float minDiff, float maxDiff, const char** tip) {
    const double size = std::fabs(difference);
    if (difference == 0) {
        *tip = kScalePerfect;
        return true;
    }
    // Both ends belong to the range. With the default limits a difference of 0.63 is good and one
    // of 1.32 is too much, whichever of the two is larger.
    if (minDiff <= size && size <= maxDiff) {
        *tip = kScaleGood;
        return true;
    }
    *tip = kScaleNotMatch;
    return false;
}

float DragPuzzle::RotationDifference(engine::Vector3 a, engine::Vector3 b) {
    // The angles are subtracted without going the short way round: 359 against 1 gives 358, not 2.
    // RotationMatches has its upper range for such pairs.
    const engine::Vector3 difference{Degrees360(a.x) - Degrees360(b.x), Degrees360(a.y) - Degrees360(b.y),
                                     Degrees360(a.z) - Degrees360(b.z)};
    return difference.Length();
}

bool DragPuzzle::RotationMatches(float difference, float nextTo360, float nextToZero, const char** tip) {
    if (difference == 0) {
        *tip = kRotationPerfect;
        return true;
    }
    // Two ranges count as close: from nextTo360 up to 359, for angles on either side of the full
    // turn, and up to nextToZero, which has no effect beyond 5. With the defaults, 358 and 0.4
    // match while 10 does not.
    if ((nextTo360 <= difference && difference <= 359) || (difference <= 5 && difference <= nextToZero)) {
        *tip = kRotationGood;
        return true;
    }
    *tip = kRotationNotMatch;
    return false;
}

bool DragPuzzle::CheckScale() {
    const engine::Object* shadow = targetShadow.Get();
    // Without a shadow the check fails and the tip keeps its old text.
    if (!shadow)
        return false;
    const char* tip = kScaleNotMatch;
    const bool match =
        ScaleMatches(ScaleMeasure(transform().localScale) - ScaleMeasure(shadow->transform().localScale),
                     minScaleDiffToMatch, maxScaleDiffToMatch, &tip);
    WriteTip(scaleTipsText, tip);
    return match;
}

bool DragPuzzle::CheckRotation() {
    const engine::Object* shadow = targetShadow.Get();
    if (!shadow)
        return false;
    const char* tip = kRotationNotMatch;
    const bool match =
        RotationMatches(RotationDifference(transform().eulerAngles(), shadow->transform().eulerAngles()),
                        rotationRangeNextTo360, rotationRangeNextToZero, &tip);
    WriteTip(rotationTipsText, tip);
    return match;
}

} // namespace game
