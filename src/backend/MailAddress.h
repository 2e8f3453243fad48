#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The address of a mailbox text: a bare address ("local@domain") or one with a display name in front
// ("Aldric Vane <aldric@example.com>"), with the mailbox syntax of internet mail (dot-atoms and quoted
// strings in the local part, dot-atoms or a bracketed literal as the domain). None for anything else.
std::optional<std::string> ParseMailAddress(std::string_view text);

} // namespace game
