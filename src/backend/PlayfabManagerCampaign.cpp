/*
 * Sends chapter changes through a queue and applies the campaign document that comes back.
 * StartChapter and UpdateCampaign each add an update that asks for the campaign key, and both
 * replies end in OnCampaignUpdate. That step refills the chapters, tells the listeners, and
 * refreshes the inventory if the chapter concerned is completed.
 */
#include "backend/PlayfabManager.h"
#include "backend/UpdatesQueue.h"
#include "core/GameManager.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "protocol/CloudBodies.h"
#include "world/CampaignChapter.h"

#include <memory>

namespace game {

using engine::Handle;
using engine::Log;
using platform::backend::UserData;

namespace {

constexpr const char* kCampaignKey = "Campaign";

} // namespace

// Does nothing when a queue exists, so updates already waiting in it are kept. Both chapter
// methods call it before they dereference the pointer.
void PlayfabManager::CreateCampaignQueue() {
    if (!campaginUpdateQueue)
        campaginUpdateQueue = std::make_shared<UpdatesQueue>(*this);
}

// Null until CreateCampaignQueue has run. The manager keeps its ownership, so the caller must not
// delete the pointer.
UpdatesQueue* PlayfabManager::CampaignUpdateQueue() const {
    return campaginUpdateQueue.get();
}

void PlayfabManager::StartChapter(const std::string& chapterName) {
    CreateCampaignQueue();
    Handle<PlayfabManager> self(this);
    campaginUpdateQueue->AddUpdate("StartChapter",
                                   engine::WriteRecord(protocol::ChapterBody{chapterName, ""}),
                                   {kCampaignKey}, [self](const UserData& data, const std::string& param) {
                                       if (PlayfabManager* manager = self.Get())
                                           manager->OnCampaignUpdate(data, param);
                                   });
}

// Differs from StartChapter in the function name and in the second field, "1" instead of an empty
// text.
void PlayfabManager::UpdateCampaign(const std::string& chapterName) {
    CreateCampaignQueue();
    Handle<PlayfabManager> self(this);
    campaginUpdateQueue->AddUpdate("UpdateCampaign",
                                   engine::WriteRecord(protocol::ChapterBody{chapterName, "1"}),
                                   {kCampaignKey}, [self](const UserData& data, const std::string& param) {
                                       if (PlayfabManager* manager = self.Get())
                                           manager->OnCampaignUpdate(data, param);
                                   });
}

// The argument that was sent comes back as param and is read again to learn which chapter the
// reply concerns. If it does not read, nothing is applied, not even a good document.
void PlayfabManager::OnCampaignUpdate(const UserData& data, const std::string& param) {
    auto body = engine::ReadRecord<protocol::ChapterBody>(param);
    if (!body) {
        Log::Failure("A campaign update's argument {} does not read ({})", param, body.error());
        return;
    }
    for (const auto& [key, record] : data) {
        if (key != kCampaignKey)
            continue;
        auto campaign = engine::ReadRecord<CampaignChaptersData>(record.Value);
        if (!campaign) {
            Log::Error("The campaign document is not readable ({}); chapters kept", campaign.error());
            return;
        }
        // Looked up before the chapters are moved into FillCampaign, because the list can't be
        // relied on after the move. A chapter missing from the document leaves this false, so no
        // inventory refresh follows.
        bool completed = false;
        for (const CampaignChapter& chapter : campaign.value().Chapters)
            if (chapter.name == body->name) {
                completed = chapter.completed;
                break;
            }
        if (GameManager* holder = GameManager::Instance())
            holder->FillCampaign(std::move(campaign.value().Chapters));
        else
            Log::Failure("No game manager to hold the campaign chapters");
        // Raised after the chapters are filled, so a listener that reads them from the game
        // manager sees the new ones.
        OnCampaignUpdated.Raise();
        if (completed)
            UpdatePlayerInventory({}, {}, true);
        return;
    }
}

} // namespace game
