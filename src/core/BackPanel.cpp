/*
 * Adds a handler to the game manager's escape button on each enable and takes the newest one back
 * on each disable, with the tokens kept as a stack between the two. The handler either loads the
 * scene through the loading manager or opens the confirmation panel, whose buttons are wired once
 * in Build.
 */
#include "core/BackPanel.h"

#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"

namespace game {

using engine::Handle;
using engine::Log;
using engine::Object;

namespace {
// Resolves which LoadScene is meant; the handle inside does nothing once the panel is gone.
std::function<void()> Call(BackPanel* panel, void (BackPanel::*method)()) {
    return engine::Wire(panel, method);
}
} // namespace

void BackPanel::RegisterBackHandler() {
    GameManager* manager = GameManager::Instance();
    if (!manager) {
        Log::Error("No game manager to take the back button of {}", gameObject().name());
        return;
    }
    // The pointer's type, with no parameters, picks the LoadScene overload that reads sceneToLoad
    // at the time of the press.
    void (BackPanel::*onBack)() = &BackPanel::DisplayBackPanel;
    if (directBack)
        onBack = &BackPanel::LoadScene;
    tokens.push_back(manager->AddListnerToEscapeButton(Call(this, onBack)));
}

void BackPanel::RemoveBackHandler() {
    if (tokens.empty())
        return;
    // The token leaves the stack before the manager is looked up, so the stack shrinks even
    // without a manager and the loop in OnDestroy ends.
    const engine::EventToken token = tokens.back();
    tokens.pop_back();
    if (GameManager* manager = GameManager::Instance())
        manager->RemoveListnerToEscapeButton(token);
}

void BackPanel::OnDestroy() {
    // A panel shown more often than hidden leaves no handler behind it.
    while (!tokens.empty())
        RemoveBackHandler();
}

void BackPanel::LoadScene() {
    LoadScene(sceneToLoad);
}

void BackPanel::LoadScene(const std::string& sceneName) {
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->LoadScene(sceneName, true);
    else
        Log::Failure("No loading service to load {}", sceneName);
}

void BackPanel::DisplayBackPanel() {
    if (Object* panel = backPanel.Get())
        panel->SetActive(true);
}

void BackPanel::QuitApplication() {
    engine::Engine::Current().application().Quit();
}

BackPanel& BackPanel::Build(Object& owner, std::string sceneToLoad, bool directBack) {
    auto& back = owner.AddComponent<BackPanel>();
    back.sceneToLoad = std::move(sceneToLoad);
    back.directBack = directBack;
    Object& panel = engine::MakePanel(owner, "BackPanel");
    auto& yes = engine::MakeButton(panel, "YesButton", "Yes");
    // Tests the member because the parameter has been moved from. The action of "Yes" is fixed
    // here: changing sceneToLoad later changes which scene loads, but does not turn quitting into
    // loading.
    if (back.sceneToLoad.empty())
        yes.onClick.AddPersistentListener(Call(&back, &BackPanel::QuitApplication));
    else
        yes.onClick.AddPersistentListener(Call(&back, &BackPanel::LoadScene));
    // The "No" listener holds a handle instead of a reference, so a click after the panel is gone
    // does nothing.
    Handle<Object> panelHandle(&panel);
    engine::MakeButton(panel, "NoButton", "No").onClick.AddPersistentListener([panelHandle] {
        if (Object* alive = panelHandle.Get())
            alive->SetActive(false);
    });
    panel.SetActive(false);
    back.backPanel = panelHandle;
    return back;
}

} // namespace game
