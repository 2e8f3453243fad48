/*
 * Builds the tutorial overlay as a small tree: a root that carries the component, and below it one
 * panel that holds the button, speaker box and arrow.
 */
#include "world/TutorialViewHandler.h"

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "world/PointingArrowController.h"
#include "world/SpeakerUIHandler.h"

namespace game {

TutorialViewHandler& TutorialViewHandler::Build(engine::Object& parent) {
    engine::Object& root = parent.AddChild("TutorialView");
    auto& view = root.AddComponent<TutorialViewHandler>();
    engine::Object& ui = engine::MakePanel(root, "TutorialsUI");
    view.tutorialsUI = &ui;
    view.screenButton = &engine::MakeButton(ui, "ScreenButton", "Next");
    view.speakerUI = &SpeakerUIHandler::Build(ui);
    view.arrow = &PointingArrowController::Build(ui);
    // Only the panel is switched off; the root with the component is left as it is.
    ui.SetActive(false);
    return view;
}

} // namespace game
