#pragma once

namespace engine {
class Object;
}

namespace game {

// The town's daily rewards: the panel the "DailyRewards" building opens (the daily missions' cards and
// complete-all button, the strip of login gifts with its receive button, the daily archer), the prize
// panel of a due gift over the town, and the dots of the building's entry. The services of each part
// (DailyMissions, ProgressiveRewards, DailyArcher, RewardsNotificator) stand in the town, so their checks
// run on each visit.
class DailyRewardsPanel {
public:
    static constexpr const char* kPanelName = "DailyRewardsPanel";
    static constexpr const char* kPrizePanelName = "GiftPrizePanel";
    static constexpr int kGiftDays = 31;

    // Builds it all under the town's root; entry is the building whose button opens it (its dots go
    // there), or null.
    static void Build(engine::Object& root, engine::Object* entry);
    // The building's action: shows the panel of the current town.
    static void Open();
    static void Close();
};

} // namespace game
