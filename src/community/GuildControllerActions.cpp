/*
 * Sends the guild membership actions to the backend and brings the panel up to date with the
 * answers. Founding and accepting an invitation go through cloud functions whose reply body can
 * itself report an error. The other actions are group operations; applying and inviting chain two
 * of them, the first looking up the key the second needs. On success the record is fetched again
 * through RefreshWith rather than edited here, except after inviting a player, which fetches
 * nothing.
 */
#include "community/ChatController.h"
#include "community/GuildController.h"

#include "backend/PlayfabManager.h"
#include "core/PopupHandler.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/backend/BackendClient.h"
#include "protocol/ResponseBody.h"

namespace game {

namespace {

using platform::backend::BackendError;
using BackendKey = platform::backend::EntityKey;

constexpr const char* kMembersRole = "members";
constexpr const char* kAdminsRole = "admins";

// The game's key and the backend client's are separate types; id and type are copied over
// unchanged.
BackendKey ToBackend(const EntityKey& key) {
    return {key.Id, key.Type};
}

// Without a request layer there is no mark to switch, so the call does nothing. An action that
// raises the mark has to lower it on its failure paths too, or it would stay up.
void Mark(bool shown) {
    if (PlayfabManager* requests = PlayfabManager::Instance())
        requests->DisplayLoading(shown);
}

// Falls back to a log line, so the text is not lost when there is no pop-up handler; Notify does
// the same.
void Popup(const std::string& text) {
    if (PopupHandler* popup = PopupHandler::Instance())
        popup->DisplayPopup(text);
    else
        engine::Log::Warning("No pop-up to show: {}", text);
}

void Notify(const std::string& text) {
    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
        effects->ShowNotificationForReward(text, 0, 0, 0, 0);
    else
        engine::Log::Warning("No notification panel to show: {}", text);
}

// The reply of a function that answers a ResponseBody (as an object or as its JSON text).
engine::Result<protocol::ResponseBody> ReadBody(const engine::Json& result) {
    // Text is parsed and an object is read directly; anything else, such as null or an array,
    // becomes an error for the caller to log.
    if (result.is_string())
        return engine::ReadRecord<protocol::ResponseBody>(result.get<std::string>());
    if (result.is_object())
        return engine::ReadRecord<protocol::ResponseBody>(result);
    return engine::Error{"the reply is no ResponseBody"};
}

// The refresh cycle for an answer that may come after the panel closed: the town's entry still
// fetches (its mark, the chat room and the profile follow), the closed panel is not drawn.
void RefreshWith(const GuildController::UpdateRequest& update, const engine::Handle<GuildController>& self) {
    // Calling an empty std::function would throw, so a panel opened without a callback logs and
    // stops here.
    if (!update) {
        engine::Log::Warning("The guild panel was opened without a refresh; nothing is fetched again");
        return;
    }
    update([self](const std::shared_ptr<GuildData>& record) {
        if (GuildController* controller = self.Get())
            controller->UpdateData(record);
    });
}

// A group operation refused: the mark comes down and the backend's message shows.
platform::backend::ErrorCallback RefusalPopup() {
    // The callback captures nothing, so it does not depend on the panel and still works after it
    // has closed.
    return [](const BackendError& error) {
        Mark(false);
        Popup(error.message);
    };
}

void NoResult(const char* function) {
    engine::Log::Error("{} answered without a result", function);
}

} // namespace

void GuildController::Refresh() {
    RefreshWith(onUpdate, engine::Handle<GuildController>(this));
}

// ---- Founding ----

void GuildController::CreateGuildGold(engine::InputField& input) {
    SoundManager::PlayEffect("Buy");
    // Differs from CreateGuildGems only in the code it sends; CreateGuild does the rest.
    CreateGuild(GuildCreateRequest{"GD", input.text()});
}

void GuildController::CreateGuildGems(engine::InputField& input) {
    SoundManager::PlayEffect("Buy");
    CreateGuild(GuildCreateRequest{"GM", input.text()});
}

// Founds a guild through a cloud function and tells its outcomes apart: an unreadable reply is
// logged, an error in the body pops up, success refreshes and notifies, a failed call pops up the
// timeout text, and a missing result is logged.
void GuildController::CreateGuild(const GuildCreateRequest& guildCreateRequest) {
    PlayfabManager* requests = PlayfabManager::Instance();
    if (!requests) {
        engine::Log::Error("No backend request layer to found a guild with");
        return;
    }
    const engine::Handle<GuildController> self(this);
    const UpdateRequest update = onUpdate;
    // The request is only borrowed, and the button handlers pass a temporary, so the name is
    // copied for the answer.
    const std::string name = guildCreateRequest.name;
    requests->ExecuteCloudFunction(
        "CreateGuild", engine::WriteRecord(guildCreateRequest),
        [self, update, name](const engine::Json& result) {
            auto body = ReadBody(result);
            if (!body) {
                engine::Log::Error("The answer of CreateGuild does not read: {}", body.error());
                return;
            }
            // A delivered reply can still carry an error; then its message shows and neither
            // refresh nor notification follows.
            if (body->error) {
                Popup(body->errorMessage);
                return;
            }
            RefreshWith(update, self);
            // Only the view switch needs a live controller; the refresh, the notification and the
            // inventory update run even if the panel has closed meanwhile.
            if (GuildController* controller = self.Get())
                controller->guildView.DisplayGuildPanel(false);
            Notify(guildtext::Founded(name));
            // Founding has a price, so the inventory is updated as well.
            if (PlayfabManager* layer = PlayfabManager::Instance())
                layer->UpdatePlayerInventory({}, {}, true);
        },
        [] { Popup(kConnectionTimeout); }, false, [] { NoResult("CreateGuild"); });
}

// ---- Applying ----

void GuildController::ApplyGuild(engine::InputField& input) {
    SoundManager::PlayEffect("Click");
    Apply(input.text(), &input);
}

// Used by the leaderboard rows, which know a guild's name but have no input field to empty, hence
// the null.
void GuildController::ApplyGuild(const std::string& guildName) {
    SoundManager::PlayEffect("Click");
    Apply(guildName, nullptr);
}

// Two calls in a row: GetGroup turns the name into a group key, then ApplyToGroup sends the
// application for the player's membership key. The mark goes up before the first and comes down at
// whichever end is reached: success, refusal, a failed lookup or a backend gone in between.
// Without a record there is no membership key, so nothing is sent.
void GuildController::Apply(const std::string& guildName, engine::InputField* input) {
    auto* backend = PlayfabManager::Backend();
    if (!backend || !guildData) {
        engine::Log::Warning("The guild record is not there yet; no application is sent");
        return;
    }
    Mark(true);
    const engine::Handle<GuildController> self(this);
    // Null for a click on the board; the success callback then finds no field and clears nothing.
    const engine::Handle<engine::InputField> field(input);
    const UpdateRequest update = onUpdate;
    // Taken now, since guildData may be replaced while the lookup runs.
    const BackendKey member = ToBackend(guildData->playerMemberShip);
    backend->GetGroup(
        guildName,
        [self, field, update, member, guildName](const BackendKey& group) {
            // The client is fetched again, as the one from the start may be gone when the lookup
            // answers.
            auto* client = PlayfabManager::Backend();
            if (!client) {
                Mark(false);
                return;
            }
            client->ApplyToGroup(
                group, member, false,
                [self, field, update, guildName] {
                    RefreshWith(update, self);
                    Notify(guildtext::Applied(guildName));
                    if (engine::InputField* text = field.Get())
                        text->SetText("");
                    Mark(false);
                },
                RefusalPopup());
        },
        [](const BackendError&) {
            // A failed lookup gets its own text, unlike a refused application, which shows the
            // backend's message.
            Mark(false);
            Popup(guildtext::Term("SearchError"));
        });
}

// ---- Inviting ----

void GuildController::InvitePlayer(engine::InputField& input) {
    SoundManager::PlayEffect("Click");
    auto* backend = PlayfabManager::Backend();
    if (!backend || !guildData) {
        engine::Log::Warning("The guild record is not there yet; no invitation is sent");
        return;
    }
    Mark(true);
    const std::string displayName = input.text();
    const engine::Handle<engine::InputField> field(&input);
    const BackendKey group = ToBackend(guildData->groupEntityKey);
    // The display name is looked up first, because InviteToGroup needs the player's account key.
    // No controller handle is kept, since the answers touch only the input field, and that only if
    // it still stands. On failure the typed name stays in the field, so it can be corrected.
    backend->GetTitlePlayerAccountByDisplayName(
        displayName,
        [field, group, displayName](const BackendKey& player) {
            auto* client = PlayfabManager::Backend();
            if (!client) {
                Mark(false);
                return;
            }
            client->InviteToGroup(
                group, player, false,
                [field, displayName] {
                    Notify(guildtext::Invited(displayName));
                    if (engine::InputField* text = field.Get())
                        text->SetText("");
                    Mark(false);
                },
                [](const BackendError&) {
                    Mark(false);
                    Popup(guildtext::Term("InviteError"));
                });
        },
        [](const BackendError&) {
            Mark(false);
            Popup(guildtext::Term("NotFoundError"));
        });
}

void GuildController::AcceptInviation(const EntityKey& entityKey) {
    SoundManager::PlayEffect("Click");
    PlayfabManager* requests = PlayfabManager::Instance();
    if (!requests) {
        engine::Log::Error("No backend request layer to accept an invitation with");
        return;
    }
    const engine::Handle<GuildController> self(this);
    const UpdateRequest update = onUpdate;
    requests->ExecuteCloudFunction(
        "AcceptInviation", engine::WriteRecord(entityKey),
        [self, update](const engine::Json& result) {
            auto body = ReadBody(result);
            if (!body) {
                engine::Log::Error("The answer of AcceptInviation does not read: {}", body.error());
                return;
            }
            // The refresh runs before the error check, so an answer that reports an error also
            // brings a fresh record; CreateGuild refreshes only on success.
            RefreshWith(update, self);
            if (body->error) {
                // Here the error message is a term to translate, while CreateGuild shows it as it
                // comes.
                Popup(engine::Engine::Current().localization().Translate(body->errorMessage));
                return;
            }
            if (GuildController* controller = self.Get())
                controller->guildView.DisplayGuildPanel(false);
            Notify(guildtext::Term("WelcomeGuild"));
        },
        [] { Popup(kConnectionTimeout); }, false, [] { NoResult("AcceptInviation"); });
}

// ---- Applications ----

void GuildController::AcceptApplication(const EntityKey& entityKey) {
    SoundManager::PlayEffect("Click");
    auto* backend = PlayfabManager::Backend();
    if (!backend || !guildData)
        return;
    Mark(true);
    const engine::Handle<GuildController> self(this);
    const UpdateRequest update = onUpdate;
    // Accepting is sent as an invitation to the applicant. Once it succeeds, the application is
    // removed through RejectApplication and the record is fetched again. The removal needs a live
    // controller; with the panel gone only the refresh runs. If the invitation fails, no removal
    // is sent.
    backend->InviteToGroup(
        ToBackend(guildData->groupEntityKey), ToBackend(entityKey), false,
        [self, update, entityKey] {
            if (GuildController* controller = self.Get())
                controller->RejectApplication(entityKey, true);
            RefreshWith(update, self);
            Mark(false);
        },
        [](const BackendError& error) {
            engine::Log::Warning("The applicant could not be invited: {}", error.message);
            Mark(false);
            Popup(guildtext::Term("InviteError"));
        });
}

// The form the rows call: it adds the click sound, then hands over to the overload that sends the
// request.
void GuildController::RejectApplication(const EntityKey& entityKey) {
    SoundManager::PlayEffect("Click");
    RejectApplication(entityKey, true);
}

// Sends the removal without a sound, so AcceptApplication can use it after its own click. It needs
// the group key from guildData; without a record or a backend it returns before the mark goes up.
void GuildController::RejectApplication(const EntityKey& entityKey, bool showMark) {
    auto* backend = PlayfabManager::Backend();
    if (!backend || !guildData)
        return;
    if (showMark)
        Mark(true);
    const engine::Handle<GuildController> self(this);
    const UpdateRequest update = onUpdate;
    backend->RemoveGroupApplication(
        ToBackend(guildData->groupEntityKey), ToBackend(entityKey),
        [self, update] {
            RefreshWith(update, self);
            Mark(false);
        },
        RefusalPopup());
}

// ---- Members ----

void GuildController::KickMember(const EntityKey& entityKey) {
    SoundManager::PlayEffect("Click");
    RemoveMember(entityKey, false);
}

// Serves both kicking and leaving. Leaving switches to the view without a guild and also leaves
// the guild chat; a kick switches the view only when the key is the player's own.
void GuildController::RemoveMember(const EntityKey& entityKey, bool leaving) {
    auto* backend = PlayfabManager::Backend();
    if (!backend || !guildData)
        return;
    Mark(true);
    const engine::Handle<GuildController> self(this);
    const UpdateRequest update = onUpdate;
    // Compared before sending, since the record may be another one when the answer comes. If the
    // player's id is "A1", kicking "A1" gives true and kicking "B2" gives false.
    const bool removesSelf = entityKey.Id == guildData->playerMemberShip.Id;
    backend->RemoveMembers(
        ToBackend(guildData->groupEntityKey), {ToBackend(entityKey)},
        [self, update, removesSelf, leaving] {
            GuildController* controller = self.Get();
            if (!leaving && controller && removesSelf)
                controller->guildView.DisplayGuildPanel(true);
            RefreshWith(update, self);
            if (leaving) {
                // Looked up anew because the refresh callback ran in between, and the pointer from
                // before it may no longer hold.
                if (GuildController* live = self.Get())
                    live->guildView.DisplayGuildPanel(true);
                // Leaving the chat does not depend on the panel, so it also happens after the
                // panel has closed.
                if (ChatController* chat = ChatController::Instance())
                    chat->LeaveGuildChat();
            }
            Mark(false);
        },
        RefusalPopup());
}

void GuildController::PromoteGuildMemeber(const EntityKey& entityKey) {
    SoundManager::PlayEffect("Click");
    auto* backend = PlayfabManager::Backend();
    if (!backend || !guildData)
        return;
    Mark(true);
    const engine::Handle<GuildController> self(this);
    const UpdateRequest update = onUpdate;
    // The first role is the one the member gives up, the second the one gained.
    backend->ChangeMemberRole(
        ToBackend(guildData->groupEntityKey), kMembersRole, kAdminsRole, {ToBackend(entityKey)},
        [self, update] {
            Mark(false);
            RefreshWith(update, self);
            Notify(guildtext::Term("Promote"));
        },
        [](const BackendError&) {
            Popup(guildtext::Term("PromoteError"));
            Mark(false);
        });
    // Raised without waiting for the answer, so it does not tell that the promotion went through.
    guildView.onAdminPanelOpen.Raise();
}

void GuildController::LeaveGuild() {
    SoundManager::PlayEffect("Click");
    // The player's own key goes through the same removal as a kick. Without a record there is no
    // key, and only the click sounds.
    if (guildData)
        RemoveMember(guildData->playerMemberShip, true);
}

} // namespace game
