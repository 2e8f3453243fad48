#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace game {

// Binds the device's back button to a screen while the screen is shown: it either leaves for
// sceneToLoad at once (directBack) or first asks through backPanel, whose buttons load the scene or
// end the app.
class BackPanel : public engine::Behaviour {
public:
    engine::Handle<engine::Object> backPanel; // the confirmation
    std::string sceneToLoad;
    bool directBack = false;

    void OnEnable() override { RegisterBackHandler(); }
    void OnDisable() override { RemoveBackHandler(); }
    void OnDestroy() override;

    // One handler more with the game manager's back button: LoadScene when directBack, else
    // DisplayBackPanel. The screen's showing calls it; shown twice without hiding, it runs twice a press.
    void RegisterBackHandler();
    // Takes back the handler registered last.
    void RemoveBackHandler();
    std::size_t RegisteredCount() const { return tokens.size(); }

    void LoadScene();
    void LoadScene(const std::string& sceneName);
    void DisplayBackPanel();
    void QuitApplication();

    // The component on owner with its confirmation panel, hidden: "Yes" loads sceneToLoad, or ends the
    // app when there is none; "No" closes it. From a scene builder, or on an inactive owner: the handler
    // is registered as the owner shows, with the values set here.
    static BackPanel& Build(engine::Object& owner, std::string sceneToLoad, bool directBack);

private:
    std::vector<engine::EventToken> tokens;
};

} // namespace game
