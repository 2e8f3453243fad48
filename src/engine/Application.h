#pragma once

#include "engine/Event.h"

#include <string>
#include <vector>

namespace engine {

// The app as the platform sees it: what it is and runs on, and what it asks of the platform (quit, open
// a web page), recorded so tests and the front end can see it; focus and pause as the platform reports
// them.
class Application {
public:
    std::string version = "0.0.0";
    std::string deviceUniqueIdentifier;
    std::string deviceModel = "Headless";
    std::string platform = "Android";
    // The device as the platform names it (by default this machine's host name) and its kind.
    std::string deviceName = HostName();
    std::string deviceType = "Handheld";

    // This machine's host name; empty when the system gives none.
    static std::string HostName();

    // Asks the platform to end the app: recorded, and quitting is raised, once per call.
    void Quit();
    bool quitRequested() const { return quitCount_ > 0; }
    int quitCount() const { return quitCount_; }

    void OpenURL(std::string url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // The system clipboard: what was last copied, and every copy in order.
    void SetClipboard(std::string text);
    const std::string& clipboard() const { return clipboard_; }
    const std::vector<std::string>& clipboardWrites() const { return clipboardWrites_; }

    // What the platform reports; the events are raised on a change only.
    void SetFocus(bool focused);
    bool isFocused() const { return focused_; }
    void SetPaused(bool paused);
    bool isPaused() const { return paused_; }

    Event<> quitting;
    Event<bool> focusChanged;
    Event<bool> pauseChanged;

private:
    int quitCount_ = 0;
    std::vector<std::string> openedUrls_;
    std::string clipboard_;
    std::vector<std::string> clipboardWrites_;
    bool focused_ = true;
    bool paused_ = false;
};

} // namespace engine
