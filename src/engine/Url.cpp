/*
 * Encodes a string byte by byte for a URL query, so a multi-byte UTF-8 character becomes several
 * %XX groups.
 */
#include "engine/Url.h"

#include <cctype>

namespace engine {

std::string EscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size() * 3);
    for (char c : text) {
        // isalnum needs a non-negative value, and so do the table lookups below: byte 0xE9 gives
        // "%E9".
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '*') {
            escaped += c;
        } else if (c == ' ') {
            escaped += '+';
        } else {
            escaped += '%';
            escaped += kHex[u >> 4];
            escaped += kHex[u & 0x0F];
        }
    }
    return escaped;
}

} // namespace engine
