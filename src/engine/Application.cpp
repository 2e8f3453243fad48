#include "engine/Application.h"

#include <utility>

namespace engine {

void Application::Quit() {
    ++quitCount_;
    quitting.Raise();
}

void Application::OpenURL(std::string url) {
    openedUrls_.push_back(std::move(url));
}

void Application::SetFocus(bool focused) {
    if (focused == focused_)
        return;
    focused_ = focused;
    focusChanged.Raise(focused);
}

void Application::SetPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    pauseChanged.Raise(paused);
}

} // namespace engine
