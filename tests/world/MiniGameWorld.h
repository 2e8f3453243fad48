#pragma once

// What the drag-puzzle suites share: a signed-in client with the game's screens, the mini-game scene,
// and one finger on the engine's touches, placed by world points through the scene's camera.
#include "app/frontend/FrontEnd.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/TouchDispatcher.h"
#include "support/TestWorld.h"
#include "world/DragPuzzle.h"
#include "world/EditMode.h"
#include "world/MiniGameScene.h"
#include "world/PuzzleController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace world_test {

using Phase = engine::Touch::Phase;

struct MiniGameWorld {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::ostringstream out;
    frontend::FrontEnd frontEnd{engine, out};
    std::vector<engine::Json> journal;
    engine::Vector2 finger;
    std::string playFabId;

    MiniGameWorld() {
        engine.journal().SetSink(
            [this](const std::string& line) { journal.push_back(engine::Json::parse(line)); });
        world.Open("Login");
        playFabId = world.SignInAsGuest();
        EXPECT_FALSE(playFabId.empty());
    }

    void OpenGame(std::uint64_t seed = 1) {
        engine.random().Seed(seed);
        world.Open(std::string(game::kMiniGameScene));
        engine.RunFrames(2);
    }
    game::PuzzleController* Controller() {
        engine::Object* root = engine.scenes().FindObject("MiniGameCanvas");
        return root ? root->GetComponent<game::PuzzleController>() : nullptr;
    }
    // Piece n (from 1) of the board, whether placed or not.
    engine::Object& PieceObject(int n) { return *engine.scenes().FindObject("Piece" + std::to_string(n)); }
    game::DragPuzzle* Piece(int n) { return PieceObject(n).GetComponent<game::DragPuzzle>(); }
    engine::Object& Shadow(int n) { return *engine.scenes().FindObject("Shadow" + std::to_string(n)); }
    engine::Object& Handle(int n) { return *PieceObject(n).Find("Handle"); }
    std::string Screen() {
        frontEnd.Refresh();
        return frontEnd.screen().text;
    }
    bool Tap(const std::string& label) {
        const bool ok = frontEnd.Execute("tap " + label).ok;
        engine.RunFrames(2);
        return ok;
    }

    // One frame with the finger at a world point.
    void Touch(engine::Vector3 at, Phase phase, int tapCount = 1) {
        const engine::Vector2 screen = engine::Camera::Main()->WorldToScreenPoint(at);
        engine::Touch touch;
        touch.fingerId = 1;
        touch.position = screen;
        touch.deltaPosition = phase == Phase::Began ? engine::Vector2{} : screen - finger;
        touch.phase = phase;
        touch.tapCount = tapCount;
        finger = screen;
        engine.input().SetTouches({touch});
        engine.RunFrames(1);
    }
    void TapAt(engine::Vector3 at, int tapCount = 1) {
        Touch(at, Phase::Began, tapCount);
        Touch(at, Phase::Ended, tapCount);
    }
    // A point of the piece where a touch reaches it and nothing above it.
    engine::Vector3 PointOn(engine::Object& object) {
        auto* box = object.GetComponent<engine::BoxCollider2D>();
        EXPECT_NE(box, nullptr) << object.name();
        for (float y : {0.0f, 0.3f, -0.3f, 0.45f, -0.45f})
            for (float x : {0.0f, -0.3f, 0.3f, -0.45f, 0.45f}) {
                const engine::Vector3 local{x * box->size.x, y * box->size.y, 0};
                engine::Vector3 world = object.transform().position();
                const engine::Vector3 scale = object.transform().lossyScale();
                const float radians = object.transform().eulerAngles().z * std::numbers::pi_v<float> / 180.0f;
                const float lx = local.x * scale.x;
                const float ly = local.y * scale.y;
                world.x += lx * std::cos(radians) - ly * std::sin(radians);
                world.y += lx * std::sin(radians) + ly * std::cos(radians);
                if (engine::TouchDispatcher::Hit(engine.scenes(), {world.x, world.y}) == box)
                    return {world.x, world.y, 0};
            }
        ADD_FAILURE() << "no free point on " << object.name();
        return object.transform().position();
    }

    // Brings piece n to its shadow's size and angle with its handle, as a player does.
    void Fit(int n) {
        engine::Object& piece = PieceObject(n);
        TapAt(PointOn(piece)); // the handle shows
        ASSERT_TRUE(piece.GetComponent<game::EditMode>()->inEditMode);
        TapAt(PointOn(Handle(n)));
        TapAt(PointOn(Handle(n)), 2); // a double tap: its own size again
        const engine::Vector3 centre = piece.transform().position();
        Touch(PointOn(Handle(n)), Phase::Began);
        Touch({centre.x + 2, centre.y + 0.5f, 0}, Phase::Moved);
        Touch({centre.x + 3, centre.y, 0}, Phase::Moved); // straight to the right: no turn
        Touch({centre.x + 3, centre.y, 0}, Phase::Ended);
        TapAt(PointOn(piece)); // the handle goes; the piece's checks run
        ASSERT_FALSE(piece.GetComponent<game::EditMode>()->inEditMode);
    }
    // Holds the piece, drags it to target and lets it go there.
    void DragTo(engine::Object& piece, engine::Vector3 target) {
        const engine::Vector3 start = PointOn(piece);
        Touch(start, Phase::Began);
        for (int frame = 0; frame < 20; ++frame)
            Touch(start, Phase::Stationary);
        for (int frame = 0; frame < 60; ++frame)
            Touch(target, frame == 0 ? Phase::Moved : Phase::Stationary);
        Touch(target, Phase::Ended);
        engine.input().SetTouches({});
        engine.RunFrames(30);
    }
    // Piece n onto its shadow.
    void Drag(int n) { DragTo(PieceObject(n), Shadow(n).transform().position()); }
    // The arguments "RewardMiniGame" was called with.
    std::vector<engine::Json> RewardCalls() const {
        std::vector<engine::Json> calls;
        for (const engine::Json& line : journal)
            if (line.value("kind", "") == "backend.call" && line.value("name", "") == "RewardMiniGame")
                calls.push_back(line["argument"]);
        return calls;
    }
};

} // namespace world_test
