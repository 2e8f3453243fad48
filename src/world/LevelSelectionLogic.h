#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Button;
class Object;
class Text;
} // namespace engine

namespace game {

class LevelPanel;

// One stage button's entry on the map.
struct LevelList {
    // The chapter, 1 to 7; 0 beyond the last chapter.
    std::int32_t sceneIndex = 0;
    // Hard mode may be chosen.
    bool hardMode = false;
    // Not filled; stays 0.
    std::int32_t levelNumber = 0;
    bool unlocked = false;
    // The stage has been cleared.
    bool isFinished = false;
    std::int32_t starsCount = 0;
    bool operator==(const LevelList&) const = default;
};

// The campaign map's controller: a row of stage buttons grouped in chapters of eleven, every cleared
// stage and the one after it open, each opening the stage panel. The map is built once the scene has
// wired it (Start) and scrolls to the chapter of SelectedTheme: on the first visit of a run the chapter of
// the next open stage, later the chapter last chosen (by that visit or by the last stage battle, whose
// interface writes the background it chose, -1 for none, which counts as the first chapter).
//
// The statics survive scene changes; one controller per "Map" scene; main thread only.
class LevelSelectionLogic : public engine::Behaviour {
public:
    static constexpr std::int32_t kStagesPerChapter = 11;
    static constexpr std::int32_t kChapters = 7;
    // The scroll of one chapter.
    static constexpr float kChapterWidth = 2307.765f;
    static constexpr const char* kNoMapData = "No Map Data Exists";

    // The live controller, or null.
    static LevelSelectionLogic* Instance();
    // The stage index (from 0) last opened in the panel.
    static std::int32_t& SelectedLevel();
    // The chapter index, from 0, that the map scrolls to; -1 when the last Stage battle had no background.
    static std::int32_t& SelectedTheme();
    // True until the map has been built once in this run.
    static bool& firstLoad();

    // The chapter (1 to 7, 0 beyond) of stage index k, and whether k closes its chapter.
    static std::int32_t ChapterOf(std::int32_t index);
    // The entries of the progress store's stars by stage index, in its order: each cleared stage, then
    // the next one; only stage 1 without progress.
    static std::vector<LevelList> BuildLevelList(const std::map<std::int32_t, std::int32_t>& progress);

    std::vector<LevelList> levelList;
    engine::Handle<LevelPanel> levelPanelScript;
    std::string hardModeSprite;
    // The stage buttons in stage order: child 0 the number, child 1's child 0 the stars' image.
    std::vector<engine::Handle<engine::Button>> levelButtonsImages;
    std::string unlockedButton = "StageOpen";
    std::string lockedButton = "StageLocked";
    engine::Handle<engine::Object> mapParent;
    // The chapter the map shows.
    engine::Handle<engine::Text> chapterTitle;

    // Loads the town with the loading bar.
    void GoToTownScene();
    // Builds the list and the buttons from the progress store and scrolls to the chapter.
    void BuildMap();

    void Start() override;
    void OnDestroy() override;

    // The map of the scene "Map": the scrolled chapters with their stage buttons, and the controller.
    static LevelSelectionLogic& Build(engine::Object& root, LevelPanel& panel, std::int32_t buttons);
};

} // namespace game
