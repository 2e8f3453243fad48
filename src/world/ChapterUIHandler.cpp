/*
 * Shows one chapter as a menu row and connects its two buttons to actions supplied by the caller.
 * Build makes the controls with empty texts, and SetupChapterItem fills them and can be called
 * again on the same row. The handler keeps no chapter of its own, so the row shows the values of
 * the last call.
 */
#include "world/ChapterUIHandler.h"

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "world/CampaignChapter.h"

#include <fmt/format.h>

namespace game {

namespace {

// The button's own label, as the front end reads it.
void Relabel(engine::Button& button, std::string label) {
    // A button without a "Text" child, or a child without a text component, keeps its label
    // unchanged.
    if (engine::Object* text = button.gameObject().Find("Text"))
        if (auto* shown = text->GetComponent<engine::Text>())
            shown->text = std::move(label);
}

} // namespace

void ChapterUIHandler::SetupChapterItem(const CampaignChapter& chapter, std::function<void()> startAction,
                                        std::function<void()> detailsAction, bool playable) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    const std::string title = terms.Translate(chapter.title);
    engine::Write(chapterName, chapter.name);
    engine::Write(chapterTitle, title);
    // A chapter with 5 tasks and a progress of 2 reads "2 / 5".
    engine::Write(chapterProgress, fmt::format("{0} / {1}", chapter.progress, chapter.tasks.size()));
    engine::Show(checkmark, chapter.completed);
    if (engine::Button* start = startButton.Get()) {
        start->interactable = playable;
        Relabel(*start, terms.Translate(kStartTerm) + " " + chapter.name);
        // Added without clearing, so a caller that sets the same row up again has to clear this
        // button first, or one click would run the start action several times.
        start->onClick.AddListener(std::move(startAction));
        engine::Handle<engine::Button> self(start);
        // Runs after the start action and blocks a second click until a later setup decides again
        // whether the chapter is playable.
        start->onClick.AddListener([self] {
            if (engine::Button* button = self.Get())
                button->interactable = false;
        });
    }
    if (engine::Button* row = chapterButton.Get()) {
        Relabel(*row, chapter.name + ": " + title);
        // This button belongs to the row alone, so it is cleared here and a repeated setup leaves
        // a single details action.
        row->onClick.RemoveAllListeners();
        row->onClick.AddListener(std::move(detailsAction));
    }
}

ChapterUIHandler& ChapterUIHandler::Build(engine::Object& parent) {
    engine::Object& row = parent.AddChild("ChapterItem");
    auto& handler = row.AddComponent<ChapterUIHandler>();
    handler.chapterButton = &engine::MakeButton(row, "ChapterButton", "");
    handler.chapterName = &engine::MakeText(row, "ChapterName", "");
    handler.chapterTitle = &engine::MakeText(row, "ChapterTitle", "");
    handler.chapterProgress = &engine::MakeText(row, "ChapterProgress", "");
    engine::Image& tick = engine::MakeImage(row, "Checkmark", "Checkmark");
    tick.described = true;
    // The check mark starts hidden and follows chapter.completed from the first setup on.
    tick.gameObject().SetActive(false);
    handler.checkmark = &tick.gameObject();
    handler.startButton = &engine::MakeButton(row, "StartButton", "");
    return handler;
}

} // namespace game
