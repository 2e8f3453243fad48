#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>

namespace engine {
class Button;
class Object;
class Text;
} // namespace engine

namespace game {

struct CampaignChapter;

// One row of the campaign menu: the chapter's name, title and "done / tasks", a check mark once it is
// completed, its start button (live only for a playable chapter) and the row itself, which opens the
// chapter's details.
class ChapterUIHandler : public engine::Behaviour {
public:
    static constexpr const char* kStartTerm = "Campaign/Start";

    engine::Handle<engine::Text> chapterName;
    engine::Handle<engine::Text> chapterTitle;
    engine::Handle<engine::Text> chapterProgress;
    engine::Handle<engine::Object> checkmark;
    engine::Handle<engine::Button> startButton;
    engine::Handle<engine::Button> chapterButton;

    // The start button keeps the actions its caller put first and gets two more: start, then turn
    // itself off. The row's own action is replaced by detailsAction.
    void SetupChapterItem(const CampaignChapter& chapter, std::function<void()> startAction,
                          std::function<void()> detailsAction, bool playable);

    static ChapterUIHandler& Build(engine::Object& parent);
};

} // namespace game
