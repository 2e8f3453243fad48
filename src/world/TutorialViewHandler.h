#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <vector>

namespace engine {
class Button;
class Object;
} // namespace engine

namespace game {

class PointingArrowController;
class SpeakerUIHandler;

// The tutorial overlay: the dialog box, the full-screen button that moves to the next line, the
// speakers' portraits (each object named after its speaker) and the arrow.
class TutorialViewHandler : public engine::Behaviour {
public:
    engine::Handle<engine::Object> tutorialsUI;
    engine::Handle<SpeakerUIHandler> speakerUI;
    engine::Handle<engine::Button> screenButton;
    std::vector<engine::Handle<engine::Object>> speakersImages;
    engine::Handle<PointingArrowController> arrow;

    // The overlay under parent, hidden.
    static TutorialViewHandler& Build(engine::Object& parent);
};

} // namespace game
