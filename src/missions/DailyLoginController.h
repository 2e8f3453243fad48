#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

// The player's daily login record (read-only data "DailyLogin"); times "M/d/yyyy h:mm:ss tt", UTC.
struct DailyLogin {
    static constexpr const char* kKey = "DailyLogin";
    std::string resetTime;
    std::string weeklyResetTime;
    std::int32_t collectedPoints = 0;
    bool canCollect = false;
};
RECORD_JSON(DailyLogin, resetTime, weeklyResetTime, collectedPoints, canCollect)

// One day's reward (title data "DailyLoginRewards", {"Items":[...]}).
struct ItemInformation {
    std::string itemCatalog;
    std::string itemId; // also the name of its picture
    std::int32_t amount = 0;
};
RECORD_JSON(ItemInformation, itemCatalog, itemId, amount)

struct DailyLoginData {
    DailyLogin dailyLogin;
    std::vector<ItemInformation> itemInformations;
};

// One day's cell.
struct DailyLoginItemView {
    engine::Handle<engine::Text> amountText;
    engine::Handle<engine::Image> itemImage;
    engine::Handle<engine::Object> collectedMark;

    void Setup(const ItemInformation& itemInformation, bool isCollected) const;
};

struct DailyLoginView {
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Text> timer;
    engine::Handle<engine::Text> weeklyTimer;
    engine::Handle<engine::Button> claimButton;
    std::vector<DailyLoginItemView> dailyLoginItemViews;
    engine::Handle<engine::Object> rewardPanel;

    void Setup(const std::vector<ItemInformation>& itemInformations, const DailyLogin& dailyLogin) const;
};

// The daily login (the added scene "DailyLoginPanel"): the week's rewards with their collected marks,
// the claim while it is due, and the countdowns to the daily (00:00 UTC) and weekly (Monday 00:00 UTC)
// resets on the device's UTC clock. The record is rebuilt on the client from the stored one; the backend
// decides the claim.
class DailyLoginController : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "DailyLoginPanel";
    static constexpr const char* kRewardsKey = "DailyLoginRewards";
    static constexpr const char* kClaimDailyLogin = "ClaimDailyLogin";
    static constexpr std::size_t kDays = 7;

    DailyLoginData dailyLoginData;
    DailyLoginView dailyLoginView;

    void Start() override;

    void OpenPanel();
    void ClosePanel();
    void Claim();
    // Re-reads the record and rebuilds the screen.
    void UpdateDailyLogin();
    // The rebuild of a read (stored: the record's text, or none) at the device's UTC time.
    void Rebuild(const std::string* stored);

    // The countdown texts as they stand at the device's present UTC time.
    void TickDaily();
    void TickWeekly();

    static void Build(engine::Scene& scene);

private:
    engine::Routine DailyCountdown();
    engine::Routine WeeklyCountdown();

    engine::RoutineHandle daily_;
    engine::RoutineHandle weekly_;
};

} // namespace game
