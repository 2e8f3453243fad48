/*
 * Keeps the guild panel in step with two sources: the guild record handed in by OpenTab or
 * UpdateData, and the guild documents that arrive through a listener. UpdateView draws from the
 * record, while HandleGuildUpdates turns a snapshot into the leaderboard and merges the player's
 * own guild into the record before redrawing it. Both paths share guildData, which is null until a
 * record comes. Callbacks hold a handle to the controller, so a late click or snapshot does
 * nothing once it is gone.
 */
#include "community/GuildController.h"

#include "backend/LoginManager.h"
#include "community/GuildPanel.h"
#include "core/FirebaseHandler.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Statics.h"
#include "protocol/GuildRecords.h"
#include "world/CampaignManager.h"

namespace game {

namespace {

engine::Static<engine::Handle<GuildController>> instance;

engine::UtcTime UtcNow() {
    return engine::Engine::Current().clock().system().UtcNow();
}

} // namespace

GuildController* GuildController::Instance() {
    return instance->Get();
}

void GuildController::OnEnable() {
    if (!Instance())
        *instance = engine::Handle<GuildController>(this);
}

void GuildController::Start() {
    FirebaseHandler* documents = FirebaseHandler::Instance();
    if (!documents) {
        engine::Log::Warning("The guild panel has no document listener: its boards stay empty");
        return;
    }
    // A snapshot that is already cached is drawn at once, so the boards need not wait for the next
    // update.
    if (const auto& cached = documents->GetGuildsSnapShot())
        HandleGuildUpdates(*cached);
    const engine::Handle<GuildController> self(this);
    guildsToken_ =
        documents->AddListnerToOnGuildssUpdate([self](const platform::docdb::QuerySnapshot& snapshot) {
            if (GuildController* controller = self.Get())
                controller->HandleGuildUpdates(snapshot);
        });
    // Start can return early without a token; the flag tells OnDestroy whether there is a listener
    // to remove.
    listening_ = true;
}

void GuildController::OnDestroy() {
    // Only the registered controller clears the shared handle; another one being destroyed leaves
    // it in place.
    if (Instance() == this)
        instance->Reset();
    if (listening_)
        if (FirebaseHandler* documents = FirebaseHandler::Instance())
            documents->RemoveListnerToOnGuildsUpdate(guildsToken_);
    listening_ = false;
}

// Takes over the record and its refetch callback, then sets the prices and picks the view. A null
// record is allowed: nothing is drawn from it, and DisplayGuildPanel gets true, the value for a
// player without a guild.
void GuildController::OpenTab(std::shared_ptr<GuildData> result, UpdateRequest update) {
    onUpdate = std::move(update);
    guildData = std::move(result);
    if (guildData)
        UpdateView(*guildData);
    SoundManager::PlayEffect("Popup");
    CampaignManager::RaiseTaskEnded("Guild", "Open");
    // The cost keeps its defaults when the entry is missing or does not read, so SetupCost runs in
    // either case and the panel still opens.
    GuildCost cost;
    const auto& titleData = LoginManager::titleData();
    if (const auto found = titleData.find("GuildCost"); found != titleData.end()) {
        if (auto read = engine::ReadRecord<GuildCost>(found->second))
            cost = read.value();
        else
            engine::Log::Error("The title data \"GuildCost\" does not read ({}); the prices show 0",
                               read.error());
    } else {
        engine::Log::Warning("The title data has no \"GuildCost\"; the prices show 0");
    }
    guildView.SetupCost(cost.gold, cost.gems);
    guildView.DisplayGuildPanel(!guildData || !guildData->inGuild);
}

// A null answer keeps the record and the view already shown.
void GuildController::UpdateData(const std::shared_ptr<GuildData>& result) {
    if (!result)
        return;
    guildData = result;
    UpdateView(*guildData);
}

void GuildController::UpdateView(GuildData& data) {
    const engine::Handle<GuildController> self(this);
    // Turns a member function into a row callback: the row passes the key, and the handle is
    // resolved at the click.
    const auto onKey = [self](void (GuildController::*action)(const EntityKey&)) {
        return [self, action](const EntityKey& key) {
            if (GuildController* controller = self.Get())
                (controller->*action)(key);
        };
    };
    // The cast picks the one-argument RejectApplication, which plays the click sound; the name
    // alone is ambiguous because of the private overload with a flag.
    guildView.UpdateApplicationsView(
        data.guildApplications, data.guildApplicationsProfiles, onKey(&GuildController::AcceptApplication),
        onKey(static_cast<void (GuildController::*)(const EntityKey&)>(&GuildController::RejectApplication)));
    guildView.UpdateInvitationView(data.guildInvitations, data.guildInvitationsNames,
                                   onKey(&GuildController::AcceptInviation));
    // Applications and invitations are drawn in either case. The rest needs a guild, so outside
    // one the member, quest and perk views are left as they are.
    if (!data.inGuild)
        return;
    data.MergeQuests();
    guildView.UpdateMembersView(data.guildMembers, data.guildMembersProfiles, data.guildMembersRoles,
                                data.guildProperties, onKey(&GuildController::KickMember),
                                onKey(&GuildController::PromoteGuildMemeber), data.isAdmin);
    guildView.UpdateQuestsView(data.missions, data.guildMembersProfiles,
                               data.guildProperties.guildContributions, data.isAdmin);
    guildView.UpdatePerks(data.guildProperties.guildPerks);
}

void GuildController::HandleGuildUpdates(const platform::docdb::QuerySnapshot& snapshot) {
    std::vector<GuildProperties> guilds;
    // One time for the whole snapshot, so its documents are read against the same moment.
    const engine::UtcTime now = UtcNow();
    for (const auto& document : snapshot.documents) {
        auto read = ReadGuildDocument(document, now);
        // A document that does not read loses only its own place; the others still reach the
        // boards.
        if (!read) {
            engine::Log::Error("The guild document {} is left out: {}", document.id, read.error());
            continue;
        }
        guilds.push_back(read.value());
        // The player's guild is recognised by name: the document id has to equal
        // guildProperties.guildName. RefreshOwnGuild therefore keeps that name when it overwrites
        // the properties.
        if (guildData && guildData->inGuild && document.id == guildData->guildProperties.guildName)
            RefreshOwnGuild(document, read.value());
    }
    const engine::Handle<GuildController> self(this);
    guildView.UpdateLeaderboardView(guilds, [self](const std::string& guildName) {
        if (GuildController* controller = self.Get())
            controller->ApplyGuild(guildName);
    });
}

// The checks come before the record is touched, so a false return leaves it as it was: the quests
// must be text, the member counts must agree and each member must read. With 4 members in the
// document and 5 in the record, it stops at the second check.
bool GuildController::RefreshOwnGuild(const platform::docdb::DocumentSnapshot& document,
                                      const GuildProperties& read) {
    const engine::Json* quests = document.Field("quests");
    if (!quests || !quests->is_string()) {
        engine::Log::Error("The document of the player's guild {} has no quests text; its record stays",
                           document.id);
        return false;
    }
    // The views index the members, their profiles and their roles in parallel.
    if (read.members.size() != guildData->guildMembers.size()) {
        engine::Log::Error(
            "The document of the player's guild {} lists {} members, the guild {}; its record stays",
            document.id, read.members.size(), guildData->guildMembers.size());
        return false;
    }
    std::vector<protocol::ProfileData> profiles;
    for (const std::string& text : read.members) {
        auto profile = engine::ReadRecord<protocol::ProfileData>(text);
        if (!profile) {
            engine::Log::Error("A member of the guild document {} does not read ({}); its record stays",
                               document.id, profile.error());
            return false;
        }
        profiles.push_back(std::move(profile).value());
    }
    GuildProperties& own = guildData->guildProperties;
    // Copied out first, because the assignment below overwrites both.
    const std::string name = own.guildName;
    const protocol::GuildBanner banner = own.guildBanner; // documents carry none
    own = read;
    own.guildName = name;
    own.guildBanner = banner;
    own.questsBody = quests->get<std::string>();
    guildData->guildMembersProfiles = std::move(profiles);
    // The new quests text has to be in place before the merge, and the merge done before the
    // drawing.
    guildData->MergeQuests();
    RenderOwnGuild(*guildData);
    return true;
}

// Redraws quests, members and perks after a document refresh; applications and invitations are not
// touched by it and stay as UpdateView left them.
void GuildController::RenderOwnGuild(GuildData& data) {
    const engine::Handle<GuildController> self(this);
    guildView.UpdateQuestsView(data.missions, data.guildMembersProfiles,
                               data.guildProperties.guildContributions, data.isAdmin);
    guildView.UpdateMembersView(
        data.guildMembers, data.guildMembersProfiles, data.guildMembersRoles, data.guildProperties,
        [self](const EntityKey& key) {
            if (GuildController* controller = self.Get())
                controller->KickMember(key);
        },
        [self](const EntityKey& key) {
            if (GuildController* controller = self.Get())
                controller->PromoteGuildMemeber(key);
        },
        data.isAdmin);
    guildView.UpdatePerks(data.guildProperties.guildPerks);
}

void GuildController::FocusLeaderboard() {
    guildView.FocusLeaderBoard(guildData && guildData->inGuild);
}

void GuildController::Close() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

namespace guildtext {

std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

std::string Founded(const std::string& guildName) {
    return Term("GuildSuccess2") + "  " + guildName;
}

std::string Applied(const std::string& guildName) {
    return Term("GuildSuccess") + " " + guildName;
}

std::string Invited(const std::string& displayName) {
    return Term("SuccessInvite") + " " + displayName + " " + Term("SuccessInvite2");
}

} // namespace guildtext

} // namespace game
