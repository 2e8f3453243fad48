/*
 * Assembles the puzzle scene in code: the camera, the canvas with its controller, texts and
 * panels, then the pieces and shadows, and last the board with its dealer. Pieces fill a grid on
 * the left and shadows the same grid on the right. Each piece is wired to its own shadow and to
 * the controller and tip texts that all pieces share. The pieces and shadows get no sprite here;
 * the dealer receives the picture names and the limits for scale and rotation.
 */
#include "world/MiniGameScene.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "world/DragPuzzle.h"
#include "world/EditMode.h"
#include "world/MiniGameScoreScreen.h"
#include "world/PuzzleController.h"
#include "world/RotateAndPinchZoom.h"
#include "world/SortPosition.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

constexpr const char* kHelpText =
    "Drag every piece onto its shadow. Hold a piece to move it. Tap a piece for its handle: drag the "
    "handle to turn the piece, pinch to resize it, double-tap the handle for its own size. A piece "
    "settles when its size and angle match the shadow's.";
constexpr int kPictures = 4; // PuzzlePiece_1 to PuzzlePiece_4
constexpr int kPieceSortingOrder = 1;
// Higher than the pieces' order, so that a neighbouring piece does not cover a handle.
constexpr int kHandleSortingOrder = 10;

// Where the n-th of count cells of a square grid lies, the grid centred on centreX.
engine::Vector3 Cell(int n, int count, float centreX) {
    // At least one column, because the row count divides by it even when count is 0. Four cells
    // give 2 columns and 2 rows; five give 3 columns and 2 rows, the last row partly empty.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
    const int rows = (count + columns - 1) / columns;
    // Cells stand 2.5 apart until the grid would grow too wide: 3 columns narrow them to about
    // 2.33 and 4 columns to 1.75.
    const float spacing = std::min(2.5f, 7.0f / static_cast<float>(columns));
    const int column = n % columns;
    const int row = n / columns;
    // Row 0 is the top one. Of four cells, cell 3 lies in column 1 and row 1, which puts it 1.25
    // right of centreX and 1.25 below the middle.
    return {centreX + (static_cast<float>(column) - static_cast<float>(columns - 1) / 2) * spacing,
            (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * spacing, 0};
}

engine::Object& Shadow(engine::Scene& scene, int n, int count) {
    engine::Object& shadow = scene.CreateObject("Shadow" + std::to_string(n + 1));
    // Pieces use the same grid around -4.5, so each shadow starts 9 units to the right of its
    // piece.
    shadow.transform().localPosition = Cell(n, count, 4.5f);
    auto& renderer = shadow.AddComponent<engine::SpriteRenderer>();
    renderer.color = {0, 0, 0, 0.5f};
    return shadow;
}

void Piece(engine::Scene& scene, int n, int count, engine::Object& shadow, PuzzleController& controller,
           engine::Text& scaleTip, engine::Text& rotationTip) {
    engine::Object& piece = scene.CreateObject("Piece" + std::to_string(n + 1));
    piece.transform().localPosition = Cell(n, count, -4.5f);
    piece.AddComponent<engine::SpriteRenderer>().sortingOrder = kPieceSortingOrder;
    piece.AddComponent<engine::BoxCollider2D>();
    auto& drag = piece.AddComponent<DragPuzzle>();
    drag.puzzleController = &controller;
    drag.targetShadow = &shadow;
    drag.scaleTipsText = &scaleTip;
    drag.rotationTipsText = &rotationTip;
    auto& edit = piece.AddComponent<EditMode>();

    // As a child, the handle follows the piece when it moves, turns or is resized; its offset and
    // size are measured in the piece's own units.
    engine::Object& handle = piece.AddChild("Handle");
    handle.transform().localPosition = {0.6f, 0.6f, 0};
    handle.transform().localScale = {0.4f, 0.4f, 1};
    auto& sprite = handle.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = "PuzzleHandle";
    sprite.sortingOrder = kHandleSortingOrder;
    // A collider separate from the piece's, so that a touch on the handle can be told from one on
    // the piece.
    handle.AddComponent<engine::BoxCollider2D>();
    handle.AddComponent<RotateAndPinchZoom>().parentObject = &piece;
    edit.spinAndScaleButtons = &handle;
}

} // namespace

void BuildMiniGameScene(engine::Scene& scene, int pieces) {
    engine::Object& camera = scene.CreateObject("Main Camera");
    camera.transform().localPosition = {0, 0, -10};
    camera.AddComponent<engine::Camera>();

    engine::Object& root = scene.CreateObject("MiniGameCanvas");
    root.AddComponent<engine::Canvas>();
    auto& controller = root.AddComponent<PuzzleController>();
    engine::MakeText(root, "Title", "The picture puzzle");
    engine::MakeText(root, "TimeLabel", "Time");
    controller.gameTime = &engine::MakeText(root, "GameTime", "00:00");
    engine::MakeText(root, "ScoreLabel", "Score");
    controller.gameScore = &engine::MakeText(root, "GameScore", "0");
    engine::Text& scaleTip = engine::MakeText(root, "ScaleTip", "");
    engine::Text& rotationTip = engine::MakeText(root, "RotationTip", "");
    engine::MakeButton(root, "LeaveButton", "Leave")
        .onClick.AddPersistentListener(engine::Wire(&controller, &PuzzleController::LeaveGame));

    engine::Object& help = engine::MakePanel(root, "HelpPanel");
    engine::MakeText(help, "Title", "How to play");
    engine::MakeText(help, "Text", kHelpText);
    // The listener outlives this function, so it keeps a handle to the panel and not the local
    // reference.
    engine::MakeButton(help, "CloseButton", "Got it")
        .onClick.AddPersistentListener(
            [panel = engine::Handle<engine::Object>(&help)] { engine::Show(panel, false); });
    help.SetActive(false);
    controller.gameInfoPanel = &help;
    controller.scoreScreen = &MiniGameScoreScreen::Build(root);

    // The shadow is created as an argument and therefore exists before the piece that has to point
    // to it.
    for (int n = 0; n < pieces; ++n)
        Piece(scene, n, pieces, Shadow(scene, n, pieces), controller, scaleTip, rotationTip);

    engine::Object& board = scene.CreateObject("Board");
    auto& dealer = board.AddComponent<SortPosition>();
    // The pictures repeat on boards of more than four pieces: the sixth, n = 5, gets
    // PuzzlePiece_2.
    for (int n = 0; n < pieces; ++n)
        dealer.puzzleItems.push_back("PuzzlePiece_" + std::to_string(n % kPictures + 1));
    dealer.autodestroy = true;
    dealer.minScaleFactor = 1;
    dealer.maxScaleFactor = 3;
    dealer.minRotationFactor = 30;
    dealer.maxRotationFactor = 150;
}

} // namespace game
