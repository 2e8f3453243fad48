#pragma once

#include "engine/Clock.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "world/EventRecords.h"
#include "world/EventStatusScreen.h"
#include "world/LevelDetails.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Object;
class Text;
class Toggle;
} // namespace engine

namespace game {

class ShopItemHandler;

// The event screen of the town, with three sides: the event's stages with the day's entries, their
// unlocking with tickets and their start (the battle's price and checks are the backend's); the event
// buffs, with the running buff's time left, each window's next opening and the activation of the open
// one; and the event shop, paid in the event's own items.
class Buff_Shop_EventsManager : public EventStatusScreen {
public:
    static constexpr const char* kObjectName = "EventScreen";
    static constexpr const char* kTicket = "EclipseTicket";
    static constexpr const char* kCoin = "EclipseCoin";
    static constexpr const char* kUpdateEventPersonalData = "UpdateEventPersonalData";
    static constexpr const char* kUnlockEventStage = "UnlockEventStage";
    static constexpr const char* kActivateEventBuff = "ActivateEventBuff";
    static constexpr const char* kLunar = "Lunar";
    static constexpr std::int32_t kUnlockCost = 3;

    engine::Handle<engine::Object> eventPanel;
    engine::Handle<engine::Object> shopPanel;
    engine::Handle<engine::Object> buffPanel;
    engine::Handle<engine::Text> tickets;
    engine::Handle<engine::Text> score;
    engine::Handle<engine::Text> entriesText;
    engine::Handle<engine::Object> stageParents;
    std::string eventStageView; // the row template
    engine::Handle<engine::Toggle> hardModeToggle;
    std::optional<EventPersonalData> eventPersonalData;

    // The buff side.
    std::vector<engine::Handle<engine::Button>> buffButtons; // "Lunar", then every other buff
    std::vector<engine::Handle<engine::Text>> buffCooldowns; // one per window of "EventBuffs"
    engine::Handle<engine::Text> buffTime;
    std::vector<PlayerBuff> playerBuffs;
    engine::UtcTime buffEnd{};

    // The shop side.
    std::string shopItemTemplate;
    engine::Handle<engine::Object> shopListParent;
    std::vector<engine::Handle<ShopItemHandler>> shopItems;
    engine::Handle<engine::Object> infoPanel;
    engine::Handle<engine::Text> itemName;
    engine::Handle<engine::Text> itemAttack;
    engine::Handle<engine::Text> itemHealth;
    engine::Handle<engine::Text> itemDefense;
    engine::Handle<engine::Text> itemDescription;

    void Start() override;

    void OpenEventPanel();
    void UnlockLevel(std::int32_t stage);
    void PlayLevel(std::int32_t stage);
    void UpdateEventPersonalData(std::function<void()> onDone = {});
    void OnShopClicked();
    void OnBackClicked();

    void UpdateBuffDuration(std::function<void()> onDone = {});
    void OnBuffsClicked();
    void OnBuffActivateClicked(engine::Button* clicked);

    void SetupShop();
    void OnBuyClicked(const ShopItemData& offer);
    void OnInfoClicked(const ShopItemData& offer);

    // The rows of the stage list, in stage order.
    std::vector<engine::Object*> StageRows() const;
    bool buffTimerRunning() const { return buffTimer_.has_value(); }

    // The screen with its entry button under entries and its hidden panels under panels.
    static Buff_Shop_EventsManager& Build(engine::Object& entries, engine::Object& panels);

protected:
    EventStatusRow StatusRow() const override;

private:
    void UpdateCounts();
    void ApplyPersonalData(const engine::Json& value, const char* function);
    void BuildStageList();
    void ReadStoredPersonalData();
    engine::Routine RunningBuffTimer();
    engine::Routine Cooldown(engine::Handle<engine::Text> text, engine::SystemClock::duration span);

    std::optional<engine::RoutineHandle> buffTimer_;
    std::vector<engine::RoutineHandle> cooldowns_;
};

} // namespace game
