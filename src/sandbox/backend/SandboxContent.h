#pragma once

#include "engine/Json.h"
#include "engine/Result.h"

#include <filesystem>

namespace sandbox {

// The sandbox's content: one JSON object whose members are sections ("titleData", "accounts", and those
// that later areas add). It comes from a folder with one file per section (assets/sandbox/titleData.json
// holds the section "titleData") or from one file that holds the sections as members (--sandbox FILE).
// Member order is kept. Reading never throws: a missing or malformed file is an error value. The
// caller owns what is read; safe from any thread.
class SandboxContent {
public:
    // Every *.json file of folder, as the section named after the file, in file-name order.
    static engine::Result<engine::Json> FromDirectory(const std::filesystem::path& folder);
    // The object in file.
    static engine::Result<engine::Json> FromFile(const std::filesystem::path& file);

private:
    static engine::Result<engine::Json> ReadJson(const std::filesystem::path& file);
};

} // namespace sandbox
