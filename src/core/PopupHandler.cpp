/*
 * Shows messages in one panel that is built once and refilled for each call. Build makes the
 * canvas, panel and buttons and stores handles to them in the view, which DisplayPopup and
 * IsShowing then work through. The buttons' persistent listeners hide the panel, while the
 * replaceable listener on OK holds the latest caller's action.
 */
#include "core/PopupHandler.h"

#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Journal.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

using engine::Handle;
using engine::Object;

void PopupHandler::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, true);
}

void PopupHandler::DisplayPopup(const std::string& message, std::function<void()> onButtonClick,
                                bool activeCancel) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Error", false);
    engine::Journal::Write("popup", {{"text", message}});
    // Each handle is checked by itself, so one destroyed part does not stop the others from being
    // updated.
    if (auto* text = view.errorMessage.Get())
        text->text = message;
    if (auto* popup = view.popup.Get())
        popup->SetActive(true);
    if (auto* cancel = view.cancelButton.Get())
        cancel->SetActive(activeCancel);
    if (auto* ok = view.button.Get()) {
        // Without this, OK would also run the actions of earlier messages.
        ok->onClick.RemoveAllListeners();
        // An empty std::function throws when called, so a plain notice adds no listener.
        if (onButtonClick)
            ok->onClick.AddListener(std::move(onButtonClick));
    }
}

bool PopupHandler::IsShowing() const {
    auto* popup = view.popup.Get();
    return popup && popup->activeInHierarchy();
}

PopupHandler& PopupHandler::Build(engine::Scene& scene) {
    Object& root = scene.CreateObject("PopupCanvas");
    root.AddComponent<engine::Canvas>().sortingOrder = 100;
    auto& handler = root.AddComponent<PopupHandler>();
    Object& popup = engine::MakePanel(root, "Popup");
    auto& message = engine::MakeText(popup, "ErrorMessage", "");
    auto& ok = engine::MakeButton(popup, "OkButton", "OK");
    auto& cancel = engine::MakeButton(popup, "CancelButton", "Cancel");
    // Closing is the panel's own wiring, so it survives the code listeners being replaced.
    Handle<Object> popupHandle(&popup);
    // Holds a handle instead of a reference, so a click after the panel is destroyed does nothing.
    auto hide = [popupHandle] {
        if (Object* panel = popupHandle.Get())
            panel->SetActive(false);
    };
    ok.onClick.AddPersistentListener(hide);
    cancel.onClick.AddPersistentListener(hide);
    popup.SetActive(false);
    handler.view = {popupHandle, Handle<engine::Text>(&message), Handle<engine::Button>(&ok),
                    Handle<Object>(&cancel.gameObject())};
    return handler;
}

} // namespace game
