#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

struct Dialog;

// The dialog box: the line's text, the speaker's portrait and the marker that invites the next tap.
class SpeakerUIHandler : public engine::Behaviour {
public:
    engine::Handle<engine::Text> dialogText;
    engine::Handle<engine::Image> characterPicture;
    engine::Handle<engine::Object> next;

    // Shows the whole line at once, translated, with "[NAME]" replaced by the player's name.
    void SetDialog(const Dialog& dialog);

    static SpeakerUIHandler& Build(engine::Object& parent);
};

} // namespace game
