/*
 * Fills one reusable panel with a chapter's details each time Setup is called. Setup destroys the
 * cells and rows of the previous chapter, builds new ones from the given chapter and then shows
 * the panel. The chapter is only read during the call, so later progress appears after the next
 * Setup.
 */
#include "world/ChapterDetailsHandler.h"

#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/RewardItemHandler.h"
#include "missions/RewardsInterpreter.h"
#include "world/CampaignChapter.h"
#include "world/TaskUIHandler.h"

namespace game {

void ChapterDetailsHandler::Setup(const CampaignChapter& chapter) {
    // A handle may already be empty if its row went away with its parent, so each is tested before
    // the destroy. The lists are cleared afterwards so that they hold this chapter's rows alone.
    for (const auto& row : rewardRows_)
        if (RewardItemHandler* cell = row.Get())
            engine::Destroy(cell->gameObject());
    for (const auto& row : taskRows_)
        if (TaskUIHandler* task = row.Get())
            engine::Destroy(task->gameObject());
    rewardRows_.clear();
    taskRows_.clear();
    engine::Write(chapterName, chapter.name);
    engine::Picture(icon, GameManager::IconSprite(chapter.iconName));
    if (engine::Object* parent = rewardsParnet.Get())
        for (const auto& [picture, amount] : RewardsInterpreter::GetRewards(chapter.reward)) {
            RewardItemHandler& cell = RewardItemHandler::Build(*parent);
            cell.Setup(picture, amount);
            rewardRows_.emplace_back(&cell);
        }
    if (engine::Object* parent = tasksParent.Get())
        for (std::size_t i = 0; i < chapter.tasks.size(); ++i) {
            TaskUIHandler& row = TaskUIHandler::Build(*parent);
            // Tasks are done in order, so the index decides: with a progress of 2, tasks 0 and 1
            // are ticked and task 2 is not. The signed cast keeps a negative progress from turning
            // into a huge unsigned number that would tick them all.
            row.SetupTask(chapter.tasks[i], static_cast<std::int64_t>(i) < chapter.progress);
            taskRows_.emplace_back(&row);
        }
    gameObject().SetActive(true);
}

ChapterDetailsHandler& ChapterDetailsHandler::Build(engine::Object& parent) {
    engine::Object& panel = engine::MakePanel(parent, "ChapterDetails");
    auto& details = panel.AddComponent<ChapterDetailsHandler>();
    details.chapterName = &engine::MakeText(panel, "ChapterName", "");
    engine::Image& icon = engine::MakeImage(panel, "Icon", "");
    icon.described = true;
    details.icon = &icon;
    details.rewardsParnet = &panel.AddChild("Rewards");
    details.tasksParent = &panel.AddChild("Tasks");
    engine::Handle<engine::Object> self(&panel);
    // Closing only hides the panel; its rows stay until the next Setup replaces them.
    engine::MakeButton(panel, "CloseButton", "Close").onClick.AddPersistentListener([self] {
        engine::Show(self, false);
    });
    panel.SetActive(false);
    return details;
}

} // namespace game
