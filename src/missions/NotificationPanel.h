#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstdint>
#include <string>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// The notification panel's view: a message and up to four amounts (gold, magic runes, gems,
// experience), each an entry with its amount's text inside, hidden until shown.
class NotificationPanel : public engine::Behaviour {
public:
    engine::Handle<engine::Object> goldReward;
    engine::Handle<engine::Object> runeReward;
    engine::Handle<engine::Object> gemReward;
    engine::Handle<engine::Object> expReward;
    engine::Handle<engine::Text> notificationText;

    // Each shows its entry with the amount in decimal.
    void ShowGoldReward(std::int32_t amount);
    void ShowRuneReward(std::int32_t amount);
    void ShowGemReward(std::int32_t amount);
    void ShowEXPReward(std::int32_t amount);
    void SetNotificationText(const std::string& message);
    // Hides the four entries and clears the message (the panel's close button).
    void ResetRewards();

    // The panel under parent, hidden: its first child holds the message, then the four entries, then the
    // close button, which resets it and hides it.
    static NotificationPanel& Build(engine::Object& parent);
};

} // namespace game
