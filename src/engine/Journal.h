#pragma once

#include "engine/Json.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// What a run did, as JSON lines, so it can be checked from outside: the scenes loaded, the pop-up
// texts shown, every backend call and reply and every game-server message. Writers put "***" in place
// of a secret (kSecret) before it gets here. Main thread only.
class Journal {
public:
    static constexpr std::string_view kSecret = "***";

    Journal() = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();

    // Appends lines to the file at path (created or emptied). False, logged, when it cannot be opened.
    bool Open(const std::string& path);
    // Hands every line to sink instead (tests).
    void SetSink(std::function<void(const std::string& line)> sink);
    bool enabled() const { return file_ != nullptr || static_cast<bool>(sink_); }

    // One line: {"t": real seconds, "frame": n, "kind": kind, ...fields}.
    void Record(std::string_view kind, const Json& fields = Json::object());
    // Records in the current engine's journal, if there is an engine.
    static void Write(std::string_view kind, const Json& fields = Json::object());

private:
    std::FILE* file_ = nullptr;
    std::function<void(const std::string&)> sink_;
};

} // namespace engine
