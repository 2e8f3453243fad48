/*
 * Keeps the resets of static state in the order they were added and runs them backwards, as
 * destructors do, so state set up later goes while what came before it still stands.
 */
#include "engine/Statics.h"

#include "engine/Engine.h"

#include <algorithm>

namespace engine {

void Statics::Register(const void* key, std::function<void()> reset) {
    if (Engine* engine = Engine::CurrentOrNull())
        engine->statics().Add(key, std::move(reset));
}

void Statics::Add(const void* key, std::function<void()> reset) {
    if (resetting_)
        return;
    const bool known =
        std::any_of(resets_.begin(), resets_.end(), [key](auto& entry) { return entry.first == key; });
    if (!known)
        resets_.emplace_back(key, std::move(reset));
}

void Statics::ResetAll() {
    // Emptied before the loop, so Count already reads 0 while the resets run.
    auto resets = std::move(resets_);
    resets_.clear();
    resetting_ = true;
    for (auto it = resets.rbegin(); it != resets.rend(); ++it)
        it->second();
    resetting_ = false;
}

} // namespace engine
