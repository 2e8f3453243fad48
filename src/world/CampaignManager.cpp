#include "world/CampaignManager.h"

#include "engine/Statics.h"

namespace game {

namespace {
engine::Static<CampaignManager::TaskTriggerEvent> taskEnded;
} // namespace

CampaignManager::TaskTriggerEvent& CampaignManager::taskEndedEvent() {
    return *taskEnded;
}

void CampaignManager::RaiseTaskEnded(const std::string& key, const std::string& value) {
    taskEnded->Raise(TaskTable{{key, value}});
}

} // namespace game
