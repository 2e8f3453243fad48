/*
 * Builds the notification panel and fills it: a message and four reward entries that stay hidden
 * until an amount is set. The Show methods share ShowEntry, which relies on the order of texts
 * that Entry lays down. Closing the panel resets it, so the next message does not appear beside
 * the rewards of the last.
 */
#include "missions/NotificationPanel.h"

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

namespace {

// The amount replaces the earlier one and is not added to it. It is written before the entry is
// switched on, so no old number appears; an entry that is gone is skipped.
void ShowEntry(const engine::Handle<engine::Object>& entry, std::int32_t amount) {
    engine::Object* shown = entry.Get();
    if (!shown)
        return;
    // The amount is the entry's last text; the first names the currency.
    if (auto texts = shown->GetComponentsInChildren<engine::Text>(true); !texts.empty())
        texts.back()->text = std::to_string(amount);
    shown->SetActive(true);
}

// "Amount" must stay the last text made here, since ShowEntry writes into the last one it finds.
engine::Object& Entry(engine::Object& parent, const char* name, const char* currency) {
    engine::Object& entry = parent.AddChild(name);
    engine::MakeText(entry, "Currency", currency);
    engine::MakeText(entry, "Amount", "0");
    entry.SetActive(false);
    return entry;
}

} // namespace

void NotificationPanel::ShowGoldReward(std::int32_t amount) {
    ShowEntry(goldReward, amount);
}

void NotificationPanel::ShowRuneReward(std::int32_t amount) {
    ShowEntry(runeReward, amount);
}

void NotificationPanel::ShowGemReward(std::int32_t amount) {
    ShowEntry(gemReward, amount);
}

void NotificationPanel::ShowEXPReward(std::int32_t amount) {
    ShowEntry(expReward, amount);
}

void NotificationPanel::SetNotificationText(const std::string& message) {
    engine::Write(notificationText, message);
}

// The amounts keep their old text while hidden; the next ShowEntry overwrites it. The panel itself
// is not hidden here.
void NotificationPanel::ResetRewards() {
    for (const auto* entry : {&goldReward, &runeReward, &gemReward, &expReward})
        engine::Show(*entry, false);
    engine::Write(notificationText, "");
}

NotificationPanel& NotificationPanel::Build(engine::Object& parent) {
    engine::Object& panel = engine::MakePanel(parent, "NotificationPanel", false);
    auto& view = panel.AddComponent<NotificationPanel>();
    engine::Object& content = panel.AddChild("Content");
    view.notificationText = &engine::MakeText(content, "NotificationText", "");
    view.goldReward = &Entry(content, "GoldReward", "Gold");
    view.runeReward = &Entry(content, "RuneReward", "Magic runes");
    view.gemReward = &Entry(content, "GemReward", "Gems");
    view.expReward = &Entry(content, "ExpReward", "Experience");
    // The listener holds a handle, not a reference, so a click after the view is gone does
    // nothing. Reset comes before hiding, which leaves the panel empty for its next showing.
    engine::MakeButton(panel, "CloseButton", "Close")
        .onClick.AddPersistentListener([self = engine::Handle<NotificationPanel>(&view)] {
            if (NotificationPanel* shown = self.Get()) {
                shown->ResetRewards();
                shown->gameObject().SetActive(false);
            }
        });
    panel.SetActive(false);
    return view;
}

} // namespace game
