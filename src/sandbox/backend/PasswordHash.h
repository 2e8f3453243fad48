#pragma once

#include "sandbox/backend/SandboxTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// Passwords as the sandbox keeps them: libsodium's crypto_pwhash_str texts (Argon2id with its salt and
// limits inside), never the password itself. Also the source of the sandbox's random identifiers.
// Safe from any thread.
class PasswordHash {
public:
    // The hash of password at the given cost; nothing when libsodium cannot (out of memory).
    static std::optional<std::string> Hash(std::string_view password, HashCost cost);
    // Whether password matches a text made by Hash (at any cost).
    static bool Verify(const std::string& hash, std::string_view password);
    // Whether text is a hash Verify can check (a crypto_pwhash_str text), without hashing anything.
    static bool IsHash(const std::string& text);

    // bytes random bytes from libsodium's generator, as upper-case hexadecimal.
    static std::string RandomHex(std::size_t bytes);
    // A BLAKE2b digest of text as hexadecimal: how session tickets are looked up without being stored.
    static std::string Digest(std::string_view text);

private:
    static void Init();
};

} // namespace sandbox
