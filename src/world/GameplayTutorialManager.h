#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "world/GameplayTutorialRecords.h"
#include "world/TutorialsManager.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace engine {
class Button;
class Object;
class Scene;
} // namespace engine

namespace game {

class Cell;
class PointingArrowController;
class SpeakerUIHandler;
class UIManager;

// The guided layer over a new player's first battle: a comic, then numbered sections of conversation,
// each opened by a battle event (sections without one open as soon as the one before ends). While a
// section is shown the board is blocked and the end-turn button is off; between sections the player
// plays on the cells the scripted highlights leave. After the last section it reports the passed
// tutorial, raises the tutorial progress and loads the town.
//
// A scene object of the tutorial battle scene, beside the battle interface it listens to.
class GameplayTutorialManager : public engine::Behaviour {
public:
    // Game seconds from the start of the scene to the first section.
    static constexpr double kOpeningDelay = 13;
    static constexpr const char* kActionsResource = "Actions";
    static constexpr const char* kPaladin = "Paladin";
    static constexpr const char* kMissionKey = "PassTutorial";
    // Above the battle interface's canvas, below the loading screen and the pop-ups.
    static constexpr int kSortingOrder = 20;

    std::vector<TutorialSection> tutorialSections;
    engine::Handle<engine::Object> tutorialsUI;
    engine::Handle<SpeakerUIHandler> speakerUI;
    engine::Handle<engine::Button> screenButton;
    // The first for every speaker but the Paladin, the second for the Paladin.
    std::array<engine::Handle<engine::Object>, 2> speakersImages;
    engine::Handle<PointingArrowController> arrow;
    // The first until the player first selects a unit, then the second.
    std::array<engine::Handle<engine::Object>, 2> highlightFingers;
    engine::Handle<engine::Button> endTurnButton;
    engine::Handle<engine::Object> comic;

    // The screen button's step: leaves the shown line and shows the next, or ends the section.
    void NextDialog();

    std::int32_t currentSection() const { return currentSection_; }
    std::int32_t currentDialog() const { return currentDialog_; }
    std::int32_t currentStep() const { return currentStep_; }
    bool SectionShown() const { return sectionShown_; }
    const std::vector<StepAction>& stepActions() const { return stepActions_; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    // The object with its overlay, comic, portraits and fingers, in the tutorial battle scene; the
    // sections come from the "tutorials/firstBattle" asset.
    static GameplayTutorialManager& Build(engine::Scene& scene);

private:
    void BuildTriggers(UIManager& ui);
    void LoadStepActions();
    void OnCellsHighlight(const std::vector<Cell*>& cells);
    void OnUnitSelected();
    engine::Routine OpenAfterDelay();
    void StartSection();
    // Shows the line currentDialog (after leaving the one before); false when the section ended instead.
    bool DisplayDialog();
    void EndSection();
    void ListenForNextSection();
    void SaveToServer();
    void RunActions(const std::vector<LineAction>& actions);
    void SetEndTurnClickable(bool clickable);
    void SetBlockingInput(bool block);
    void StopListening();

    engine::Handle<UIManager> ui_;
    std::map<std::int32_t, TriggerPair> sectionsStartTriggers_;
    std::vector<StepAction> stepActions_;
    TutorialSection currentTutorialSection_;
    std::int32_t currentSection_ = 0;
    std::int32_t currentDialog_ = 0;
    std::int32_t currentStep_ = 0;
    bool sectionShown_ = false;
    std::optional<engine::EventToken> highlightToken_;
    std::optional<engine::EventToken> unitSelectedToken_;
    // The trigger the next section waits for, while it waits.
    std::optional<std::pair<std::int32_t, engine::EventToken>> waiting_;
};

} // namespace game
