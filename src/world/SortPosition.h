#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Vector.h"

#include <string>
#include <vector>

namespace game {

class DragPuzzle;

// Deals the pieces of a drag-puzzle board: each piece takes a start position and a picture drawn at
// random (from the engine's seeded source) among those not yet dealt, has its size multiplied by a
// whole factor from minScaleFactor up to but not including maxScaleFactor and is turned by an angle from
// minRotationFactor to maxRotationFactor degrees. It deals when the board is created and again when it
// starts; with autodestroy its object goes half a second after each deal. The pieces' own places are
// the start positions when searchCardsAutomatically; otherwise positions holds them.
class SortPosition : public engine::Behaviour {
public:
    static constexpr double kAutodestroyDelay = 0.5;

    std::vector<std::string> puzzleItems; // the pictures, one per piece
    std::vector<engine::Handle<DragPuzzle>> card;
    bool autodestroy = false;
    std::vector<engine::Vector2> positions;
    std::size_t listSize = 0;
    bool searchCardsAutomatically = true;
    int minScaleFactor = 1;
    int maxScaleFactor = 2;
    float minRotationFactor = 0;
    float maxRotationFactor = 0;

    void Awake() override;
    void Start() override;

    // Deals every piece once.
    void Shuffle();
    void SorPuzzleScale(DragPuzzle& piece);
    void SorPuzzleRotation(DragPuzzle& piece);
};

} // namespace game
