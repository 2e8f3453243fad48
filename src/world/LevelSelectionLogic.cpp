/*
 * Turns the saved progress into a list of stages and dresses the map's buttons with it: number,
 * lock, stars and the click that opens the stage panel. Build creates the buttons locked and in
 * order, and BuildMap, run from Start, pairs button i with list entry i. The chosen stage and
 * chapter live in shared state outside the component, where the stage panel writes the stage and
 * BuildMap sets the chapter on the first load.
 */
#include "world/LevelSelectionLogic.h"

#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ScrollRect.h"
#include "engine/Statics.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "world/Data.h"
#include "world/HubScenes.h"
#include "world/LevelPanel.h"

#include <fmt/format.h>

namespace game {

namespace {

struct MapState {
    engine::Handle<LevelSelectionLogic> instance;
    std::int32_t selectedLevel = 0;
    std::int32_t selectedTheme = 0;
    // Cleared by the first BuildMap; later builds keep the chapter found in selectedTheme.
    bool firstLoad = true;
};
engine::Static<MapState> state;

// Whether the progress holds the closing stage of index's chapter.
bool ChapterClosed(const std::map<std::int32_t, std::int32_t>& progress, std::int32_t index) {
    const std::int32_t chapter = LevelSelectionLogic::ChapterOf(index);
    if (chapter == 0)
        return false;
    // The key of the chapter's last stage. If a chapter had 10 stages, index 13 would lie in
    // chapter 2 and key 19 would be looked up.
    return progress.contains(chapter * LevelSelectionLogic::kStagesPerChapter - 1);
}

} // namespace

LevelSelectionLogic* LevelSelectionLogic::Instance() {
    return state->instance.Get();
}

std::int32_t& LevelSelectionLogic::SelectedLevel() {
    return state->selectedLevel;
}

std::int32_t& LevelSelectionLogic::SelectedTheme() {
    return state->selectedTheme;
}

bool& LevelSelectionLogic::firstLoad() {
    return state->firstLoad;
}

std::int32_t LevelSelectionLogic::ChapterOf(std::int32_t index) {
    if (index < 0 || index >= kChapters * kStagesPerChapter)
        return 0;
    return index / kStagesPerChapter + 1;
}

std::vector<LevelList>
LevelSelectionLogic::BuildLevelList(const std::map<std::int32_t, std::int32_t>& progress) {
    std::vector<LevelList> list;
    if (progress.empty()) {
        list.push_back({1, false, 0, true, false, 0});
        return list;
    }
    list.reserve(progress.size() + 1);
    // Hard mode needs at least 3 stars on the stage and the last stage of its chapter done.
    for (const auto& [index, stars] : progress)
        list.push_back(
            {ChapterOf(index), stars >= 3 && ChapterClosed(progress, index), 0, true, true, stars});
    // The next stage to play: open, not finished. Its index is the number of entries, so the keys
    // are taken to run from 0 without gaps: progress for 0 and 1 gives three entries, the last for
    // index 2. Past the last stage ChapterOf gives 0.
    list.push_back({ChapterOf(static_cast<std::int32_t>(progress.size())), false, 0, true, false, 0});
    return list;
}

void LevelSelectionLogic::GoToTownScene() {
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->LoadScene(std::string(kTownScene), true);
    else
        engine::Log::Error("The town cannot be loaded: there is no loading service");
}

void LevelSelectionLogic::Start() {
    BuildMap();
}

void LevelSelectionLogic::OnDestroy() {
    // A newer map may have registered itself already; its entry must not be wiped by the older one
    // going away.
    if (state->instance.Get() == this)
        state->instance = nullptr;
}

void LevelSelectionLogic::BuildMap() {
    state->instance = this;
    levelList.clear();
    LevelPanel* levelPanel = levelPanelScript.Get();
    if (levelPanel)
        hardModeSprite = levelPanel->PurpleStars;
    const auto& progress = Data::levelProcessDictionary();
    if (progress.empty())
        engine::Log::Error(kNoMapData);
    levelList = BuildLevelList(progress);

    for (std::size_t i = 0; i < levelButtonsImages.size(); ++i) {
        engine::Button* button = levelButtonsImages[i].Get();
        if (!button)
            continue;
        engine::Object& object = button->gameObject();
        if (object.childCount() > 0)
            if (auto* number = object.child(0).GetComponent<engine::Text>())
                number->text = std::to_string(i + 1);
        // Buttons past the list get only their number and stay locked, as Build left them.
        if (i >= levelList.size())
            continue;
        const LevelList& entry = levelList[i];
        button->interactable = entry.unlocked;
        if (auto* look = object.GetComponent<engine::Image>())
            look->sprite = entry.unlocked ? unlockedButton : lockedButton;
        if (object.childCount() > 1 && object.child(1).childCount() > 0 && entry.starsCount >= 1 &&
            entry.starsCount <= 4 && levelPanel) {
            engine::Object& starsObject = object.child(1).child(0);
            if (auto* stars = starsObject.GetComponent<engine::Image>()) {
                // One to three stars pick the star pictures and 4 picks the hard-mode one, so 2
                // stars read entry 1. With 0 the image stays hidden.
                const std::string* sprites[] = {&levelPanel->oneStarSprite, &levelPanel->twoStarSprite,
                                                &levelPanel->threeStarSprite, &hardModeSprite};
                stars->sprite = *sprites[entry.starsCount - 1];
                starsObject.SetActive(true);
            }
        }
        // Each listed button overwrites the last, so the furthest one decides: an open stage in
        // chapter 2 leaves theme 1.
        if (firstLoad())
            SelectedTheme() = entry.sceneIndex - 1;
        const engine::Handle<LevelPanel> panel = levelPanelScript;
        button->onClick.AddListener([panel, level = static_cast<std::int32_t>(i) + 1, entry] {
            SoundManager::PlayEffect("Click");
            if (LevelPanel* shown = panel.Get())
                shown->OpenSelectedLevelPanel(level, entry.hardMode, entry.isFinished);
        });
    }
    firstLoad() = false;
    // The battle interface writes -1 when no background matched; that and anything below is the start.
    const std::int32_t theme = std::max(0, SelectedTheme());
    // Moves the content left by whole chapters: theme 2 gives -2 * kChapterWidth and the title
    // Chapter 3.
    if (theme != 0)
        if (engine::Object* content = mapParent.Get())
            content->transform().localPosition = {static_cast<float>(theme) * -kChapterWidth, 0, 0};
    engine::Write(chapterTitle, fmt::format("Chapter {}", theme + 1));
}

LevelSelectionLogic& LevelSelectionLogic::Build(engine::Object& root, LevelPanel& panel,
                                                std::int32_t buttons) {
    engine::Object& view = root.AddChild("MapScrollView");
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.horizontal = true;
    scroll.vertical = false;
    engine::Object& content = view.AddChild("Content");
    scroll.content = &content;

    auto& logic = root.AddChild("LevelSelectionLogic").AddComponent<LevelSelectionLogic>();
    logic.levelPanelScript = &panel;
    logic.mapParent = &content;
    logic.chapterTitle = &engine::MakeText(root, "Chapter", "");
    panel.levelManager = &logic;
    // One chapter's buttons span one chapter width, which lets BuildMap reach a chapter by
    // shifting whole widths. Odd indices sit at y 90, even ones at 0.
    const float step = kChapterWidth / static_cast<float>(kStagesPerChapter);
    for (std::int32_t i = 0; i < buttons; ++i) {
        engine::Button& button = engine::MakeButton(content, fmt::format("Stage{}", i + 1), "");
        engine::Object& object = button.gameObject();
        object.transform().localPosition = {step * static_cast<float>(i), (i % 2) * 90.0f, 0};
        object.AddComponent<engine::Image>().sprite = logic.lockedButton;
        button.interactable = false;
        // BuildMap looks for the star image as the first child of child 1, so this order of
        // children must stay.
        engine::Image& stars = engine::MakeImage(object.AddChild("Stars"), "Image", "");
        stars.described = true;
        stars.gameObject().SetActive(false);
        logic.levelButtonsImages.emplace_back(&button);
    }
    return logic;
}

} // namespace game
