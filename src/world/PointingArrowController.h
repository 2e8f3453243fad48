#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <string>

namespace engine {
class Image;
class Object;
} // namespace engine

namespace game {

// The arrow that points a tutorial line at a control of the active scene.
class PointingArrowController : public engine::Behaviour {
public:
    static constexpr const char* kSortingLayer = "UI+";

    engine::Handle<engine::Image> arrowImage;
    // Where the arrow lives while it points at nothing.
    engine::Handle<engine::Object> defaultParent;

    // Moves the arrow under the named control ("name", or "name/parent name", as HighlightHandler looks
    // it up); an empty name, or one that names nothing, hides it.
    void UpdateArrowTarget(const std::string& arrowTarget, bool up);
    // Hides the arrow and moves it back under defaultParent.
    void ResetArrow();

    // The control pointed at; empty while the arrow is hidden.
    const std::string& target() const { return target_; }
    bool up() const { return up_; }

    // An arrow built under a hidden overlay wakes when it first moves under a shown control: the target
    // it was just given stays.
    void Awake() override {
        if (target_.empty())
            ResetArrow();
    }

    static PointingArrowController& Build(engine::Object& parent);

private:
    std::string target_;
    bool up_ = false;
};

} // namespace game
