#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Routine.h"
#include "missions/BattlePassViewObject.h"

#include <cstdint>
#include <functional>
#include <optional>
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

struct BattlePassItem {
    std::string name; // a translation term
    std::string desc; // a translation term
    std::string icon;
    std::string itemId; // for a currency, its code
    std::string catalog;
    std::int32_t amount = 0;
    bool claimed = false;
    std::int32_t tier = 0; // from 1
};
RECORD_JSON(BattlePassItem, name, desc, icon, itemId, catalog, amount, claimed, tier)

// The player's pass (read-only data "BattlePass"); endDate "M/d/yyyy h:mm:ss tt", UTC.
struct BattlePass {
    static constexpr const char* kKey = "BattlePass";
    static constexpr std::int32_t kExpPerTier = 1000;
    std::vector<BattlePassItem> normalBattlePassItems;
    std::vector<BattlePassItem> premiumBattlePassItems;
    std::int32_t tiers = 0;
    std::int32_t currentTier = 0; // from 0: the tier in progress
    std::int32_t exp = 0;
    std::string endDate;
    bool started = false;
    float version = 0;
};
RECORD_JSON(BattlePass, normalBattlePassItems, premiumBattlePassItems, tiers, currentTier, exp, endDate,
            started, version)

struct BattlePassResult {
    std::vector<BattlePassItem> battlePassItems; // what the claim granted
    BattlePass battlePass;
};
RECORD_JSON(BattlePassResult, battlePassItems, battlePass)

struct BattlePassData {
    BattlePass battlePass;
};

// One tier's cell: the free and the premium reward and the bar.
class BattlePassItemView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Missions/BattlePassItem";
    using OnSelect =
        std::function<void(const std::string& name, const std::string& sprite, const std::string& desc)>;

    engine::Handle<engine::Text> tier;
    BattlePassViewObject freeBattlePassViewObject;
    BattlePassViewObject premiumBattlePassViewObject;
    engine::Handle<engine::Image> expFill;
    engine::Handle<engine::Image> emptyBar;
    engine::Handle<engine::Image> fillBar;
    std::vector<BattlePassBars> battlePassBars;

    void Setup(std::int32_t tierNumber, std::int32_t nextTier, std::int32_t exp, bool endPoint);
    void SetupFreeItem(const BattlePassItem& item, OnSelect onClick) {
        SetupItem(freeBattlePassViewObject, item, std::move(onClick));
    }
    void SetupPremiumItem(const BattlePassItem& item, OnSelect onClick) {
        SetupItem(premiumBattlePassViewObject, item, std::move(onClick));
    }

    static void BuildTemplate(engine::Object& root);

private:
    static void SetupItem(BattlePassViewObject& cell, const BattlePassItem& item, OnSelect onClick);
};

struct BattlePassView {
    engine::Handle<engine::Object> panel;
    std::string battlePassItemView; // the cell's template
    engine::Handle<engine::Object> contentParent;
    engine::Handle<engine::Button> claimButton;
    engine::Handle<engine::Button> activePreiumButton;
    engine::Handle<engine::Image> selectedReward;
    engine::Handle<engine::Text> selectedRewardText;
    engine::Handle<engine::Text> timer;
    engine::Handle<engine::Text> exp;
    engine::Handle<engine::Image> expProgress;
    engine::Handle<engine::Text> currentTier;
    engine::Handle<engine::Object> battlePassButton; // the town's button, when there is one

    void Setup(const BattlePass& battlePass);
    void OpenPanel(std::int32_t tier, bool gotPremium);
    void UpdateTimer(const std::string& text);
    void ChangeRewardHolder(const std::string& name, const std::string& icon, const std::string& desc);
};

// The battle pass (the added scene "BattlePassPanel"): a cell per tier with its free and premium reward,
// the progress in the tier, the time left on the device's UTC clock, and the claim of everything reached.
// The backend creates the pass and grants the rewards; every inventory refresh reads the pass again.
class BattlePassController : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "BattlePassPanel";
    static constexpr const char* kCreateBattlePass = "CreateBattlePass";
    static constexpr const char* kClaimBattlePass = "ClaimBattlePass";
    static constexpr const char* kPremiumItem = "Premium2023";

    BattlePassView battlePassView;
    std::optional<BattlePassData> battlePassData;

    void Start() override;
    void OnDestroy() override;

    void CreateBattlePass();
    void UpdateBattlePass();
    void OpenPanel();
    void ClaimRewards();
    void ClosePanel();
    // Keeps and shows a pass, and counts down to its end.
    void Keep(BattlePass battlePass);
    void TickTimer();

    static void Build(engine::Scene& scene);

private:
    engine::Routine Countdown();

    engine::EventToken inventoryToken_{};
    bool listening_ = false;
    engine::RoutineHandle countdown_;
};

} // namespace game
