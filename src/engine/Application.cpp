/*
 * Records requests made to the platform and turns focus and pause reports into events.
 */
#include "engine/Application.h"

#include <unistd.h>

#include <utility>

namespace engine {

std::string Application::HostName() {
    // The spare zeroed byte keeps the name terminated even if it is cut short.
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

void Application::Quit() {
    ++quitCount_;
    quitting.Raise();
}

void Application::OpenURL(std::string url) {
    openedUrls_.push_back(std::move(url));
}

void Application::SetClipboard(std::string text) {
    clipboardWrites_.push_back(text);
    clipboard_ = std::move(text);
}

void Application::SetFocus(bool focused) {
    if (focused == focused_)
        return;
    // Stored before raising, so listeners that call isFocused see the new value.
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
