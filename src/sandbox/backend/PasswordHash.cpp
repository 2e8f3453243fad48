/*
 * Wraps libsodium for password hashing and checking, random identifiers and text digests. Each
 * public method calls Init first, so callers need no set-up step. Hash makes a self-describing
 * text that Verify and IsHash read back, whatever cost it was made with.
 */
#include "sandbox/backend/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace sandbox {

void PasswordHash::Init() {
    // Safe to call again and from several threads; -1 means no usable random source at all.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

std::optional<std::string> PasswordHash::Hash(std::string_view password, HashCost cost) {
    Init();
    const bool minimum = cost == HashCost::Minimum;
    const unsigned long long opslimit =
        minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t memlimit = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    // The text written here carries its salt and limits, so hashing one password twice gives
    // different texts and Verify needs no cost.
    if (crypto_pwhash_str(out, password.data(), password.size(), opslimit, memlimit) != 0)
        return std::nullopt;
    return std::string(out);
}

bool PasswordHash::Verify(const std::string& hash, std::string_view password) {
    Init();
    // STRBYTES includes the closing zero, so a text of that length or more cannot come from Hash.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHash::IsHash(const std::string& text) {
    Init();
    if (text.empty() || text.size() >= crypto_pwhash_STRBYTES)
        return false;
    // Reads the algorithm and the limits out of the text; -1 for a text that is no such hash.
    return crypto_pwhash_str_needs_rehash(text.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

std::string PasswordHash::RandomHex(std::size_t bytes) {
    Init();
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes * 2);
    for (unsigned char byte : random) {
        // High half first: 0xA7 becomes "A7". The text is twice as long as the byte count.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string PasswordHash::Digest(std::string_view text) {
    Init();
    unsigned char digest[crypto_generichash_BYTES];
    // No key is passed, so equal texts give equal digests, which a lookup by digest depends on.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

} // namespace sandbox
