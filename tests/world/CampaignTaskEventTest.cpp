/*
 * Checks that a raised task result reaches the listeners of the campaign manager's static event in
 * the order they were added, and that removing one by the token Add returned leaves the other
 * served.
 */
#include "support/TestWorld.h"
#include "world/CampaignManager.h"

#include <gtest/gtest.h>

namespace {

using game::CampaignManager;

TEST(CampaignTaskEventTest, ARaiseReachesEveryListenerInOrderWithItsOneEntry) {
    testing_support::TestWorld world;
    CampaignManager::RaiseTaskEnded("Boss", "Finish"); // nobody listens: nothing happens
    std::vector<std::string> heard;
    auto first = CampaignManager::taskEndedEvent().Add([&](const CampaignManager::TaskTable& table) {
        ASSERT_EQ(table.size(), 1u);
        heard.push_back("first " + table.begin()->first + "=" + table.begin()->second);
    });
    CampaignManager::taskEndedEvent().Add(
        [&](const CampaignManager::TaskTable& table) { heard.push_back("second " + table.at("Stage")); });
    CampaignManager::RaiseTaskEnded("Stage", "Hard");
    // The second raise reuses the key with another value. The first listener's size check shows
    // that each raise carries a table of its own, with nothing left from the one before.
    CampaignManager::RaiseTaskEnded("Stage", "10");
    EXPECT_EQ(heard,
              (std::vector<std::string>{"first Stage=Hard", "second Hard", "first Stage=10", "second 10"}));
    CampaignManager::taskEndedEvent().Remove(first);
    heard.clear();
    CampaignManager::RaiseTaskEnded("Stage", "Hard");
    EXPECT_EQ(heard, (std::vector<std::string>{"second Hard"}));
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
