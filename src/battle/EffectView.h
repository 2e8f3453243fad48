#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/EffectDetails.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// The icon of one status effect on a unit, and owner of the visual objects the effect shows on the
// unit's model. Created when the effect is put on, shows its visuals again on each trigger (every set
// stays until the end) and is killed when the effect ends.
class EffectView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Prefabs/EffectView";

    // Set on the template.
    engine::Handle<engine::Image> effectImage;
    // Carried by the icon; nothing fills them while the turns left are not shown.
    engine::Handle<engine::Text> turnLeft;
    engine::Handle<engine::Image> coolDownImage;

    // Without details the icon stays empty, silent and without visuals.
    void Setup(const std::string& effectName, std::optional<protocol::EffectDetails> effectDetails,
               int duration, engine::Object& parent);
    // The effect triggered: one more set of its visual objects.
    void Active();
    // Calls onKill first, then destroys every visual object and the icon.
    void Kill(const std::function<void()>& onKill);

    const std::string& GetEffectName() const { return effectName; }
    const std::optional<protocol::EffectDetails>& Details() const { return effectDetails; }
    int CoolDown() const { return coolDown; }
    // The visual objects that still exist, in creation order.
    std::vector<engine::Object*> VfxObjects() const;

    // The contents of the template "Prefabs/EffectView".
    static EffectView& Build(engine::Object& root);

private:
    void CreateVisuals();

    std::string effectName;
    std::optional<protocol::EffectDetails> effectDetails;
    engine::Handle<engine::Object> targetParent;
    std::vector<engine::Handle<engine::Object>> vfxObjects;
    int coolDown = 0;
};

} // namespace game
