#pragma once

#include "core/ProfanityCheckerApi.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "protocol/ProfileData.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class InputField;
class Object;
class Scene;
} // namespace engine

namespace game {

// The name entry: the panel in which the player chooses a name, for the first name in the tutorial and
// for a rename with the name-change item. A confirmed name becomes the account's display name, then
// user data "PlayerName", then the profile's name: a first name builds a fresh level-1 profile, a
// rename changes only the name and uses up the item.
//
// A change is whole or not at all: the caller's continuation, the item's use and the profile follow
// the "PlayerName" write. When that write fails, the display name is set back to the one the player had
// and the panel shows again with the stored continuation, flag and item, so the player can retry.
// Keeps the first instance; kept across scenes (built in the first scene).
class UpdatePlayerName : public engine::Behaviour, public engine::SingleInstance<UpdatePlayerName> {
public:
    static constexpr const char* kPlayerNameKey = "PlayerName";
    static constexpr const char* kProfanityMessage = "Please use a name with no profanity in it.";
    static constexpr const char* kNameNotAvailable = "This name is not available.";
    static constexpr const char* kCanNotUpdate = "Can not update your name. Please try again later";
    static constexpr int kCharacterLimit = 25;

    engine::Handle<engine::Object> nameInputPanel;
    engine::Handle<engine::InputField> nameField;
    // The caller's continuation, run once when the name change is complete.
    std::function<void()> onNameUpdate;
    bool isPackageItem = false;
    std::string itemInstanceId;
    // The check every name passes before it is sent; shared, as an asset is.
    std::shared_ptr<const ProfanityCheckerApi> profanityChecker = std::make_shared<ProfanityCheckerApi>();

    static UpdatePlayerName* instance() { return Instance(); }

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, true); }

    // Remembers what the entry is for and shows the panel. A later call replaces what an earlier one
    // stored.
    void DisplayNameCanvas(std::function<void()> onNameUpdate, bool isPackageItem,
                           const std::string& itemInstanceId);

    // The confirm button: a text the check refuses (or no field at all) clears the field and asks for
    // another name; any other text, empty included, goes to the backend, whose rules decide. Ignored
    // while a change is under way.
    void ConfirmName();
    // The two backend steps, in this order: the display name, then user data "PlayerName".
    void UpdateTitleName(const std::string& name);
    void UpdateName(const std::string& name);

    // A confirmed name is on its way through the backend steps.
    bool Changing() const { return changing_; }

    // The profile a first name starts: level 1 with the name, the current picture, frame, trophies and
    // emotes, no title and no guild, the player's id and the current time.
    static protocol::ProfileData FirstProfile(const std::string& name);

    // The entry's object (panel hidden), as the first scene holds it.
    static UpdatePlayerName& Build(engine::Scene& scene);

private:
    void OnNameWritten(const std::string& name);
    void OnNameWriteFailed(const std::string& name);
    // Hides the loading overlay, shows the panel again and tells the player to retry.
    void OfferRetry();
    static void Loading(bool active);

    bool changing_ = false;
    // The display name before this change, to set back when the change cannot complete.
    std::string previousName_;
};

} // namespace game
