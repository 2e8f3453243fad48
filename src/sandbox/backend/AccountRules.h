#pragma once

#include "sandbox/backend/ErrorTable.h"

#include <string>
#include <string_view>

namespace sandbox {

// The sandbox's rules for what a player may choose as user name, password and e-mail address, with
// the per-field reasons a refusal lists. Pure functions, safe from any thread.
class AccountRules {
public:
    static constexpr std::size_t kUsernameMin = 3;
    static constexpr std::size_t kUsernameMax = 20;
    static constexpr std::size_t kPasswordMin = 6;
    static constexpr std::size_t kPasswordMax = 100;
    static constexpr std::size_t kEmailMax = 254;
    static constexpr std::size_t kDisplayNameMin = 3;
    static constexpr std::size_t kDisplayNameMax = 25;

    // Well-formed UTF-8: what every text a player sends must be, as no hosted service's JSON request
    // carries anything else ("InvalidParams").
    static bool ValidText(std::string_view text);
    // 3 to 20 of ASCII letters, digits, '_' and '-'.
    static bool ValidUsername(std::string_view username);
    // Valid UTF-8 of 6 to 100 characters (code points, not bytes).
    static bool ValidPassword(std::string_view password);
    // Valid UTF-8 with one '@' between a local part and a dotted domain, no spaces or control characters.
    static bool PlausibleEmail(std::string_view email);

    // Valid UTF-8 of 3 to 25 characters (code points), none of them a control character, not starting or
    // ending with a blank: a name other players read in lists and chat.
    static bool ValidDisplayName(std::string_view displayName);

    // The reasons under "Username", "Password" and "Email" for the fields that break a rule; empty when
    // all three are acceptable.
    static ErrorDetails Check(std::string_view username, std::string_view password, std::string_view email);

    // The form under which names and addresses are compared: ASCII letters in lower case, so "Ann" and
    // "ann" are one user name.
    static std::string Folded(std::string_view text);
};

} // namespace sandbox
