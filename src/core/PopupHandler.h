#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

struct PopupView {
    engine::Handle<engine::Object> popup;        // the panel, hidden until the first message
    engine::Handle<engine::Text> errorMessage;   // its message
    engine::Handle<engine::Button> button;       // OK
    engine::Handle<engine::Object> cancelButton; // shown only for confirmations
};

// The shared message pop-up: errors, notices and yes/no confirmations. It holds one message, the
// latest call's, with that call's OK action and cancel button; there is no queue. Kept across scenes.
class PopupHandler : public engine::Behaviour, public engine::SingleInstance<PopupHandler> {
public:
    PopupView view;

    void Awake() override;

    // Shows message. onButtonClick is what OK does besides closing (none for a plain notice);
    // activeCancel adds a cancel button that only closes.
    void DisplayPopup(const std::string& message, std::function<void()> onButtonClick = {},
                      bool activeCancel = false);

    bool IsShowing() const;

    // The pop-up's object tree, as the first scene holds it.
    static PopupHandler& Build(engine::Scene& scene);
};

} // namespace game
