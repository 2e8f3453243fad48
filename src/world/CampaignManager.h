#pragma once

#include "engine/Event.h"

#include <map>
#include <string>

namespace game {

// The campaign's task event: the one signal through which screens tell the campaign what the player has
// just done ("Boss" → "Finish", "Profile" → "RedeemCode", ...). Fire-and-forget: listeners run at once,
// in the order they were added, and raising with nobody listening does nothing. The list lives for the
// whole run, apart from the campaign manager's scene object, which comes with the campaign screens.
class CampaignManager {
public:
    // One raise carries exactly one entry, key and value both texts.
    using TaskTable = std::map<std::string, std::string>;
    using TaskTriggerEvent = engine::Event<const TaskTable&>;

    static TaskTriggerEvent& taskEndedEvent();

    // Builds the one-entry table and raises the event with it.
    static void RaiseTaskEnded(const std::string& key, const std::string& value);
};

} // namespace game
