/*
 * Writes and reads dates by pattern. Tokenize cuts a pattern into fields and literal text;
 * FormatFields writes those tokens out, while Reader walks them along a text, gathers the numbers
 * in Fields and has Assemble check them and build a day and a time of day. The culture supplies
 * the AM/PM words and the general pattern. The paired functions at the end fix a pattern for both
 * directions, so a change to a pattern changes what is written and what can be read back.
 */
#include "engine/DateText.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

namespace {

using namespace std::chrono;

// --- Cultures ---

const std::array<Culture, 5>& Cultures() {
    // The first entry is the invariant culture, which FindCulture reaches through front(), so it
    // has to stay first. The table is static, so references to its entries stay valid after the
    // call.
    static const std::array<Culture, 5> cultures{{
        {"", "M/d/yyyy h:mm:ss tt", "AM", "PM"},
        {"en-US", "M/d/yyyy h:mm:ss tt", "AM", "PM"},
        {"en-GB", "dd/MM/yyyy HH:mm:ss", "am", "pm"},
        {"fr-FR", "dd/MM/yyyy HH:mm:ss", "AM", "PM", ','},
        {"de-DE", "dd.MM.yyyy HH:mm:ss", "AM", "PM", ','},
    }};
    return cultures;
}

char Lower(char c) {
    // Plain ASCII arithmetic, so the result doesn't depend on the process locale as std::tolower
    // would.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal ignoring ASCII case (and, for culture names, '_' against '-').
bool SameName(std::string_view a, std::string_view b, bool underscoreIsDash) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = Lower(a[i]);
        char y = Lower(b[i]);
        if (underscoreIsDash) {
            x = x == '_' ? '-' : x;
            y = y == '_' ? '-' : y;
        }
        if (x != y)
            return false;
    }
    return true;
}

// --- Patterns ---

enum class TokenKind { Literal, Day, Month, Year, Hour12, Hour24, Minute, Second, Fraction, Designator };

struct Token {
    TokenKind kind = TokenKind::Literal;
    int width = 0; // digits written; for reading, 1 means one or two digits
    std::string literal;
};

// Case matters: M is the month and m the minute, H the 24-hour and h the 12-hour clock.
TokenKind KindOf(char letter) {
    switch (letter) {
    case 'd':
        return TokenKind::Day;
    case 'M':
        return TokenKind::Month;
    case 'y':
        return TokenKind::Year;
    case 'h':
        return TokenKind::Hour12;
    case 'H':
        return TokenKind::Hour24;
    case 'm':
        return TokenKind::Minute;
    case 's':
        return TokenKind::Second;
    case 'f':
        return TokenKind::Fraction;
    case 't':
        return TokenKind::Designator;
    default:
        return TokenKind::Literal;
    }
}

// Run lengths that can be both written and read. Tokenize keeps other runs, such as "MMM" or "yy",
// as literal text. The limit of six fraction digits keeps the number within an int in ReadNumber
// and the exponent 9 - width positive.
bool Supported(TokenKind kind, int run) {
    switch (kind) {
    case TokenKind::Year:
        return run == 4;
    case TokenKind::Fraction:
        return run >= 1 && run <= 6;
    case TokenKind::Designator:
        return run == 2;
    case TokenKind::Literal:
        return false;
    default:
        return run <= 2;
    }
}

// Splits a pattern into runs of one letter: "yyyy-MM" becomes a Year of width 4, the literal "-"
// and a Month of width 2.
std::vector<Token> Tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    auto addLiteral = [&tokens](std::string_view text) {
        // Neighbouring literals are joined into one token, so they are matched, and named in an
        // error, as one piece.
        if (tokens.empty() || tokens.back().kind != TokenKind::Literal)
            tokens.push_back(Token{});
        tokens.back().literal.append(text);
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\\') {
            // The character after a backslash is taken as it is, even a field letter; a backslash
            // that ends the pattern stands for itself.
            addLiteral(pattern.substr(i + 1 < pattern.size() ? i + 1 : i, 1));
            i += 2;
            continue;
        }
        if (c == '\'' || c == '"') {
            // A quote that is not closed runs to the end of the pattern; i then passes the end and
            // the loop stops.
            const std::size_t close = pattern.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            addLiteral(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        const TokenKind kind = KindOf(c);
        if (Supported(kind, static_cast<int>(run)))
            tokens.push_back(Token{kind, static_cast<int>(run), {}});
        else
            addLiteral(pattern.substr(i, run));
        i += run;
    }
    return tokens;
}

// --- Writing ---

std::int64_t PowerOfTen(int exponent) {
    std::int64_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

} // namespace

// Ignores case and takes '_' for '-', so "fr_fr" finds fr-FR. An unknown name gives the invariant
// culture, so callers have no failure to handle.
const Culture& FindCulture(std::string_view name) {
    const auto& cultures = Cultures();
    if (SameName(name, "invariant", false))
        return cultures.front();
    for (const Culture& culture : cultures)
        if (SameName(name, culture.name, true))
            return culture;
    return cultures.front();
}

namespace {

// Expects sinceMidnight to be at least 0 and under 24 hours; the callers get that by flooring the
// time to its day and passing the remainder.
std::string FormatFields(sys_days day, nanoseconds sinceMidnight, std::string_view pattern,
                         const Culture& culture) {
    const year_month_day date{day};
    const hh_mm_ss timeOfDay{sinceMidnight};
    const int hour = static_cast<int>(timeOfDay.hours().count());
    std::string text;
    for (const Token& token : Tokenize(pattern)) {
        // The token's width is a minimum padded with zeros: 7 is "07" at width 2, and 12 is still
        // "12" at width 1.
        auto number = [&](long long value) { text += fmt::format("{:0{}d}", value, token.width); };
        switch (token.kind) {
        case TokenKind::Literal:
            text += token.literal;
            break;
        case TokenKind::Day:
            number(static_cast<unsigned>(date.day()));
            break;
        case TokenKind::Month:
            number(static_cast<unsigned>(date.month()));
            break;
        case TokenKind::Year:
            number(static_cast<int>(date.year()));
            break;
        case TokenKind::Hour12:
            // Midnight and noon both show as 12, and 13 shows as 1; the designator tells the
            // halves of the day apart.
            number(hour % 12 == 0 ? 12 : hour % 12);
            break;
        case TokenKind::Hour24:
            number(hour);
            break;
        case TokenKind::Minute:
            number(timeOfDay.minutes().count());
            break;
        case TokenKind::Second:
            number(timeOfDay.seconds().count());
            break;
        case TokenKind::Fraction:
            // Extra digits are cut, not rounded: 123456789 nanoseconds at width 3 are divided by
            // 10^6 and give 123.
            number(timeOfDay.subseconds().count() / PowerOfTen(9 - token.width));
            break;
        case TokenKind::Designator:
            text += hour < 12 ? culture.am : culture.pm;
            break;
        }
    }
    return text;
}

} // namespace

std::string FormatDate(UtcTime time, std::string_view pattern, const Culture& culture) {
    // Floor, not truncation, keeps the remainder positive before 1970: one second before the epoch
    // is 23:59:59 on 31 December 1969.
    const auto day = floor<days>(time);
    return FormatFields(day, floor<nanoseconds>(time - day), pattern, culture);
}

namespace {

// --- Reading ---

struct Fields {
    // An empty value means the pattern had no such part. Assemble relies on that to put in
    // defaults, and Store to notice a part given twice.
    std::optional<int> year, month, day, hour12, hour24, minute, second;
    std::optional<std::int64_t> nanos;
    std::optional<bool> pm;
};

// Good for one reading: pos_ and fields_ build up from token to token and are not reset. It holds
// views, so the text and the pattern must outlive it.
class Reader {
public:
    Reader(std::string_view text, std::string_view pattern) : text_(text), pattern_(pattern) {}

    Result<UtcTime> Read(const Culture& culture) {
        auto moment = ReadMoment(culture);
        if (!moment)
            return Error{moment.error()};
        // Only days whose every instant the clock can hold: nanosecond ticks reach about 1677 to 2262.
        const auto first = ceil<days>(UtcTime::min()).time_since_epoch().count();
        // The clock's last day ends partway through, so the - 1 leaves it out, as ceil does for
        // the first.
        const auto last = floor<days>(UtcTime::max()).time_since_epoch().count() - 1;
        const auto count = moment->day.time_since_epoch().count();
        // Must come before the sum below, which counts in nanoseconds and would overflow for a
        // year such as 9999.
        if (count < first || count > last)
            return Fail(fmt::format("year {} is out of the clock's range", fields_.year.value_or(1970)));
        return UtcTime{
            duration_cast<SystemClock::duration>(moment->day.time_since_epoch() + moment->timeOfDay)};
    }

    // Needs no range check, as whole seconds hold the years 1 to 9999 that four digits can give. A
    // fraction of a second is dropped.
    Result<sys_seconds> ReadSeconds(const Culture& culture) {
        auto moment = ReadMoment(culture);
        if (!moment)
            return Error{moment.error()};
        return sys_seconds{moment->day} + floor<seconds>(moment->timeOfDay);
    }

private:
    // The day and the time of day stay apart so that a far year can be held before Read has
    // checked its range.
    struct Moment {
        sys_days day;
        nanoseconds timeOfDay;
    };

    // Fails at the first token that doesn't fit, with the reason Refuse stored, and also when text
    // is left over after the last token.
    Result<Moment> ReadMoment(const Culture& culture) {
        for (const Token& token : Tokenize(pattern_))
            if (!ReadToken(token, culture))
                return Fail();
        if (pos_ != text_.size())
            return Fail(fmt::format("unexpected '{}' at the end", Excerpt(text_.substr(pos_))));
        return Assemble();
    }

    bool ReadToken(const Token& token, const Culture& culture) {
        switch (token.kind) {
        case TokenKind::Literal:
            // Near the end of the text substr returns a shorter piece, which then simply compares
            // unequal.
            if (text_.substr(pos_, token.literal.size()) != token.literal)
                return Refuse(fmt::format("expected '{}' at position {}", token.literal, pos_ + 1));
            pos_ += token.literal.size();
            return true;
        case TokenKind::Day:
            return ReadNumber(token, fields_.day, "day");
        case TokenKind::Month:
            return ReadNumber(token, fields_.month, "month");
        case TokenKind::Year:
            return ReadNumber(token, fields_.year, "year");
        case TokenKind::Hour12:
            return ReadNumber(token, fields_.hour12, "hour");
        case TokenKind::Hour24:
            return ReadNumber(token, fields_.hour24, "hour");
        case TokenKind::Minute:
            return ReadNumber(token, fields_.minute, "minutes");
        case TokenKind::Second:
            return ReadNumber(token, fields_.second, "seconds");
        case TokenKind::Fraction: {
            // The digits are read into a local first because their worth depends on the width:
            // "25" at width 2 is 25 * 10^7, or 250000000 nanoseconds.
            std::optional<int> digits;
            if (!ReadNumber(token, digits, "fraction of a second"))
                return false;
            return Store(fields_.nanos, *digits * PowerOfTen(9 - token.width), "fraction of a second");
        }
        case TokenKind::Designator:
            return ReadDesignator(culture);
        }
        return false;
    }

    // A one-letter token takes one or two digits, a longer one exactly its width.
    template <class T> bool ReadNumber(const Token& token, std::optional<T>& field, const char* what) {
        // At width 1 both "7" and "12" are read whole, while width 2 refuses a lone "7". A
        // fraction is exempt, since a second digit there would change its scale.
        const bool flexible = token.width == 1 && token.kind != TokenKind::Fraction;
        const std::size_t most = flexible ? 2 : static_cast<std::size_t>(token.width);
        std::size_t count = 0;
        int value = 0;
        while (count < most && pos_ + count < text_.size() && text_[pos_ + count] >= '0' &&
               text_[pos_ + count] <= '9') {
            value = value * 10 + (text_[pos_ + count] - '0');
            ++count;
        }
        // Refused before pos_ moves, so the message points at the start of the field, counted from
        // 1.
        if (count == 0 || (!flexible && count < most))
            return Refuse(fmt::format("expected the {} at position {}", what, pos_ + 1));
        pos_ += count;
        return Store(field, static_cast<T>(value), what);
    }

    bool ReadDesignator(const Culture& culture) {
        // The longer designator first, in case one begins the other.
        const bool pmFirst = culture.pm.size() > culture.am.size();
        for (bool pm : {pmFirst, !pmFirst}) {
            const std::string& designator = pm ? culture.pm : culture.am;
            // An empty designator would match at every position, so it is passed over.
            if (!designator.empty() && SameName(text_.substr(pos_, designator.size()), designator, false)) {
                pos_ += designator.size();
                return Store(fields_.pm, pm, "AM/PM designator");
            }
        }
        return Refuse(fmt::format("expected '{}' or '{}' at position {}", culture.am, culture.pm, pos_ + 1));
    }

    // A part given twice must agree with itself.
    template <class T> bool Store(std::optional<T>& field, T value, const char* what) {
        if (field && *field != value)
            return Refuse(fmt::format("two different values for the {}", what));
        field = value;
        return true;
    }

    // Parts the pattern left out default to midnight on 1 January 1970, so a pattern of time
    // fields alone gives a time on that day.
    Result<Moment> Assemble() {
        const int yearNumber = fields_.year.value_or(1970);
        const int monthNumber = fields_.month.value_or(1);
        const int dayNumber = fields_.day.value_or(1);
        if (yearNumber < 1)
            return Fail("year 0 does not exist");
        if (monthNumber < 1 || monthNumber > 12)
            return Fail(fmt::format("no month {}", monthNumber));
        const year_month_day date{year{yearNumber}, month{static_cast<unsigned>(monthNumber)},
                                  day{static_cast<unsigned>(dayNumber)}};
        // ok() knows the month lengths and leap years: 29 February passes in 2024 and fails in
        // 2023. It also catches day 0.
        if (!date.ok())
            return Fail(fmt::format("no day {} in month {} of {}", dayNumber, monthNumber, yearNumber));

        int hour = fields_.hour24.value_or(0);
        if (fields_.hour24 && hour > 23)
            return Fail(fmt::format("no hour {}", hour));
        if (fields_.hour12) {
            const int hour12 = *fields_.hour12;
            if (hour12 < 1 || hour12 > 12)
                return Fail(fmt::format("no hour {} on a 12-hour clock", hour12));
            // The remainder turns 12 into 0, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
            // Without a designator the hour counts as AM.
            const int fromHalf = hour12 % 12 + (fields_.pm.value_or(false) ? 12 : 0);
            if (fields_.hour24 && *fields_.hour24 != fromHalf)
                return Fail("the 12-hour and 24-hour values disagree");
            hour = fromHalf;
        } else if (fields_.hour24 && fields_.pm && (hour >= 12) != *fields_.pm) {
            // Beside a 24-hour value the designator can just confirm it: 15 with AM is refused.
            // With no hour field at all it has no effect.
            return Fail(fmt::format("hour {} is not {}", hour, *fields_.pm ? "PM" : "AM"));
        }
        const int minute = fields_.minute.value_or(0);
        const int second = fields_.second.value_or(0);
        if (minute > 59)
            return Fail(fmt::format("no minute {}", minute));
        // A leap second written as 60 is refused too.
        if (second > 59)
            return Fail(fmt::format("no second {}", second));

        const nanoseconds timeOfDay =
            hours{hour} + minutes{minute} + seconds{second} + nanoseconds{fields_.nanos.value_or(0)};
        return Moment{sys_days{date}, timeOfDay};
    }

    // Limits how much of a long input ends up in an error message.
    static std::string Excerpt(std::string_view text) {
        constexpr std::size_t kMost = 40;
        return text.size() <= kMost ? std::string(text) : std::string(text.substr(0, kMost)) + "...";
    }

    // Returns false so that a reading step can record its reason and fail in one statement;
    // ReadMoment then turns the reason into the Error.
    bool Refuse(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }
    Error Fail() const { return Fail(reason_); }
    Error Fail(const std::string& reason) const {
        return Error{
            fmt::format("'{}' is not a date of the form '{}': {}", Excerpt(text_), pattern_, reason)};
    }

    std::string_view text_;
    std::string_view pattern_;
    std::size_t pos_ = 0;
    Fields fields_;
    std::string reason_;
};

} // namespace

Result<UtcTime> ParseDate(std::string_view text, std::string_view pattern, const Culture& culture) {
    return Reader(text, pattern).Read(culture);
}

std::string ToInvariantText(UtcTime time) {
    return FormatDate(time, kInvariantDatePattern, FindCulture(""));
}
Result<UtcTime> FromInvariantText(std::string_view text) {
    return ParseDate(text, kInvariantDatePattern, FindCulture(""));
}

std::string ToInvariantSecondsText(UtcSeconds time) {
    // Goes to FormatFields directly rather than through FormatDate, whose clock type covers fewer
    // years. The remainder is under a day, so it fits in nanoseconds.
    const auto day = floor<days>(time);
    return FormatFields(day, time - day, kInvariantDatePattern, FindCulture(""));
}
Result<UtcSeconds> FromInvariantSecondsText(std::string_view text) {
    return Reader(text, kInvariantDatePattern).ReadSeconds(FindCulture(""));
}

std::string ToFrenchEventText(UtcTime time) {
    return FormatDate(time, kFrenchEventDatePattern, FindCulture(""));
}
Result<UtcTime> FromFrenchEventText(std::string_view text) {
    return ParseDate(text, kFrenchEventDatePattern, FindCulture(""));
}

std::string ToBuffText(UtcTime time) {
    return FormatDate(time, kBuffDatePattern, FindCulture(""));
}
Result<UtcTime> FromBuffText(std::string_view text) {
    return ParseDate(text, kBuffDatePattern, FindCulture(""));
}

std::string FormatNumber(float value, const Culture& culture) {
    // Seven significant digits hide float noise, so 0.1f gives "0.1"; 12345678 turns to exponent
    // form. fmt writes '.' here whatever the process locale, so the swap below has one character
    // to look for: 2.5 becomes "2,5" in fr-FR.
    std::string text = fmt::format("{:.7g}", value);
    if (culture.decimalSeparator != '.')
        for (char& c : text)
            if (c == '.')
                c = culture.decimalSeparator;
    return text;
}

// Read the text back with the same culture, as en-GB puts the day first and en-US the month. The
// table's general patterns have no fraction, so a round trip loses what lies below a second.
std::string ToGeneralText(UtcTime time, const Culture& culture) {
    return FormatDate(time, culture.generalPattern, culture);
}
Result<UtcTime> FromGeneralText(std::string_view text, const Culture& culture) {
    return ParseDate(text, culture.generalPattern, culture);
}

} // namespace engine
