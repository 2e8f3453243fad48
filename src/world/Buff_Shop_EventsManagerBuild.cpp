// The event screen as the town holds it: its entry button and its three hidden sides.
#include "world/Buff_Shop_EventsManager.h"

#include "backend/LoginManager.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "world/EventStageView.h"
#include "world/ShopItemHandler.h"

namespace game {

namespace {

// As many cooldown texts as the title data has buff windows.
std::size_t WindowCount() {
    // Counted while the screen is being built, so the title data must be in by then. A missing key
    // or unreadable windows give no texts at all.
    const auto& titleData = LoginManager::titleData();
    const auto found = titleData.find(std::string(protocol::event_buffs::kTitleKey));
    if (found == titleData.end())
        return 0;
    const auto windows = protocol::event_buffs::ReadWindows(found->second);
    return windows ? windows->size() : 0;
}

// The panel becomes a child of parent and starts inactive; the caller goes on filling it through
// the returned reference while it is hidden.
engine::Object& HiddenPanel(engine::Object& parent, const char* name, const char* title) {
    engine::Object& panel = engine::MakePanel(parent, name);
    engine::MakeText(panel, "Title", title);
    panel.SetActive(false);
    return panel;
}

// Two listeners share the button: the first hides the given panel, the second plays the click
// through the screen. The panel is captured as a handle, since the reference does not outlive this
// call. The label may differ, but the object is named "BackButton" either way.
void CloseButton(engine::Object& panel, Buff_Shop_EventsManager& screen, const char* label = "Back") {
    const engine::Handle<engine::Object> target(&panel);
    engine::Button& close = engine::MakeButton(panel, "BackButton", label);
    close.onClick.AddPersistentListener([target] { engine::Show(target, false); });
    close.onClick.AddPersistentListener(engine::Wire(&screen, &Buff_Shop_EventsManager::OnBackClicked));
}

} // namespace

Buff_Shop_EventsManager& Buff_Shop_EventsManager::Build(engine::Object& entries, engine::Object& panels) {
    engine::Object& holder = entries.AddChild(kObjectName);
    // Kept inactive while the handles are filled in and switched on as the last step, because
    // Start already needs the shop's template and parent.
    holder.SetActive(false);
    auto& screen = holder.AddComponent<Buff_Shop_EventsManager>();
    screen.eventStageView = EventStageView::kTemplate;
    screen.shopItemTemplate = ShopItemHandler::kTemplate;

    engine::Button& open = engine::MakeButton(holder, "EventButton", "Event");
    open.onClick.AddPersistentListener(engine::Wire(&screen, &Buff_Shop_EventsManager::OpenEventPanel));
    // An inherited field: the entry button is handed to the status part of the screen.
    screen.openPanelButton = &open.gameObject();

    engine::Object& event = HiddenPanel(panels, "EventPanel", "The eclipse event");
    screen.eventPanel = &event;
    screen.infoText = &engine::MakeText(event, "Info", "");
    screen.BuildCountdown(event);
    engine::MakeText(event, "TicketsLabel", "Tickets");
    screen.tickets = &engine::MakeText(event, "Tickets", "0");
    engine::MakeText(event, "ScoreLabel", "Eclipse coins");
    screen.score = &engine::MakeText(event, "Score", "0");
    engine::MakeText(event, "EntriesLabel", "Entries left today");
    // Empty until ApplyPersonalData writes the first record's entries.
    screen.entriesText = &engine::MakeText(event, "Entries", "");
    // Starts switched off, so PlayLevel asks for the normal stage type until the player changes
    // it.
    screen.hardModeToggle = &engine::MakeToggle(event, "HardMode", "Hard mode", false);
    // Holds the stage rows alone: BuildStageList destroys all children of this object at each
    // rebuild, so a fixed widget placed here would be lost.
    screen.stageParents = &event.AddChild("Stages");
    engine::MakeButton(event, "ShopButton", "Event shop")
        .onClick.AddPersistentListener(engine::Wire(&screen, &Buff_Shop_EventsManager::OnShopClicked));
    engine::MakeButton(event, "BuffsButton", "Buffs")
        .onClick.AddPersistentListener(engine::Wire(&screen, &Buff_Shop_EventsManager::OnBuffsClicked));
    CloseButton(event, screen, "Close");

    engine::Object& buff = HiddenPanel(panels, "BuffPanel", "Event buffs");
    screen.buffPanel = &buff;
    engine::MakeText(buff, "BuffTimeLabel", "Running buff");
    screen.buffTime = &engine::MakeText(buff, "BuffTime", "");
    engine::Object& cooldowns = buff.AddChild("Cooldowns");
    // The text at index i belongs to window i, as OnBuffsClicked pairs them by index; just the
    // object names count from 1, so window 0 has "Cooldown1".
    for (std::size_t i = 0, n = WindowCount(); i < n; ++i)
        screen.buffCooldowns.emplace_back(
            &engine::MakeText(cooldowns, "Cooldown" + std::to_string(i + 1), "00:00:00"));
    // The order is fixed by OnBuffsClicked, which takes index 0 for "Lunar" and index 1 otherwise.
    // Both start disabled, and opening the buff panel decides on one of them.
    for (const char* label : {"Activate Lunar", "Activate buff"}) {
        engine::Button& button = engine::MakeButton(buff, label, label);
        button.interactable = false;
        // The loop's reference ends with each pass, so the listener keeps handles to the screen
        // and to its own button.
        button.onClick.AddPersistentListener([self = engine::Handle<Buff_Shop_EventsManager>(&screen),
                                              pressed = engine::Handle<engine::Button>(&button)] {
            if (Buff_Shop_EventsManager* owner = self.Get())
                owner->OnBuffActivateClicked(pressed.Get());
        });
        screen.buffButtons.emplace_back(&button);
    }
    CloseButton(buff, screen);

    engine::Object& shop = HiddenPanel(panels, "ShopPanel", "Event shop");
    screen.shopPanel = &shop;
    // SetupShop places the offer rows under this object.
    screen.shopListParent = &shop.AddChild("Offers");
    // A child of the shop panel, not of panels, since it is opened from the shop's rows.
    engine::Object& info = HiddenPanel(shop, "InfoPanel", "Item");
    screen.infoPanel = &info;
    screen.itemName = &engine::MakeText(info, "ItemName", "");
    screen.itemAttack = &engine::MakeText(info, "ItemAttack", "");
    screen.itemHealth = &engine::MakeText(info, "ItemHealth", "");
    screen.itemDefense = &engine::MakeText(info, "ItemDefense", "");
    screen.itemDescription = &engine::MakeText(info, "ItemDescription", "");
    // Closes the item's details and leaves the shop behind them open.
    CloseButton(info, screen, "Close");
    CloseButton(shop, screen);
    // Must stay after the last handle is set.
    holder.SetActive(true);
    return screen;
}

} // namespace game
