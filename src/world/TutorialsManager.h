#pragma once
#include "platform/backend/BackendTypes.h"
#include <functional>
namespace game {
class TutorialsManager {
public:
    static TutorialsManager* Instance() { return nullptr; }
    void SetCurrentLevel(int) {}
    void CalibrateTutorialProgress(const platform::backend::UserData&, std::function<void()>, std::function<void()>) {}
};
} // namespace game
