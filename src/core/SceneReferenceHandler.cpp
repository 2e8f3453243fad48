/*
 * Looks a name up in a table and runs the callbacks found there in order, keeping their exceptions
 * from the caller.
 */
#include "core/SceneReferenceHandler.h"

#include "engine/Log.h"

#include <exception>

namespace game {

void SceneReferenceHandler::ActiveObject(const std::string& name) {
    for (const SceneActionModel& entry : referenceObjects) {
        if (entry.actionName != name)
            continue;
        // A copy: an action may change the table it came from.
        const std::vector<std::function<void()>> actions = entry.action;
        try {
            for (const auto& action : actions)
                if (action)
                    action();
        } catch (const std::exception& error) {
            engine::Log::Exception("The scene action {} failed: {}", name, error.what());
        } catch (...) {
            engine::Log::Exception("The scene action {} failed", name);
        }
        // Later entries with the same name never run. Going on would also use an iterator that an
        // action may have invalidated.
        return;
    }
}

} // namespace game
