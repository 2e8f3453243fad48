/*
 * Decides whether a user name, password, e-mail address or display name is acceptable, and words
 * the reasons when it is not. No state is kept between calls, so each answer depends on the text
 * alone. Passwords and display names are proven to be UTF-8 first, because the character count is
 * meaningless otherwise, and only then measured against their limits. The combined check runs
 * three of the rules side by side, and the folding step gives the form in which names are
 * compared.
 */
#include "sandbox/backend/AccountRules.h"

#include "protocol/Utf8.h"

#include <algorithm>

namespace sandbox {

namespace {

bool AsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The characters of valid UTF-8 (callers check it first): every byte that does not continue a sequence
// starts one.
std::size_t CodePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Bytes from 0x80 up pass, so letters outside ASCII are accepted. The cast matters: where char is
// signed those bytes are negative and would fail the first comparison.
bool PlainMailCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F && c != '<' && c != '>' && c != '(' && c != ')' && c != ',' &&
           c != ';' && c != ':' && c != '\\' && c != '"' && c != '[' && c != ']';
}

} // namespace

bool AccountRules::ValidText(std::string_view text) {
    return protocol::IsValidUtf8(text);
}

// Bytes can be counted here instead of code points, since every accepted character is a single
// ASCII byte.
bool AccountRules::ValidUsername(std::string_view username) {
    return username.size() >= kUsernameMin && username.size() <= kUsernameMax &&
           std::all_of(username.begin(), username.end(),
                       [](char c) { return AsciiLetterOrDigit(c) || c == '_' || c == '-'; });
}

bool AccountRules::ValidPassword(std::string_view password) {
    if (!ValidText(password))
        return false;
    // Six times "é" is 12 bytes but gives 6 here, which just meets the minimum.
    const std::size_t length = CodePoints(password);
    return length >= kPasswordMin && length <= kPasswordMax;
}

bool AccountRules::PlausibleEmail(std::string_view email) {
    if (email.empty() || email.size() > kEmailMax || !ValidText(email) ||
        !std::all_of(email.begin(), email.end(), [](char c) { return PlainMailCharacter(c) || c == '@'; }))
        return false;
    const std::size_t at = email.find('@');
    // Refusing an '@' at position 0 also guarantees a non-empty local part, which the back() call
    // below relies on.
    if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = email.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    // A dot inside the domain, never first or last, and no empty label between two dots.
    return dot != std::string_view::npos && dot != 0 && dot + 1 < domain.size() && domain.front() != '.' &&
           domain.find("..") == std::string_view::npos && email.substr(0, at).back() != '.' &&
           email.front() != '.';
}

bool AccountRules::ValidDisplayName(std::string_view displayName) {
    if (!ValidText(displayName))
        return false;
    const std::size_t length = CodePoints(displayName);
    if (length < kDisplayNameMin || length > kDisplayNameMax)
        return false;
    // The length check above has ruled out an empty text, so front() and back() are valid.
    if (displayName.front() == ' ' || displayName.back() == ' ')
        return false;
    return std::none_of(displayName.begin(), displayName.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

ErrorDetails AccountRules::Check(std::string_view username, std::string_view password,
                                 std::string_view email) {
    // No early return: a call that breaks all three rules lists all three fields.
    ErrorDetails details;
    if (!ValidUsername(username))
        details.push_back(
            {"Username", {"User name must be 3 to 20 characters long, of letters, digits, '_' and '-'."}});
    if (!ValidPassword(password))
        details.push_back({"Password",
                           {ValidText(password) ? "Password must be between 6 and 100 characters."
                                                : "Password is not valid UTF-8."}});
    if (!PlausibleEmail(email))
        details.push_back({"Email", {"Email address is not valid."}});
    return details;
}

std::string AccountRules::Folded(std::string_view text) {
    std::string folded(text);
    // Bytes outside A to Z stay as they are, so "É" and "é" remain different.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

} // namespace sandbox
