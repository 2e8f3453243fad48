/*
 * Takes a new player name from a panel and writes it first as the account's display name, then as
 * player data, and last into the local profile. DisplayNameCanvas opens the panel and sets how the
 * change ends: with a package item used up, or with a first profile created. ConfirmName starts
 * the chain through UpdateTitleName and UpdateName to OnNameWritten. If the second write fails,
 * OnNameWriteFailed tries to set the display name back and OfferRetry reopens the panel. Replies
 * can outlive the component, so their handlers reach it through a handle.
 */
#include "backend/UpdatePlayerName.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "engine/Canvas.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/backend/BackendClient.h"
#include "world/TutorialsManager.h"

#include <fmt/format.h>

namespace game {

using engine::Handle;
using engine::Log;
using platform::backend::BackendError;

namespace {

constexpr int kSortingOrder = 60; // over the town and the tutorial lines, under loading and pop-ups

// The display name the player has now: the "PlayerName" the login read (kept up to date here), else
// the account record's, else the profile's.
std::string CurrentDisplayName() {
    if (const LoginManager* login = LoginManager::Instance()) {
        if (!login->thePlayerName.empty())
            return login->thePlayerName;
        if (!login->GetPlayerInfo().TitleInfo.DisplayName.empty())
            return login->GetPlayerInfo().TitleInfo.DisplayName;
    }
    return Profile::GetProfileData().playerName.value_or("");
}

// GetPlayerID comes first, and LoggedInPlayerId stands in while that is empty. Without a login
// manager the id is empty, and a first profile is then written with an empty id.
std::string PlayerId() {
    const LoginManager* login = LoginManager::Instance();
    if (!login)
        return {};
    const std::string id = login->GetPlayerID();
    return id.empty() ? login->LoggedInPlayerId() : id;
}

} // namespace

// Only notes the request and shows the panel; nothing is sent before ConfirmName. The three values
// stay until a name has been written, so they survive a refused name and a retry.
void UpdatePlayerName::DisplayNameCanvas(std::function<void()> onNameUpdate_, bool isPackageItem_,
                                         const std::string& itemInstanceId_) {
    onNameUpdate = std::move(onNameUpdate_);
    isPackageItem = isPackageItem_;
    itemInstanceId = itemInstanceId_;
    engine::Show(nameInputPanel, true);
}

void UpdatePlayerName::ConfirmName() {
    if (changing_)
        return; // one change at a time: a second tap must not send a second name
    engine::InputField* field = nameField.Get();
    // A missing field ends in the same pop-up as a refused text, and nothing is sent. A refused
    // text is cleared, so the player starts from an empty field.
    if (!field || profanityChecker->DoesTextHasProfanity(field->text())) {
        if (field)
            field->SetText("");
        PlayfabManager::ShowPopup(kProfanityMessage);
        return;
    }
    UpdateTitleName(field->text());
}

// Reaches the overlay through the manager's instance and not through a member, because reply
// handlers call it even when the component is gone.
void UpdatePlayerName::Loading(bool active) {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->DisplayLoading(active);
}

void UpdatePlayerName::UpdateTitleName(const std::string& name) {
    auto* backend = PlayfabManager::Backend();
    // Tested before changing_ and the overlay are set, so this way out has nothing to undo.
    if (!backend) {
        PlayfabManager::ShowPopup(kNameNotAvailable);
        return;
    }
    changing_ = true;
    // Noted before the request, so OnNameWriteFailed still knows which name to set back.
    previousName_ = CurrentDisplayName();
    Loading(true);
    const Handle<UpdatePlayerName> self(this);
    backend->UpdateUserTitleDisplayName(
        name,
        [self, name](const platform::backend::UpdateUserTitleDisplayNameResult&) {
            UpdatePlayerName* entry = self.Get();
            if (!entry)
                return;
            engine::Show(entry->nameInputPanel, false);
            // The name the backend took, not whatever the field holds by now.
            entry->UpdateName(name);
        },
        [self](const BackendError& error) {
            Log::Warning("The display name was refused: {} {}", error.name, error.DetailsText());
            // The account has kept its old name here, so nothing needs setting back. The panel was
            // never hidden and takes another try, but only once changing_ is false again;
            // otherwise ConfirmName would return at once.
            Loading(false);
            if (UpdatePlayerName* entry = self.Get())
                entry->changing_ = false;
            PlayfabManager::ShowPopup(kNameNotAvailable);
        });
}

void UpdatePlayerName::UpdateName(const std::string& name) {
    auto* backend = PlayfabManager::Backend();
    // The display name may already be changed by now, so a missing backend is handled like a
    // failed write and not just reported.
    if (!backend) {
        OnNameWriteFailed(name);
        return;
    }
    changing_ = true;
    const Handle<UpdatePlayerName> self(this);
    backend->UpdateUserData(
        {{kPlayerNameKey, name}},
        [self, name] {
            // With the component gone there is no profile step to run, but the overlay still has
            // to come down.
            if (UpdatePlayerName* entry = self.Get())
                entry->OnNameWritten(name);
            else
                Loading(false);
        },
        [self, name](const BackendError& error) {
            Log::Error("The player name could not be written: {} {}", error.name, error.message);
            if (UpdatePlayerName* entry = self.Get())
                entry->OnNameWriteFailed(name);
            else
                Loading(false);
        });
}

void UpdatePlayerName::OnNameWritten(const std::string& name) {
    Loading(false);
    // Cleared before the continuation runs, since that may open the entry for another name.
    changing_ = false;
    const engine::Localization& localization = engine::Engine::Current().localization();
    const std::string message = fmt::format("{} {} {}", localization.Translate("Your_name_is"), name,
                                            localization.Translate("From_now_on"));
    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
        effects->ThrowNotification(message);
    // CurrentDisplayName asks the login first, so without this a second change in the same run
    // would note the outdated name as the one to set back.
    if (LoginManager* login = LoginManager::Instance())
        login->thePlayerName = name;

    if (isPackageItem) {
        // Uses up one of the item without waiting for the answer: if that fails, the new name
        // stays and the failure is logged. The handler copies the id because the member is cleared
        // below, possibly before the answer comes.
        if (auto* backend = PlayfabManager::Backend())
            backend->ConsumeItem(itemInstanceId, 1, {}, [id = itemInstanceId](const BackendError& error) {
                Log::Error("The name-change item {} was not used up: {} {}", id, error.name, error.message);
            });
        Profile::ChangePlayerName(name);
    } else {
        // Without an item this counts as the first name: a whole new record at level 1 is stored,
        // announced and saved. The branch above changes only the name and leaves the rest of the
        // profile alone.
        Profile::Setup(FirstProfile(name), true);
        if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
            effects->currentLevel = 1;
        TutorialsManager::SetCurrentLevel(1);
    }
    isPackageItem = false;
    itemInstanceId.clear();

    // Last, so the caller goes on with the profile in place; taken first, as it may open the entry again.
    std::function<void()> continuation = std::move(onNameUpdate);
    // A moved-from std::function is not sure to be empty, so it is emptied by hand. This has to
    // come before the call: afterwards it would wipe a callback that the continuation had just
    // set.
    onNameUpdate = nullptr;
    if (continuation)
        continuation();
}

// The display name is already the new one while the player data write failed, so the old name is
// sent back to make the two agree. For a change from "Old" to "New", "Old" is sent. With no
// earlier name, an unchanged name or no backend there is nothing to send, and the retry is offered
// at once.
void UpdatePlayerName::OnNameWriteFailed(const std::string& name) {
    auto* backend = platform::backend::CurrentBackend();
    if (previousName_.empty() || previousName_ == name || !backend) {
        if (previousName_.empty())
            Log::Warning("The player had no display name before; \"{}\" stays until the next try", name);
        OfferRetry();
        return;
    }
    const Handle<UpdatePlayerName> self(this);
    // Both outcomes end in OfferRetry, so the player can go on either way; a failed set-back adds
    // only a log entry.
    backend->UpdateUserTitleDisplayName(
        previousName_,
        [self](const platform::backend::UpdateUserTitleDisplayNameResult&) {
            if (UpdatePlayerName* entry = self.Get())
                entry->OfferRetry();
            else
                Loading(false);
        },
        [self, previous = previousName_](const BackendError& error) {
            Log::Error("The display name could not be set back to \"{}\": {} {}", previous, error.name,
                       error.message);
            if (UpdatePlayerName* entry = self.Get())
                entry->OfferRetry();
            else
                Loading(false);
        });
}

// Hides the overlay and frees changing_ before the panel returns, so the next tap on confirm is
// accepted. The callback and the item are left as they were, so the retry continues the same
// request.
void UpdatePlayerName::OfferRetry() {
    Loading(false);
    changing_ = false;
    engine::Show(nameInputPanel, true);
    PlayfabManager::ShowPopup(kCanNotUpdate);
}

// Picture, frame, trophies and emotes are carried over from the current profile, while level,
// title and guild name start afresh. Setup replaces the whole record, so a field not set here
// would lose its present value.
protocol::ProfileData UpdatePlayerName::FirstProfile(const std::string& name) {
    const protocol::ProfileData current = Profile::GetProfileData();
    protocol::ProfileData profile;
    profile.playerName = name;
    profile.level = 1;
    profile.title = "";
    profile.color = engine::Color{1, 0.92156863f, 0.015686275f, 1};
    profile.image = current.image;
    profile.frame = current.frame;
    profile.playerId = PlayerId();
    profile.trophies = current.trophies;
    profile.guildName = "";
    profile.emotes = current.emotes;
    // UTC in a culture-independent format, so the stored text does not depend on the device's time
    // zone or language.
    profile.lastOnline = engine::ToInvariantText(engine::Engine::Current().clock().system().UtcNow());
    return profile;
}

UpdatePlayerName& UpdatePlayerName::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("NameEntryCanvas");
    root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    auto& entry = root.AddComponent<UpdatePlayerName>();
    engine::Object& panel = engine::MakePanel(root, "NameInputPanel");
    engine::MakeText(panel, "Title", "Choose your name");
    auto& field = engine::MakeInput(panel, "Your name", "3 to 25 characters");
    field.characterLimit = kCharacterLimit;
    engine::MakeButton(panel, "ConfirmButton", "Confirm")
        .onClick.AddPersistentListener(engine::Wire(&entry, &UpdatePlayerName::ConfirmName));
    // Only the panel is switched off, not the root that carries the component; DisplayNameCanvas
    // shows it when a name is wanted.
    panel.SetActive(false);
    entry.nameInputPanel = &panel;
    entry.nameField = &field;
    return entry;
}

} // namespace game
