#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

#include <functional>
#include <string>

namespace engine {
class InputField;
class Object;
} // namespace engine

namespace game {

// The name entry: the panel in which the player chooses a name, for the first name in the tutorial and
// for a rename with the name-change item. For now it keeps what it was opened for and shows its panel;
// confirming and saving the name come with the player-name screen.
class UpdatePlayerName : public engine::Behaviour, public engine::SingleInstance<UpdatePlayerName> {
public:
    engine::Handle<engine::Object> nameInputPanel;
    engine::Handle<engine::InputField> nameField;
    std::function<void()> onNameUpdate;
    bool isPackageItem = false;
    std::string itemInstanceId;

    static UpdatePlayerName* instance() { return Instance(); }

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, true); }

    // Remembers what the entry is for and shows the panel. A later call replaces what an earlier one
    // stored.
    void DisplayNameCanvas(std::function<void()> onNameUpdate, bool isPackageItem,
                           const std::string& itemInstanceId);
};

} // namespace game
