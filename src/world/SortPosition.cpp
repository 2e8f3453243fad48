/*
 * Deals a puzzle board by drawing places and pictures at random without repeats, then scaling and
 * turning each piece. Shuffle does the whole deal and runs from both Awake and Start. It gathers
 * pieces and places from the scene if asked to, copies the lists and uses the copies up, so
 * positions and puzzleItems stay whole for the next deal.
 */
#include "world/SortPosition.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "world/DragPuzzle.h"

namespace game {

namespace {

// Takes out and answers an entry drawn at random, every entry equally likely.
template <class T> T Draw(std::vector<T>& entries) {
    // The upper bound is exclusive, so 3 entries give index 0, 1 or 2. The list must not be empty;
    // Shuffle checks before each call.
    const int index = engine::Engine::Current().random().Range(0, static_cast<int>(entries.size()));
    T drawn = std::move(entries[static_cast<std::size_t>(index)]);
    entries.erase(entries.begin() + index);
    return drawn;
}

} // namespace

void SortPosition::Awake() {
    Shuffle();
}

void SortPosition::Start() {
    Shuffle();
}

void SortPosition::Shuffle() {
    if (searchCardsAutomatically) {
        // Cleared first, or the second deal would list each piece and place twice. That deal
        // collects the places where the first one left the pieces.
        card.clear();
        positions.clear();
        const engine::Scene& scene = gameObject().scene();
        for (std::size_t i = 0; i < scene.rootCount(); ++i) {
            for (DragPuzzle* piece : scene.root(i).GetComponentsInChildren<DragPuzzle>(true)) {
                card.emplace_back(piece);
                const engine::Vector3 place = piece->transform().position();
                positions.push_back({place.x, place.y});
            }
        }
    }
    listSize = positions.size();
    // Each deal draws from the whole lists again: what one deal took is not missing from the next.
    std::vector<engine::Vector2> freePositions = positions;
    std::vector<std::string> freePictures = puzzleItems;
    for (const engine::Handle<DragPuzzle>& handle : card) {
        DragPuzzle* piece = handle.Get();
        // A piece that is gone takes neither a place nor a picture from the others.
        if (!piece)
            continue;
        // With 4 live pieces and 3 places, the last piece stays put but still gets its picture,
        // scale and turn.
        if (freePositions.empty()) {
            engine::Log::Warning("The puzzle board has more pieces than start positions; {} stays put",
                                 piece->gameObject().name());
        } else {
            const engine::Vector2 place = Draw(freePositions);
            piece->transform().SetPosition({place.x, place.y, 0});
        }
        // Once the pictures run out, the remaining pieces keep the one they have.
        if (!freePictures.empty())
            piece->UpdateCard(Draw(freePictures));
        SorPuzzleScale(*piece);
        SorPuzzleRotation(*piece);
    }
    if (autodestroy)
        engine::Destroy(gameObject(), kAutodestroyDelay);
}

void SortPosition::SorPuzzleScale(DragPuzzle& piece) {
    const int factor = engine::Engine::Current().random().Range(minScaleFactor, maxScaleFactor);
    // The factor multiplies the current scale, so deals build on each other. The default bounds 1
    // and 2 can only give 1, which leaves the size alone.
    engine::Vector3& scale = piece.transform().localScale;
    scale = scale * static_cast<float>(factor);
}

void SortPosition::SorPuzzleRotation(DragPuzzle& piece) {
    // Added to the current angle; the default range of 0 to 0 turns nothing.
    piece.transform().localEulerAngles.z +=
        engine::Engine::Current().random().Range(minRotationFactor, maxRotationFactor);
}

} // namespace game
