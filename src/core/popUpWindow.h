#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <string>

namespace engine {
class Button;
class Object;
} // namespace engine

namespace game {

// A notice window that slides in when shown and out when its OK button is pressed.
class popUpWindow : public engine::Behaviour {
public:
    engine::Handle<engine::Button> okButton; // the direct child "OKButton", found at start

    void OnEnable() override;
    void Start() override;
    void OnClick();

    // Makes root a window with message, hidden; SetActive(true) shows it.
    static popUpWindow& Build(engine::Object& root, const std::string& message);

private:
    engine::Routine Close();
};

} // namespace game
