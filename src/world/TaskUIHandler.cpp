/*
 * Shows one campaign task as a row: Build creates the texts and a hidden tick, and SetupTask fills
 * them from the task and its done state.
 */
#include "world/TaskUIHandler.h"

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "world/CampaignChapter.h"

namespace game {

void TaskUIHandler::SetupTask(const CampaignTask& task, bool done) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Write(taskName, terms.Translate(task.taskName));
    engine::Write(taskDescription, terms.Translate(task.description));
    // Set either way, so a row used again for an unfinished task loses its tick.
    engine::Show(completeIcon, done);
}

TaskUIHandler& TaskUIHandler::Build(engine::Object& parent) {
    engine::Object& row = parent.AddChild("TaskItem");
    auto& handler = row.AddComponent<TaskUIHandler>();
    handler.taskName = &engine::MakeText(row, "TaskName", "");
    handler.taskDescription = &engine::MakeText(row, "TaskDescription", "");
    engine::Image& tick = engine::MakeImage(row, "CompleteIcon", "Checkmark");
    tick.described = true;
    // Hidden until SetupTask says the task is done; the handle keeps the tick's object, since that
    // is what gets shown or hidden.
    tick.gameObject().SetActive(false);
    handler.completeIcon = &tick.gameObject();
    return handler;
}

} // namespace game
