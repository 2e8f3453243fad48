/*
 * Finds texts by term in an ordered list of language tables, trying the current language and then
 * the first table. Load reads and checks a whole asset before it replaces the tables, while
 * AddTerm changes them in place. Both, like SetLanguage, change the current language through
 * SetCurrent, which raises languageChanged. Tables are found by name; codes are compared through
 * CodeOf.
 */
#include "engine/Localization.h"

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace engine {

namespace {

using Texts = std::map<std::string, std::string, std::less<>>;
using Document = std::vector<std::pair<std::string, Texts>>;

// The tables of a document, or why it is not one; nothing is kept from a document with one bad member.
Result<Document> ReadTables(const Json& json, std::string_view path) {
    if (!json.is_object())
        return Error{fmt::format("{}: expected an object of languages", path)};
    // A vector keeps the order in which the document lists its languages, which decides the
    // default one.
    Document tables;
    for (const auto& [language, terms] : json.items()) {
        if (!terms.is_object())
            return Error{fmt::format("{}: language '{}' is not an object of terms", path, language)};
        Texts texts;
        for (const auto& [term, text] : terms.items()) {
            if (!text.is_string())
                return Error{fmt::format("{}: term '{}' of '{}' is not a text", path, term, language)};
            texts[term] = text.get<std::string>();
        }
        tables.emplace_back(language, std::move(texts));
    }
    return tables;
}

// The table of language in tables (const or not), or null.
template <class Tables>
auto FindTable(Tables& tables, std::string_view language) -> decltype(&tables.front()) {
    // The result points into the vector, so it holds only until tables are added or replaced.
    auto found = std::find_if(tables.begin(), tables.end(),
                              [language](const auto& table) { return table.language == language; });
    return found == tables.end() ? nullptr : &*found;
}

} // namespace

Localization::Localization(Resources& resources) : resources_(resources) {
    // A game without the asset simply has no tables: only a broken one is worth a log line here.
    if (resources_.Resolve(kDefaultPath))
        Load(kDefaultPath);
}

bool Localization::Load(std::string_view path) {
    auto json = resources_.LoadJson(path);
    if (!json) {
        Log::Error("Localization not loaded: {}", json.error());
        return false;
    }
    auto read = ReadTables(*json, path);
    if (!read) {
        Log::Error("Localization not loaded: {}", read.error());
        return false;
    }
    // Nothing is touched before this point, so both failures above leave the old tables in use.
    tables_.clear();
    for (auto& [language, terms] : *read)
        tables_.push_back(Table{std::move(language), std::move(terms)});
    // A term reported as missing from the old tables may be reported once more for the new ones.
    warned_.clear();
    // When the current language survives, its texts may differ but languageChanged is not raised.
    if (Find(current_))
        return true;
    SetCurrent(tables_.empty() ? std::string() : tables_.front().language);
    return true;
}

void Localization::AddTerm(std::string language, std::string term, std::string text) {
    Table* table = Find(language);
    if (!table)
        table = &tables_.emplace_back(Table{language, {}});
    table->terms[std::move(term)] = std::move(text);
    // The first text added to an empty set makes its language current. It is stored beforehand, so
    // listeners to languageChanged can already translate it.
    if (current_.empty())
        SetCurrent(std::move(language));
}

bool Localization::SetLanguage(std::string_view language) {
    if (Find(language)) {
        SetCurrent(std::string(language));
        return true;
    }
    // Names were tried first; now "fr" selects "French" if that table's code is "fr". Where two
    // tables share a code, the earlier one wins.
    for (const Table& table : tables_)
        if (CodeOf(table.language) == language) {
            SetCurrent(table.language);
            return true;
        }
    Log::Warning("Unknown language '{}'; staying with '{}'", language, current_);
    return false;
}

std::string Localization::CodeOf(std::string_view language) const {
    const Table* table = Find(language);
    if (!table)
        return std::string(language);
    const auto code = table->terms.find(kCodeTerm);
    // An empty code counts as none: "French" with the code "fr" gives "fr", and with an empty code
    // or none it gives "French".
    return code == table->terms.end() || code->second.empty() ? table->language : code->second;
}

std::string Localization::LanguageOf(std::string_view code) const {
    // A name wins over a code, so a table actually named "fr" is returned before one whose code is
    // "fr".
    if (Find(code))
        return std::string(code);
    for (const Table& table : tables_)
        if (CodeOf(table.language) == code)
            return table.language;
    return std::string(code);
}

std::vector<std::string> Localization::Languages() const {
    std::vector<std::string> languages;
    languages.reserve(tables_.size());
    for (const Table& table : tables_)
        languages.push_back(table.language);
    return languages;
}

std::string Localization::Translate(std::string_view term) const {
    const std::string* text = Lookup(term);
    return text ? *text : std::string(term);
}

std::string Localization::TranslateOrEmpty(std::string_view term) const {
    const std::string* text = Lookup(term);
    return text ? *text : std::string();
}

// A text that is present but empty counts as found, so it neither falls back to the default
// language nor warns. Callers copy the text, as the pointer leads into a table.
const std::string* Localization::Lookup(std::string_view term) const {
    if (const Table* table = Find(current_))
        if (auto found = table->terms.find(term); found != table->terms.end())
            return &found->second;
    if (!tables_.empty())
        if (auto found = tables_.front().terms.find(term); found != tables_.front().terms.end())
            return &found->second;
    // insert reports true only for a new term. The set is keyed by term alone, so switching
    // language does not repeat the warning; only Load resets it.
    if (warned_.insert(std::string(term)).second)
        Log::Warning("No text for term '{}' in '{}'", term, current_);
    return nullptr;
}

Localization::Table* Localization::Find(std::string_view language) {
    return FindTable(tables_, language);
}

const Localization::Table* Localization::Find(std::string_view language) const {
    return FindTable(tables_, language);
}

void Localization::SetCurrent(std::string language) {
    // Choosing the language already in use raises no event.
    if (language == current_)
        return;
    // Assigned before the event, so listeners that translate during it get the new language.
    current_ = std::move(language);
    languageChanged.Raise();
}

} // namespace engine
