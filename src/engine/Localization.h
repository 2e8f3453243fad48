#pragma once

#include "engine/Event.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

// Term-to-text tables by language, and the current language. The tables come from an asset of the
// form {"English": {"OK": "OK", ...}, "French": {...}}; the first language listed is the default one,
// whose texts stand in for terms the current language lacks. A table's term "LanguageCode" gives the
// language's code ("en", "fr"), by which it can be chosen too; a table without one goes by its name. The
// engine loads the default asset when it starts, if there is one.
class Localization {
public:
    static constexpr std::string_view kDefaultPath = "localization/terms";
    static constexpr std::string_view kCodeTerm = "LanguageCode";

    explicit Localization(Resources& resources);

    // Replaces the tables with the asset's. On a missing or malformed asset the error is logged, the
    // tables stay as they were and the result is false. The current language is kept when the new
    // tables have it, and otherwise becomes their default language.
    bool Load(std::string_view path = kDefaultPath);
    // Adds (or replaces) one text; a new language goes after the others.
    void AddTerm(std::string language, std::string term, std::string text);

    // Empty while there is no table.
    const std::string& currentLanguage() const { return current_; }
    // The current language's code; empty while there is no table.
    std::string currentLanguageCode() const { return CodeOf(current_); }
    // A language's code: its table's "LanguageCode", else its name.
    std::string CodeOf(std::string_view language) const;
    // The language whose code (or name) is code; code itself when there is none.
    std::string LanguageOf(std::string_view code) const;
    // By a language's name or its code. False, with a warning, for a language without a table.
    bool SetLanguage(std::string_view language);
    // In the order of the tables; the first is the default language.
    std::vector<std::string> Languages() const;

    // The current language's text for term; else the default language's; else the term itself, with one
    // warning per such term.
    std::string Translate(std::string_view term) const;
    // The same, but an empty text (and the one warning) where no language has the term: for the places
    // that show nothing rather than a bare term.
    std::string TranslateOrEmpty(std::string_view term) const;

    // Raised whenever currentLanguage() changes, so screens can redraw their texts.
    Event<> languageChanged;

private:
    using Terms = std::map<std::string, std::string, std::less<>>;
    struct Table {
        std::string language;
        Terms terms;
    };

    Table* Find(std::string_view language);
    const Table* Find(std::string_view language) const;
    // The current language's text for term, else the default language's; null (warned once) for none.
    const std::string* Lookup(std::string_view term) const;
    void SetCurrent(std::string language);

    Resources& resources_;
    std::vector<Table> tables_;
    std::string current_;
    mutable std::set<std::string, std::less<>> warned_; // missing terms already reported
};

} // namespace engine
