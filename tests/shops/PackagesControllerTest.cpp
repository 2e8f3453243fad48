// Unlocking a hot-deal package through the request layer, with and without the packages screen.
#include "ShopsTestWorld.h"

#include "engine/DateText.h"
#include "sandbox/backend/ShopFunctions.h"
#include "shops/PackagesController.h"

#include <chrono>

namespace shops_test {
namespace {

using game::PackagesController;

// Build leaves a controller whose start-up traffic is finished and forgotten, so each test counts
// only the calls that it causes itself. Names reduces the controller's list to package names,
// which makes one comparison cover both the length and the content.
struct PackagesControllerTest : ShopsWorld {
    // The controller with its panel, once its start-up reads (the catalogue, then the packages) are in.
    PackagesController& Build() {
        engine::Object& canvas = LoginScene().CreateObject("Canvas");
        PackagesController& controller = PackagesController::Build(canvas);
        engine.RunFrames(1);
        // The packages are the second start-up read, so the first journalled GetUserReadOnlyData
        // means that the catalogue read is already behind. The further frames below give the
        // controller time to handle the answer.
        EXPECT_TRUE(engine.RunUntil([&] { return CallsNamed("GetUserReadOnlyData").size() == 1; }, 2.0));
        engine.RunFrames(2);
        // Without this the start-up read would stay in the record, and the checks that a failed
        // unlock reads nothing would see it.
        calls.clear();
        return controller;
    }
    std::vector<std::string> Names(const PackagesController& controller) {
        std::vector<std::string> names;
        for (const auto& info : controller.GetPackageInfos())
            names.push_back(info.packageName);
        return names;
    }
};

TEST_F(PackagesControllerTest, AnUnlockIsSentAndALiveControllerReadsThePackagesAgain) {
    PackagesController& controller = Build();
    ASSERT_EQ(PackagesController::Instance(), &controller);

    PackagesController::UpdatePackage("knight.deal");
    ASSERT_TRUE(engine.RunUntil([&] { return !controller.GetPackageInfos().empty(); }, 2.0));
    // CallsNamed returns arguments as dumped JSON, so a plain string argument keeps its quotation
    // marks in the expected text.
    EXPECT_EQ(CallsNamed("UnlockPackage"), std::vector<std::string>{"\"knight.deal\""});
    ASSERT_EQ(Names(controller), std::vector<std::string>{"knight.deal"});
    // The expected expiry is counted from the test world's default time and not from the wall
    // clock, so it is the same on every run.
    EXPECT_EQ(controller.GetPackageInfos()[0].expiryDate,
              engine::ToInvariantText(testing_support::TestWorld::DefaultNow() + sandbox::kPackageLifetime));
    EXPECT_EQ(PopupText(), "");
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());

    // A refusal shows its message and the list is read again all the same.
    const std::size_t readsBefore = CallsNamed("GetUserReadOnlyData").size();
    // The same package a second time is what provokes the refusal. The first unlock already caused
    // one read, hence the comparison with the count taken just before.
    PackagesController::UpdatePackage("knight.deal");
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), sandbox::kPackageAlreadyUnlocked);
    EXPECT_EQ(CallsNamed("GetUserReadOnlyData").size(), readsBefore + 1);
    EXPECT_EQ(Names(controller), std::vector<std::string>{"knight.deal"});
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(PackagesControllerTest, WithoutAControllerTheUnlockIsSentAndNothingIsRead) {
    // Build was not called, so no controller exists here and the client has no list to inspect.
    // The test looks into the sandbox's store instead.
    PackagesController::UpdatePackage("hero.deal3");
    engine.RunFor(0.5);
    EXPECT_EQ(CallsNamed("UnlockPackage"), std::vector<std::string>{"\"hero.deal3\""});
    EXPECT_TRUE(CallsNamed("GetUserReadOnlyData").empty());
    const auto stored = world.sandbox().store().GetValue(playFabId, sandbox::DataKind::ReadOnly,
                                                         sandbox::kCurrentPackagesKey);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->Value.find("hero.deal3"), std::string::npos);

    PackagesController::UpdatePackage("paladin.deal");
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), sandbox::kUnknownPackage);
    EXPECT_TRUE(CallsNamed("GetUserReadOnlyData").empty());
}

TEST_F(PackagesControllerTest, ATransportFailureShowsTheTimeOutAndReadsNothing) {
    PackagesController& controller = Build();
    // The failure has to be armed before the unlock is sent, because it strikes the next call of
    // that name.
    world.backend().FailNext("UnlockPackage");
    PackagesController::UpdatePackage("knight.deal");
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), game::PlayfabManager::kConnectionTimeOut);
    // Unlike a refusal by the backend, which is followed by a read, a lost call leaves the list as
    // it was. The store holds no packages entry either, so the unlock took no effect on the
    // backend.
    EXPECT_TRUE(CallsNamed("GetUserReadOnlyData").empty());
    EXPECT_TRUE(controller.GetPackageInfos().empty());
    EXPECT_FALSE(world.sandbox().store().GetValue(playFabId, sandbox::DataKind::ReadOnly,
                                                  sandbox::kCurrentPackagesKey));
}

} // namespace
} // namespace shops_test
