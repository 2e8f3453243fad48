#include "engine/DateText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono;
using engine::FindCulture;
using engine::FormatDate;
using engine::ParseDate;
using engine::UtcTime;

UtcTime At(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0, long micros = 0) {
    return UtcTime{sys_days{year{y} / month{m} / day{d}}} + hours{h} + minutes{min} + seconds{s} +
           microseconds{micros};
}

struct FormCase {
    std::string_view pattern;
    std::string_view culture;
    UtcTime time;
    std::string text;
};

constexpr std::string_view kInvariant = engine::kInvariantDatePattern;
constexpr std::string_view kFrench = engine::kFrenchEventDatePattern;
constexpr std::string_view kBuff = engine::kBuffDatePattern;

TEST(DateTextTest, WritesAndReadsTheGameFormsAroundTheEdgesOfTheDayAndTheCalendar) {
    const std::vector<FormCase> cases{
        // The 12-hour clock: midnight and noon are 12, the hours after them 1.
        {kInvariant, "", At(2026, 1, 15, 0, 0, 0), "1/15/2026 12:00:00 AM"},
        {kInvariant, "", At(2026, 1, 15, 0, 59, 59), "1/15/2026 12:59:59 AM"},
        {kInvariant, "", At(2026, 1, 15, 1, 0, 0), "1/15/2026 1:00:00 AM"},
        {kInvariant, "", At(2026, 1, 15, 11, 59, 59), "1/15/2026 11:59:59 AM"},
        {kInvariant, "", At(2026, 1, 15, 12, 0, 0), "1/15/2026 12:00:00 PM"},
        {kInvariant, "", At(2026, 1, 15, 13, 0, 0), "1/15/2026 1:00:00 PM"},
        {kInvariant, "", At(2026, 1, 15, 23, 59, 59), "1/15/2026 11:59:59 PM"},
        {kBuff, "", At(2026, 1, 15, 0, 0, 0), "15/01/2026 12:00:00 AM"},
        {kBuff, "", At(2026, 1, 15, 12, 30, 0), "15/01/2026 12:30:00 PM"},
        {kBuff, "", At(2026, 1, 15, 13, 4, 5), "15/01/2026 01:04:05 PM"},
        // Single-digit days and months, written short or padded.
        {kInvariant, "", At(2026, 3, 5, 9, 7, 3), "3/5/2026 9:07:03 AM"},
        {kFrench, "", At(2026, 3, 5, 9, 7, 3), "05/03/2026 09:07:03.000000"},
        {kInvariant, "", At(2025, 12, 31, 23, 0, 0), "12/31/2025 11:00:00 PM"},
        // The last day of February, in leap and other years.
        {kFrench, "", At(2024, 2, 29, 0, 0, 0), "29/02/2024 00:00:00.000000"},
        {kFrench, "", At(2023, 2, 28, 23, 59, 59, 999999), "28/02/2023 23:59:59.999999"},
        {kInvariant, "", At(2000, 2, 29, 12, 0, 0), "2/29/2000 12:00:00 PM"},
        // Microseconds, with their leading zeros.
        {kFrench, "", At(2026, 1, 15, 15, 4, 5, 123456), "15/01/2026 15:04:05.123456"},
        {kFrench, "", At(2026, 1, 15, 15, 4, 5, 7), "15/01/2026 15:04:05.000007"},
        // The cultures' general forms.
        {"dd/MM/yyyy HH:mm:ss", "en-GB", At(2026, 1, 5, 0, 0, 0), "05/01/2026 00:00:00"},
        {"dd.MM.yyyy HH:mm:ss", "de-DE", At(2026, 1, 5, 15, 4, 5), "05.01.2026 15:04:05"},
        // Other tokens and literals; parts a pattern lacks read as those of the epoch.
        {"yyyy-MM-dd'T'HH:mm:ss.fff", "", At(2026, 7, 4, 8, 9, 10, 120000), "2026-07-04T08:09:10.120"},
        {"\\d=d \"hh\" f H ddd", "", At(1970, 1, 4, 8, 0, 0, 900000), "d=4 hh 9 8 ddd"},
        {"h tt", "en-GB", At(1970, 1, 1, 20), "8 pm"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.text);
        const engine::Culture& culture = FindCulture(c.culture);
        EXPECT_EQ(FormatDate(c.time, c.pattern, culture), c.text);
        const auto read = ParseDate(c.text, c.pattern, culture);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(*read, c.time);
    }
}

TEST(DateTextTest, NamedFormsUseTheirPatternsAndRoundTrip) {
    const UtcTime time = At(2026, 1, 15, 15, 4, 5, 123456);
    const UtcTime whole = At(2026, 1, 15, 15, 4, 5);
    EXPECT_EQ(engine::ToInvariantText(time), "1/15/2026 3:04:05 PM");
    EXPECT_EQ(engine::ToFrenchEventText(time), "15/01/2026 15:04:05.123456");
    EXPECT_EQ(engine::ToBuffText(time), "15/01/2026 03:04:05 PM");
    EXPECT_EQ(*engine::FromInvariantText("1/15/2026 3:04:05 PM"), whole);
    EXPECT_EQ(*engine::FromFrenchEventText("15/01/2026 15:04:05.123456"), time);
    EXPECT_EQ(*engine::FromBuffText("15/01/2026 03:04:05 PM"), whole);

    const std::vector<std::pair<std::string_view, std::string>> general{
        {"", "1/15/2026 3:04:05 PM"},      {"invariant", "1/15/2026 3:04:05 PM"},
        {"en-US", "1/15/2026 3:04:05 PM"}, {"en-GB", "15/01/2026 15:04:05"},
        {"fr-FR", "15/01/2026 15:04:05"},  {"fr_fr", "15/01/2026 15:04:05"},
        {"de-DE", "15.01.2026 15:04:05"},  {"xx-YY", "1/15/2026 3:04:05 PM"},
    };
    for (const auto& [name, text] : general) {
        SCOPED_TRACE(name);
        const engine::Culture& culture = FindCulture(name);
        EXPECT_EQ(engine::ToGeneralText(time, culture), text);
        EXPECT_EQ(*engine::FromGeneralText(text, culture), whole);
    }
    EXPECT_EQ(FindCulture("xx-YY").name, "");
    EXPECT_EQ(FindCulture("DE-de").name, "de-DE");

    // Nanoseconds are cut to the microseconds the form holds, never rounded up into the next second.
    const UtcTime late = At(2026, 1, 15, 23, 59, 59) + nanoseconds{999'999'999};
    EXPECT_EQ(engine::ToFrenchEventText(late), "15/01/2026 23:59:59.999999");
    EXPECT_EQ(engine::ToInvariantText(late), "1/15/2026 11:59:59 PM");
}

TEST(DateTextTest, RefusesTextsThatAreNotExactlyOfTheForm) {
    struct Refusal {
        std::string_view pattern;
        std::string text;
    };
    const std::vector<Refusal> cases{
        {kInvariant, ""},
        {kInvariant, "garbage"},
        {kInvariant, "\xff\xfe\x01"},
        {kInvariant, "1/15/2026 13:00:00 PM"}, // 13 o'clock with tt
        {kInvariant, "1/15/2026 0:30:00 AM"},  // hour 0 on a 12-hour clock
        {kInvariant, "1/15/2026 3:04:05"},     // no designator
        {kInvariant, "1/15/2026 3:04:05 XM"},  // not a designator
        {kInvariant, "1/15/2026 3:04:05 PM "}, // trailing text
        {kInvariant, " 1/15/2026 3:04:05 PM"}, // leading text
        {kInvariant, "1/15/2026 3:04:05 PMZ"},
        {kInvariant, "13/15/2026 3:04:05 PM"}, // month 13
        {kInvariant, "0/15/2026 3:04:05 PM"},  // month 0
        {kInvariant, "1/0/2026 3:04:05 PM"},   // day 0
        {kInvariant, "1/150/2026 3:04:05 PM"}, // three-digit day
        {kInvariant, "1/15/226 3:04:05 PM"},   // three-digit year
        {kInvariant, "1/15/20261 3:04:05 PM"}, // five-digit year
        {kInvariant, "1/15/2026 3:60:05 PM"},  // minute 60
        {kInvariant, "1/15/2026 3:04:60 PM"},  // second 60
        {kInvariant, "1/15/1500 3:04:05 PM"},  // outside what the clock holds
        {kInvariant, "1/15/9999 3:04:05 PM"},
        {kFrench, "31/04/2026 10:00:00.000000"}, // April has 30 days
        {kFrench, "29/02/2023 10:00:00.000000"}, // not a leap year
        {kFrench, "29/02/1900 10:00:00.000000"}, // nor a century that is not divisible by 400
        {kFrench, "15/01/2026 24:00:00.000000"},
        {kFrench, "5/01/2026 10:00:00.000000"}, // dd takes two digits
        {kFrench, "15/01/2026 10:00:00.12345"}, // ffffff takes six
        {kFrench, "15/01/2026 10:00:00"},
        {kFrench, "15-01-2026 10:00:00.000000"}, // other separators
        {kFrench, "15/01/2026 10:00:00.000000 PM"},
        {kBuff, "15/01/2026 13:00:00 PM"},
        {kBuff, "15/01/2026 1:00:00 PM"}, // hh takes two digits
        {"H tt", "13 AM"},                // a 24-hour value that contradicts its designator
        {"d d", "3 4"},                   // one part with two values
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = ParseDate(c.text, c.pattern, FindCulture(""));
        EXPECT_FALSE(read.ok());
        EXPECT_FALSE(read.error().empty());
    }
}

TEST(DateTextTest, EveryTruncationOfAValidTextIsRefused) {
    const std::vector<std::pair<std::string_view, std::string>> texts{
        {kInvariant, "12/31/2025 11:59:59 PM"}, {kFrench, "15/01/2026 15:04:05.123456"}};
    for (const auto& [pattern, text] : texts)
        for (std::size_t length = 0; length < text.size(); ++length) {
            SCOPED_TRACE(text.substr(0, length));
            EXPECT_FALSE(ParseDate(text.substr(0, length), pattern, FindCulture("")).ok());
        }
}

TEST(DateTextTest, PartsThePatternLacksReadAsTheEpochsAndDesignatorsIgnoreCase) {
    EXPECT_EQ(*ParseDate("15:04", "HH:mm", FindCulture("")), At(1970, 1, 1, 15, 4));
    EXPECT_EQ(*ParseDate("13 PM", "H tt", FindCulture("")), At(1970, 1, 1, 13));
    EXPECT_EQ(*ParseDate("1/15/2026 3:04:05 pm", kInvariant, FindCulture("")), At(2026, 1, 15, 15, 4, 5));
    // Without a designator a 12-hour value is taken as AM.
    EXPECT_EQ(*ParseDate("12:30", "h:mm", FindCulture("")), At(1970, 1, 1, 0, 30));
}

} // namespace
