#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

namespace engine {
class Object;
}

namespace game {

// A statistics panel that slides out to the left, with the scene's stats and skill panels, and back.
class StatsPanel : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/StatsPanel";
    static constexpr const char* kSkillPanelName = "InfoPAnel";
    static constexpr const char* kStatsPanelName = "StatsPanel";

    bool isShown = true;
    engine::Handle<engine::Object> skillPanel;
    engine::Handle<engine::Object> statsPanel;

    void Start() override;
    void HideShowPanel();

    static StatsPanel& Build(engine::Object& root);
};

} // namespace game
