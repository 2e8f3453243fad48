#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <string>

namespace engine {
class Image;
}

namespace game {

// Picks a screen's background by the screen's shape: the 2:1 picture when the width holds the height
// exactly twice in whole numbers (2400 x 1080, 3200 x 1080), the other picture otherwise.
class BackGroundAdjuster : public engine::Behaviour {
public:
    struct ScreenSize {
        int width = 2400;
        int height = 1080;
    };

    engine::Handle<engine::Image> backgroundImage;
    std::string twoAspectRatioImage; // sprite for a 2:1 screen
    std::string oneAspectRatioImage; // sprite for other screens

    void Start() override { AddCorrectBackground(twoAspectRatioImage, oneAspectRatioImage); }

    // The same choice with the given sprites.
    void AddCorrectBackground(const std::string& twoAspectRatio, const std::string& oneAspectRatio);

    // The screen in pixels. The headless engine has no screen of its own, so the platform (or a test)
    // says what it is; a size without both sides positive is refused with a logged error.
    static void SetScreenSize(int width, int height);
    static ScreenSize GetScreenSize();
};

} // namespace game
