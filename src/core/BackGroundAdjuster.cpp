/*
 * Holds one screen size for all adjusters and chooses between two sprite names from it at the
 * moment of the call, so a later size change does not repaint a background by itself.
 */
#include "core/BackGroundAdjuster.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Statics.h"

namespace game {

namespace {
engine::Static<BackGroundAdjuster::ScreenSize> screen;
}

void BackGroundAdjuster::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        engine::Log::Failure("Refused screen size {} x {}: both sides must be positive", width, height);
        return;
    }
    *screen = ScreenSize{width, height};
}

BackGroundAdjuster::ScreenSize BackGroundAdjuster::GetScreenSize() {
    return *screen;
}

void BackGroundAdjuster::AddCorrectBackground(const std::string& twoAspectRatio,
                                              const std::string& oneAspectRatio) {
    engine::Image* image = backgroundImage.Get();
    if (!image)
        return;
    const ScreenSize size = GetScreenSize();
    // Integer division drops the remainder: 1920 / 1080 gives 1 and 3240 / 1080 gives 3, so both
    // take the second picture.
    image->sprite = size.width / size.height == 2 ? twoAspectRatio : oneAspectRatio;
}

} // namespace game
