#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Vector.h"
#include "heroes/HeroRecords.h"
#include "protocol/Enumerations.h"
#include "protocol/UnitDetails.h"

#include <map>
#include <optional>
#include <string>

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

class UnitSkin;

// The widgets of one equipment slot of the hero panel: the item's picture and its prestige badge.
struct EquipmentSlotView {
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Object> level; // the prestige badge
    engine::Handle<engine::Text> levelText;
};

// The hero panel's view of the selected hero: its model wearing its weapon and skin, the four gear slots
// with their prestige, and its skill with a description pop-up. Models are made once per hero and kept
// (hidden while another hero is shown) until the panel closes.
class HeroViewHandler : public engine::Behaviour {
public:
    static constexpr const char* kModelsFolder = "Units/";
    static constexpr engine::Vector3 kModelPosition{0, -0.37f, 30};

    EquipmentSlotView weapon, ring, necklace, rune;
    engine::Handle<engine::Image> skillImage;
    engine::Handle<engine::Text> skillName;
    engine::Handle<engine::Text> skillDescription;
    engine::Handle<engine::Object> skillDescriptionPopup;
    std::string defaultView;                      // the picture of an empty slot
    engine::Handle<engine::Object> previewCamera; // models are shown under it
    std::map<protocol::HeroClass, engine::Handle<UnitSkin>> unitSkins;

    void UpdateView(protocol::HeroClass hero, const std::optional<HeroEquipments>& heroEquipments);
    // Shows the player's item of instance id itemID in the slot; an empty or unknown id changes nothing.
    static void UpdateEquipmentView(const EquipmentSlotView& slot, const std::string& itemID);
    void ToggleSkillDescription();

    // What the hero's splash and model are named after: the item id of a Mystic skin it wears, else the
    // hero's own name.
    static std::string PresentationName(protocol::HeroClass hero);

private:
    UnitSkin* CreateModel(protocol::HeroClass hero);
};

} // namespace game
