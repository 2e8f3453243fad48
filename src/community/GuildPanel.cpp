/*
 * Fetches the player's guild record from the backend and passes each readable answer on to the
 * notification mark, the guild chat and the saved profile. Start and the open guild screen both
 * ask through SetupData, whose answer lands in Receive; an answer that does not read changes
 * nothing. Opening loads the guild scene first and then shows the tab, at once when a record is
 * held and otherwise from Receive when the first one arrives. The callbacks hold an engine::Handle
 * to the panel, because an answer or a loaded scene can come after the panel is gone.
 */
#include "community/GuildPanel.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "community/ChatController.h"
#include "community/GuildController.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"

namespace game {

namespace {

// Saving the profile writes it whole: a name it already holds is not written again at every fetch.
void SaveGuildName(const std::string& name) {
    // The held name is optional: with none held, even an empty name is written, while an equal
    // name is skipped.
    const auto held = Profile::GetProfileData().guildName;
    if (!held || *held != name)
        Profile::UpdateGuildName(name);
}

} // namespace

void GuildPanel::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepLast, false);
}

void GuildPanel::Start() {
    SetupData();
}

void GuildPanel::OnDestroy() {
    ReleaseInstance();
}

void GuildPanel::SetupData(RecordAction onSuccess) {
    PlayfabManager* requests = PlayfabManager::Instance();
    if (!requests) {
        engine::Log::Warning("No backend request layer: the guild record is not fetched");
        return;
    }
    // A town shown before any login (the screens' own tests) has no guild to fetch.
    if (auto* backend = PlayfabManager::Backend(); !backend || !backend->IsSignedIn()) {
        engine::Log::Message("No player is signed in: the guild record is not fetched");
        return;
    }
    const engine::Handle<GuildPanel> self(this);
    // Only a result reaches Receive. The two failure callbacks just log, so onSuccess is not
    // called and a panel waiting to open goes on waiting for a later fetch.
    requests->ExecuteCloudFunction(
        kGetGuildMembers, std::nullopt,
        [self, onSuccess](const engine::Json& result) {
            if (GuildPanel* panel = self.Get())
                panel->Receive(result, onSuccess);
        },
        [] { engine::Log::Warning("GetGuildMembers was not answered; the guild record stays as it was"); },
        false,
        [] { engine::Log::Error("GetGuildMembers answered without a result; the guild record stays"); });
}

void GuildPanel::Receive(const engine::Json& result, const RecordAction& onSuccess) {
    auto read = GuildData::Read(result);
    if (!read) {
        engine::Log::Error("The guild record does not read ({}); the previous one stays", read.error());
        return;
    }
    // The pointer is replaced and the old record is not edited, so whoever still shares the
    // previous one keeps it unchanged.
    guildData = std::move(read).value();
    if (onSuccess)
        onSuccess(guildData);
    // Taken after onSuccess has run, so the steps below read the record that guildData holds by
    // then.
    const GuildData& data = *guildData;
    engine::Show(notificationIcon, MarkShown(data));
    ChatController* chat = ChatController::Instance();
    if (data.inGuild) {
        // With the chat in room "A" and a record naming "B", the chat leaves "A" and then connects
        // to "B"; with "A" in both, only the connection call is made.
        const std::string& name = data.guildProperties.guildName;
        // A player moved to another guild leaves the old room before joining the new one.
        if (chat && !chat->chatData.guildRoomName.empty() && chat->chatData.guildRoomName != name)
            chat->LeaveGuildChat();
        if (chat)
            chat->StartGuildChatConnection(name);
        SaveGuildName(name);
    } else {
        // A removed member must not keep reading, or writing to, the guild's room.
        if (chat && (!chat->chatData.guildRoomName.empty() || chat->isGuildConnected))
            chat->LeaveGuildChat();
        // An empty name in the profile stands for being in no guild.
        SaveGuildName("");
    }
    if (waitingToOpen_)
        ShowOpenPanel();
}

// A member who is no admin gets no mark, whatever applications the record lists, and invitations
// stop counting once the player is in a guild.
bool GuildPanel::MarkShown(const GuildData& data) {
    return (!data.inGuild && !data.guildInvitations.empty()) ||
           (data.isAdmin && !data.guildApplications.empty());
}

void GuildPanel::OpenGuildPanel() {
    Open(false);
}

void GuildPanel::OpenGuildLeaderboardPanel() {
    Open(true);
}

void GuildPanel::Open(bool leaderboard) {
    SoundManager::PlayEffect("Click");
    LoadingManager* loading = LoadingManager::Instance();
    if (!loading) {
        engine::Log::Error("No loading service to open the guild panel");
        return;
    }
    const engine::Handle<GuildPanel> self(this);
    loading->Open(GuildController::kSceneName, [self, leaderboard] {
        GuildPanel* panel = self.Get();
        if (!panel)
            return;
        // Kept on the panel and not passed along, because ShowOpenPanel may run later, from
        // Receive. When several openings wait for the first answer, the last choice stands.
        panel->focusLeaderboard_ = leaderboard;
        if (panel->guildData) {
            panel->ShowOpenPanel();
        } else {
            // Before the first answer: the panel waits for it.
            panel->waitingToOpen_ = true;
        }
    });
}

void GuildPanel::ShowOpenPanel() {
    // Cleared before the controller is checked, so a guild screen closed while waiting is not
    // opened by some later answer.
    waitingToOpen_ = false;
    GuildController* controller = GuildController::Instance();
    if (!controller || !controller->isActiveAndEnabled())
        return;
    const engine::Handle<GuildPanel> self(this);
    // The controller gets a way to fetch again: its callback goes through SetupData, so a refresh
    // it asks for also updates the mark, the chat and the profile.
    controller->OpenTab(guildData, [self](GuildController::RecordAction onSuccess) {
        if (GuildPanel* panel = self.Get())
            panel->SetupData(std::move(onSuccess));
    });
    if (focusLeaderboard_)
        controller->FocusLeaderboard();
}

GuildPanel& GuildPanel::Build(engine::Object& building) {
    auto& panel = building.AddComponent<GuildPanel>();
    engine::Image& mark = engine::MakeImage(building, "GuildNotification", "NotificationDot");
    mark.described = true;
    // The mark starts hidden and stays so until Receive has a record to judge by.
    mark.gameObject().SetActive(false);
    panel.notificationIcon = engine::Handle<engine::Object>(&mark.gameObject());
    return panel;
}

} // namespace game
