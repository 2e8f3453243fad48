/*
 * Converts campaign chapters and their text tables to and from JSON. Tables are kept as ordered
 * lists of key and text pairs, and one pair of helpers serves both TextTable and a chapter's
 * reward. A read error gathers the keys it passes on its way out, so the message can tell where in
 * the document the bad value is.
 */
#include "world/CampaignChapter.h"

namespace game {

namespace {

using engine::Json;

// A scalar written out as the text it stands for; a text stays as it is.
std::string AsText(const Json& value) {
    // Handled apart from the dump below, which would put quotes round the text.
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number() || value.is_boolean())
        return engine::DumpJson(value);
    // Null, arrays and objects end here.
    engine::json_detail::ThrowExpected("a text, a number or a boolean", value);
}

void ReadTable(const Json& json, std::vector<std::pair<std::string, std::string>>& entries) {
    // Filled apart and moved over at the end, so a value that does not read leaves the old entries
    // whole, and a good read replaces them instead of adding to them.
    std::vector<std::pair<std::string, std::string>> read;
    for (auto it = json.begin(); it != json.end(); ++it) {
        try {
            read.emplace_back(it.key(), AsText(it.value()));
        } catch (const engine::json_detail::ReadError& error) {
            throw error.Within(it.key());
        }
    }
    entries = std::move(read);
}

// Values go out as JSON texts: a 5 that was read comes back as "5". If a key occurs twice, the
// later entry wins.
void WriteTable(Json& json, const std::vector<std::pair<std::string, std::string>>& entries) {
    for (const auto& [key, value] : entries)
        json[key] = value;
}

void ReadRewardTable(const Json& json, RewardTable& reward) {
    const auto found = json.find("reward");
    // An absent or null reward leaves the table as it is; another kind of value that is no object
    // is an error.
    if (found == json.end() || found->is_null())
        return;
    try {
        if (!found->is_object())
            engine::json_detail::ThrowExpected("an object", *found);
        ReadTable(*found, reward);
    } catch (const engine::json_detail::ReadError& error) {
        // Adds the outer step: a bad value under "Gold" is marked with "Gold" in ReadTable and
        // with "reward" here.
        throw error.Within("reward");
    }
}

} // namespace

// Goes through the entries in order and returns a copy of the first match.
std::optional<std::string> TextTable::Find(std::string_view key) const {
    for (const auto& [name, value] : entries)
        if (name == key)
            return value;
    return std::nullopt;
}

void JsonWriteFields(Json& json, const TextTable& value) {
    WriteTable(json, value.entries);
}

void JsonReadFields(const Json& json, TextTable& value) {
    ReadTable(json, value.entries);
}

void JsonWriteFields(Json& json, const CampaignChapter& value) {
    using engine::json_detail::WriteField;
    WriteField(json, "name", value.name);
    WriteField(json, "progress", value.progress);
    // Starts as an object, so that an empty reward is written as {} and not as null.
    Json reward = Json::object();
    WriteTable(reward, value.reward);
    json["reward"] = std::move(reward);
    WriteField(json, "completed", value.completed);
    WriteField(json, "iconName", value.iconName);
    WriteField(json, "description", value.description);
    WriteField(json, "title", value.title);
    WriteField(json, "tasks", value.tasks);
    WriteField(json, "constrains", value.constrains);
    WriteField(json, "started", value.started);
}

// Uses the same keys as the writer above; a new field has to be added to both, or it is lost on
// the way through JSON.
void JsonReadFields(const Json& json, CampaignChapter& value) {
    using engine::json_detail::ReadField;
    ReadField(json, "name", value.name);
    ReadField(json, "progress", value.progress);
    ReadRewardTable(json, value.reward);
    ReadField(json, "completed", value.completed);
    ReadField(json, "iconName", value.iconName);
    ReadField(json, "description", value.description);
    ReadField(json, "title", value.title);
    ReadField(json, "tasks", value.tasks);
    ReadField(json, "constrains", value.constrains);
    ReadField(json, "started", value.started);
}

} // namespace game
