/*
 * Switches a given error object on, and on the button's click destroys the shown copy.
 */
#include "core/ErrorPanelClass.h"

#include "engine/Object.h"

namespace game {

void ErrorPanelClass::ShowError(engine::Object& errorObject) {
    errorObject.SetActive(true);
}

void ErrorPanelClass::Buttonclick() {
    if (engine::Object* shown = p.Get())
        engine::Destroy(*shown);
}

} // namespace game
