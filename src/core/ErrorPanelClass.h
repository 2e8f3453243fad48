#pragma once

#include "engine/Handle.h"

namespace engine {
class Object;
}

namespace game {

// An error panel's objects as an asset names them: the panel, the shown copy and where it goes.
class ErrorPanelClass {
public:
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Object> p;
    engine::Handle<engine::Object> parent;

    void ShowError(engine::Object& errorObject);
    // Closes the shown copy; nothing when it is already gone.
    void Buttonclick();
};

} // namespace game
