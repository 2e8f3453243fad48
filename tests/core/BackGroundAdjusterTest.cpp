/*
 * Checks which of two pictures a background gets for the screen's size. The choice rests on width
 * divided by height as whole numbers: 2 takes the wide picture, any other result the narrow one.
 * The adjuster chooses by itself once frames run, or at once when AddCorrectBackground hands it a
 * pair.
 */
#include "core/BackGroundAdjuster.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using game::BackGroundAdjuster;
using testing_support::TestWorld;

BackGroundAdjuster& Adjuster(engine::Image* image) {
    engine::Object& screen = engine::Object::Create("SkinShop");
    auto& adjuster = screen.AddComponent<BackGroundAdjuster>();
    adjuster.backgroundImage = image;
    adjuster.twoAspectRatioImage = "Wide";
    adjuster.oneAspectRatioImage = "Narrow";
    return adjuster;
}

TEST(BackGroundAdjusterTest, WholeNumberRatioOfTwoTakesTheWidePicture) {
    struct Case {
        int width;
        int height;
        const char* sprite;
    };
    // 2400 / 1080 and 3200 / 1080 both drop to 2. 1920 / 1080 drops to 1, 3240 / 1080 is 3 and
    // 1080 / 2400 is 0, so those three are narrow.
    const Case cases[] = {
        {2400, 1080, "Wide"},   // 2.22
        {1920, 1080, "Narrow"}, // 1.78
        {3200, 1080, "Wide"},   // 2.96
        {3240, 1080, "Narrow"}, // exactly 3
        {2160, 1080, "Wide"},   // exactly 2
        {1080, 2400, "Narrow"}, // portrait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TestWorld world;
        BackGroundAdjuster::SetScreenSize(c.width, c.height);
        engine::Object& holder = engine::Object::Create("Background");
        engine::Image& image = engine::MakeImage(holder, "Image", "Placeholder");
        Adjuster(&image);
        // The fields are set before this frame, in which the adjuster replaces the placeholder.
        world.engine().RunFrames(1);
        EXPECT_EQ(image.sprite, c.sprite);
    }
}

TEST(BackGroundAdjusterTest, GivenPicturesTheDefaultScreenAndRefusedSizes) {
    TestWorld world;
    EXPECT_EQ(BackGroundAdjuster::GetScreenSize().width, 2400); // until the platform says otherwise
    EXPECT_EQ(BackGroundAdjuster::GetScreenSize().height, 1080);
    engine::Object& holder = engine::Object::Create("Background");
    engine::Image& image = engine::MakeImage(holder, "Image", "Placeholder");
    BackGroundAdjuster& adjuster = Adjuster(&image);
    adjuster.AddCorrectBackground("SkinWide", "SkinNarrow");
    EXPECT_EQ(image.sprite, "SkinWide");

    // A height of zero could not be divided by. The size is refused with one logged fault and the
    // earlier one stays.
    BackGroundAdjuster::SetScreenSize(1920, 0);
    EXPECT_EQ(world.log().Faults().size(), 1u);
    adjuster.AddCorrectBackground("SkinWide", "SkinNarrow");
    EXPECT_EQ(image.sprite, "SkinWide"); // the screen stayed 2400 x 1080

    BackGroundAdjuster& without = Adjuster(nullptr);
    without.AddCorrectBackground("SkinWide", "SkinNarrow"); // nothing to set, nothing happens
    world.engine().RunFrames(1);
    // Still the one fault from the refused size, so the missing image added none.
    EXPECT_EQ(world.log().Faults().size(), 1u);
}

} // namespace
