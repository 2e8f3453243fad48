#include "core/Screens.h"

#include "backend/LoginScene.h"
#include "core/popUpWindow.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"

namespace game {

namespace {
const std::vector<std::string> kTemplates{"UI/popUpWindow"};
}

void RegisterScreens(engine::SceneManager& scenes, engine::Resources& resources) {
    scenes.Register(kLoginScene, BuildLoginScene);
    resources.RegisterTemplate("UI/popUpWindow",
                               [](engine::Object& root) { popUpWindow::Build(root, "Notice"); });
}

const std::vector<std::string>& RegisteredTemplates() {
    return kTemplates;
}

} // namespace game
