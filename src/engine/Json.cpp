#include "engine/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>

namespace engine {

namespace {

// nlohmann's messages start with an id such as "[json.exception.parse_error.101] " that tells a reader
// nothing the rest of the message does not.
std::string_view WithoutExceptionId(std::string_view message) {
    if (message.starts_with("[json.exception.")) {
        const auto end = message.find("] ");
        if (end != std::string_view::npos)
            message.remove_prefix(end + 2);
    }
    return message;
}

// Counts the brackets outside strings; whether they match is left to the parser.
bool NestsDeeperThan(std::string_view text, std::size_t limit) {
    // A text with no more opening brackets than the limit cannot pass it: most texts are told so by a
    // count that runs at the speed of memchr, before the walk that has to follow the strings.
    std::size_t opening = 0;
    for (const char bracket : {'[', '{'})
        for (auto at = text.find(bracket); at != std::string_view::npos; at = text.find(bracket, at + 1))
            if (++opening > limit)
                break;
    if (opening <= limit)
        return false;
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// nlohmann's layout of a double (1.0, 0.001, 1e-05, 1e+16), but with the shortest digits that read back
// as the same double: its Grisu2 digits are longer than needed for some values, 0.7% of widened floats.
void AppendDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (std::signbit(value))
        out += '-';
    if (value == 0.0) {
        out += "0.0";
        return;
    }
    // d.ddde+XX: the digits, and the power of ten of the first one.
    char scientific[32];
    const char* end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                    std::chars_format::scientific)
                          .ptr;
    const char* mark = std::find(static_cast<const char*>(scientific), end, 'e');
    char digits[24];
    std::size_t length = 0;
    for (const char* c = scientific; c < mark; ++c)
        if (*c != '.')
            digits[length++] = *c;
    int exponent = 0;
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent);

    const std::string_view all(digits, length);
    constexpr int kMinPoint = -4; // 0.000ddd at most, then scientific
    constexpr int kMaxPoint = std::numeric_limits<double>::digits10;
    const int size = static_cast<int>(length);
    const int point = exponent + 1; // where the decimal point goes, counted from the first digit
    if (size <= point && point <= kMaxPoint) {
        out += all;
        out.append(static_cast<std::size_t>(point - size), '0');
        out += ".0";
    } else if (0 < point && point <= kMaxPoint) {
        out += all.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += all.substr(static_cast<std::size_t>(point));
    } else if (kMinPoint < point && point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += all;
    } else {
        out += all.front();
        if (size > 1) {
            out += '.';
            out += all.substr(1);
        }
        fmt::format_to(std::back_inserter(out), "e{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    }
}

// How many bytes at the start of text begin a well-formed UTF-8 character (at least one), and whether
// they complete it. One U+FFFD replaces each incomplete start, which is also what nlohmann does.
std::pair<std::size_t, bool> ScanUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return {1, true};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // overlong
        high = lead == 0xED ? 0x9F : 0xBF; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;  // overlong
        high = lead == 0xF4 ? 0x8F : 0xBF; // past U+10FFFF
    } else {
        return {1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size() || byte(i) < low || byte(i) > high)
            return {i, false};
        low = 0x80;
        high = 0xBF;
    }
    return {length, true};
}

void AppendString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const auto [length, complete] = ScanUtf8(text.substr(i));
            if (complete)
                out.append(text, i, length);
            else
                out += "\xEF\xBF\xBD";
            i += length;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20)
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

void AppendJson(std::string& out, const Json& json) {
    switch (json.type()) {
    case Json::value_t::null:
        out += "null";
        break;
    case Json::value_t::boolean:
        out += json.get_ref<const Json::boolean_t&>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        fmt::format_to(std::back_inserter(out), "{}", json.get_ref<const Json::number_integer_t&>());
        break;
    case Json::value_t::number_unsigned:
        fmt::format_to(std::back_inserter(out), "{}", json.get_ref<const Json::number_unsigned_t&>());
        break;
    case Json::value_t::number_float:
        AppendDouble(out, json.get_ref<const Json::number_float_t&>());
        break;
    case Json::value_t::string:
        AppendString(out, json.get_ref<const Json::string_t&>());
        break;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& element : json.get_ref<const Json::array_t&>()) {
            if (!first)
                out += ',';
            first = false;
            AppendJson(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : json.get_ref<const Json::object_t&>()) {
            if (!first)
                out += ',';
            first = false;
            AppendString(out, key);
            out += ':';
            AppendJson(out, value);
        }
        out += '}';
        break;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        // Never parsed from text; nlohmann's own rendering will do.
        out += json.dump(-1, ' ', false, Json::error_handler_t::replace);
        break;
    }
}

// The parser's own tree builder, told not to throw: malformed text is common (every bad reply, every
// fuzzed input) and a throw costs more than the parse. The error it would have thrown is kept.
class TreeBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit TreeBuilder(Json& root) : json_sax_dom_parser(root, false) {}
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        if (message.empty())
            message = error.what();
        return json_sax_dom_parser::parse_error(position, token, error);
    }
    std::string message;
};

std::string JoinPath(std::string head, const std::string& rest) {
    if (!rest.empty() && rest.front() != '[')
        head += '.';
    return head + rest;
}

} // namespace

Result<Json> ParseJson(std::string_view text) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Error{"malformed JSON: the text is empty"};
    if (NestsDeeperThan(text, kMaxJsonDepth))
        return Error{fmt::format("malformed JSON: nested deeper than {} levels", kMaxJsonDepth)};
    Json root;
    TreeBuilder builder(root);
    if (!Json::sax_parse(text, &builder) || builder.is_errored())
        return Error{fmt::format("malformed JSON: {}", WithoutExceptionId(builder.message))};
    return root;
}

std::string DumpJson(const Json& json) {
    std::string out;
    AppendJson(out, json);
    return out;
}

namespace json_detail {

ReadError::ReadError(std::string path, std::string reason)
    : std::runtime_error(path.empty() ? reason : path + ": " + reason), path_(std::move(path)),
      reason_(std::move(reason)) {}

ReadError ReadError::Within(std::string_view key) const {
    return ReadError(JoinPath(std::string(key), path_), reason_);
}

ReadError ReadError::Within(std::size_t index) const {
    return ReadError(JoinPath(fmt::format("[{}]", index), path_), reason_);
}

void ThrowExpected(std::string_view expected, const Json& json) {
    throw ReadError("", fmt::format("expected {}, got {}", expected, json.type_name()));
}

void ThrowOutOfRange(const Json& json) {
    throw ReadError("", fmt::format("the number {} is out of range", DumpJson(json)));
}

Json ShortestFloat(float value) {
    if (!std::isfinite(value))
        return Json(static_cast<double>(value));
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double widened = 0.0;
    std::from_chars(text, written.ptr, widened);
    return Json(widened);
}

} // namespace json_detail

} // namespace engine
