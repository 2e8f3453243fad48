/*
 * Reads the sandbox's content into one JSON object of named sections, from a folder of files or
 * from a single file. Both ways go through ReadJson, which puts the file's path in front of a
 * parse error. One unreadable file fails the whole read, so a caller does not get partial content.
 */
#include "sandbox/backend/SandboxContent.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace sandbox {

namespace fs = std::filesystem;

engine::Result<engine::Json> SandboxContent::ReadJson(const fs::path& file) {
    // Binary mode hands the parser the bytes as they are, without line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return engine::Error{"cannot read " + file.string()};
    std::ostringstream text;
    text << in.rdbuf();
    auto json = engine::ParseJson(text.str());
    if (!json)
        return engine::Error{file.string() + ": " + json.error()};
    return json;
}

engine::Result<engine::Json> SandboxContent::FromDirectory(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return engine::Error{"no content folder " + folder.string()};
    std::vector<fs::path> files;
    // Looks at the folder itself only; files in subfolders are not read.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".json")
            files.push_back(entry.path());
    if (error)
        return engine::Error{"cannot list " + folder.string() + ": " + error.message()};
    // A directory is listed in no fixed order, so sorting gives the sections the same order on
    // each machine.
    std::sort(files.begin(), files.end());

    engine::Json content = engine::Json::object();
    for (const fs::path& file : files) {
        auto section = ReadJson(file);
        if (!section)
            return engine::Error{section.error()};
        // The name without its extension is the section: "accounts.json" becomes "accounts".
        content[file.stem().string()] = std::move(section).value();
    }
    return content;
}

engine::Result<engine::Json> SandboxContent::FromFile(const fs::path& file) {
    auto content = ReadJson(file);
    if (!content)
        return content;
    // Valid JSON of another kind, such as an array, has no sections to look up.
    if (!content->is_object())
        return engine::Error{file.string() + ": the content must be an object of sections"};
    return content;
}

} // namespace sandbox
