#pragma once

// The base of the road tests: each test gets a folder of its own (named by the test and the process, so
// parallel runs never share one) with an empty data folder in it, removed after the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace app_test {

class RoadFolderTest : public testing::Test {
protected:
    std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) /
        ("orrindale-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
         std::to_string(::getpid()));

    void SetUp() override {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "data");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

} // namespace app_test
