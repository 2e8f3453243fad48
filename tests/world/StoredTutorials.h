#pragma once

#include "engine/Engine.h"
#include "engine/Json.h"
#include "platform/backend/BackendTypes.h"
#include "support/TestWorld.h"
#include "world/TutorialsRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace testing_support {

// The tutorial record the backend holds for the signed-in player; none when it holds no
// "TutorialsProgress" or the record does not read.
inline std::optional<game::TutorialsProgress> StoredTutorials(TestWorld& world) {
    using game::TutorialsProgress;
    std::optional<TutorialsProgress> stored;
    bool done = false;
    world.backend().GetUserData(
        {TutorialsProgress::kKey}, std::nullopt,
        [&](const platform::backend::UserData& data) {
            if (const std::string* text = platform::backend::FindValue(data, TutorialsProgress::kKey))
                if (auto read = engine::ReadRecord<TutorialsProgress>(*text))
                    stored = *read;
            done = true;
        },
        [&](auto&) { done = true; });
    EXPECT_TRUE(world.engine().RunUntil([&] { return done; }, 1.0));
    return stored;
}

} // namespace testing_support
