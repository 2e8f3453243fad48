/*
 * Tests a mailbox text by scanning its characters and returns the bare address inside it.
 * ParseMailAddress trims the text, splits off a display name when the text ends in '>', and hands
 * the address to AddrSpec, which tests each side of the '@' against two allowed forms. The helpers
 * pass views of the caller's text along, and a string is built once the address is accepted.
 */
#include "backend/MailAddress.h"

#include <cctype>

namespace game {

namespace {

// The printable characters an atom may hold, besides letters and digits.
bool AtomChar(char c) {
    static constexpr std::string_view kSpecials = "!#$%&'*+-/=?^_`{|}~";
    // std::isalnum is undefined for a negative char, hence the cast. Bytes from 0x80 up, such as
    // those of UTF-8 letters, also count as atom characters.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || kSpecials.find(c) != std::string_view::npos || u >= 0x80;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Atoms joined by single dots, none empty.
bool DotAtom(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    char previous = 0;
    for (char c : text) {
        if (c == '.') {
            if (previous == '.')
                return false;
        } else if (!AtomChar(c)) {
            return false;
        }
        previous = c;
    }
    return true;
}

bool QuotedString(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\') {
            // A backslash takes the next character with it, which must lie before the closing
            // quote. In the four characters "a\" the skip lands on index 3, the closing quote, and
            // the text is refused.
            if (++i + 1 >= text.size())
                return false;
        } else if (text[i] == '"' || static_cast<unsigned char>(text[i]) < 0x20) {
            return false;
        }
    }
    return true;
}

bool DomainLiteral(std::string_view text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '[' || text[i] == ']' || text[i] == '\\' || static_cast<unsigned char>(text[i]) < 0x21)
            return false;
    return true;
}

bool AddrSpec(std::string_view text) {
    // The last '@' is the divider, so a quoted local part may hold one itself: "a@b"@c.d splits
    // into "a@b" and c.d.
    const auto at = text.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size())
        return false;
    const std::string_view local = text.substr(0, at);
    const std::string_view domain = text.substr(at + 1);
    return (DotAtom(local) || QuotedString(local)) && (DotAtom(domain) || DomainLiteral(domain));
}

// A display name: words (atoms or quoted strings) separated by white space.
bool Phrase(std::string_view text) {
    text = Trim(text);
    if (text.empty())
        return true; // "<a@b>" alone is allowed
    if (QuotedString(text))
        return true;
    for (char c : text)
        if (!AtomChar(c) && c != ' ' && c != '\t' && c != '.')
            return false;
    return true;
}

} // namespace

std::optional<std::string> ParseMailAddress(std::string_view text) {
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    if (text.back() == '>') {
        const auto open = text.rfind('<');
        if (open == std::string_view::npos)
            return std::nullopt;
        // Minus 2 drops both brackets: "Al <a@b>" has 8 characters and '<' at 3, so 3 characters
        // from index 4 give a@b. For "<>" the length is 0, and AddrSpec refuses the empty text.
        const std::string_view address = text.substr(open + 1, text.size() - open - 2);
        if (!Phrase(text.substr(0, open)) || !AddrSpec(address))
            return std::nullopt;
        return std::string(address);
    }
    if (!AddrSpec(text))
        return std::nullopt;
    return std::string(text);
}

} // namespace game
