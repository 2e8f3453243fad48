/*
 * Slides a notice window by relative moves and plays its sound on showing. Start connects the OK
 * button to OnClick. That starts the Close routine, which moves the window back and then hides it.
 */
#include "core/popUpWindow.h"

#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"

namespace game {

void popUpWindow::OnEnable() {
    engine::Tween::MoveBy(gameObject(), {0, -8, 0}, 1.5);
    if (auto* audio = gameObject().GetComponent<engine::AudioSource>())
        audio->Play();
}

// Start runs once, so showing the window again does not add a second listener.
void popUpWindow::Start() {
    engine::Object* child = nullptr;
    for (std::size_t i = 0; i < gameObject().childCount() && !child; ++i)
        if (gameObject().child(i).name() == "OKButton")
            child = &gameObject().child(i);
    auto* button = child ? child->GetComponent<engine::Button>() : nullptr;
    okButton = engine::Handle<engine::Button>(button);
    if (button)
        button->onClick.AddListener(engine::Wire(this, &popUpWindow::OnClick));
}

void popUpWindow::OnClick() {
    StartRoutine(Close());
}

engine::Routine popUpWindow::Close() {
    // Opposite of OnEnable's move of -8; the wait below matches the 1 second this takes.
    engine::Tween::MoveBy(gameObject(), {0, 8, 0}, 1.0);
    co_await engine::WaitForSeconds{1.0};
    gameObject().SetActive(false);
}

popUpWindow& popUpWindow::Build(engine::Object& root, const std::string& message) {
    // Hidden first, so OnEnable does not run before the audio source it looks up has been added.
    root.SetActive(false);
    root.AddComponent<engine::Image>();
    auto& window = root.AddComponent<popUpWindow>();
    root.AddComponent<engine::AudioSource>();
    engine::MakeText(root, "Message", message);
    engine::MakeButton(root, "OKButton", "OK");
    return window;
}

} // namespace game
