/*
 * Hashes, signs and recovers Ethereum personal messages on top of libsecp256k1. Signing and
 * recovery both take their digest from PersonalMessageDigest, so they agree on the hashed bytes,
 * and both key paths end in AddressOf, which serializes, hashes and checksums. Text that does not
 * parse and keys the library refuses come back as nullopt. The one shared object is the library
 * context, made on first use.
 */
#include "platform/walletconnect/PersonalSignature.h"

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace platform::walletconnect {

namespace {

// One constant for each of the 24 rounds; the length of this array is the round count in Permute.
constexpr std::array<std::uint64_t, 24> kRoundConstants = {
    0x0000000000000001ULL, 0x0000000000008082ULL, 0x800000000000808aULL, 0x8000000080008000ULL,
    0x000000000000808bULL, 0x0000000080000001ULL, 0x8000000080008081ULL, 0x8000000000008009ULL,
    0x000000000000008aULL, 0x0000000000000088ULL, 0x0000000080008009ULL, 0x000000008000000aULL,
    0x000000008000808bULL, 0x800000000000008bULL, 0x8000000000008089ULL, 0x8000000000008003ULL,
    0x8000000000008002ULL, 0x8000000000000080ULL, 0x000000000000800aULL, 0x800000008000000aULL,
    0x8000000080008081ULL, 0x8000000000008080ULL, 0x0000000080000001ULL, 0x8000000080008008ULL};
// Indexed like the state, x + 5 * y: lane 1 turns by 1, lane 5 by 36.
constexpr std::array<int, 25> kRotations = {0,  1,  62, 28, 27, 36, 44, 6,  55, 20, 3,  10, 43,
                                            25, 39, 41, 45, 15, 21, 8,  18, 2,  61, 56, 14};
constexpr std::size_t kRate = 136; // bytes absorbed per permutation for a 256-bit capacity of 512

std::uint64_t Rotate(std::uint64_t value, int by) {
    // Lane 0 turns by 0, and shifting a 64-bit value right by 64 would be undefined.
    return by == 0 ? value : (value << by) | (value >> (64 - by));
}

void Permute(std::array<std::uint64_t, 25>& a) {
    for (std::uint64_t constant : kRoundConstants) {
        // The parity of each column is taken before any lane changes, so the lanes can then be
        // updated in place.
        std::array<std::uint64_t, 5> c{};
        for (int x = 0; x < 5; ++x)
            c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
        for (int x = 0; x < 5; ++x) {
            // Adding 4 modulo 5 is the column to the left, without a negative index.
            const std::uint64_t d = c[(x + 4) % 5] ^ Rotate(c[(x + 1) % 5], 1);
            for (int y = 0; y < 25; y += 5)
                a[y + x] ^= d;
        }
        // Lanes are turned and moved into a second array, since in place they would overwrite
        // lanes still to be read. Lane 1 (x 1, y 0) goes to 0 + 5 * 2 = 10.
        std::array<std::uint64_t, 25> b{};
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                b[y + 5 * ((2 * x + 3 * y) % 5)] = Rotate(a[x + 5 * y], kRotations[x + 5 * y]);
        // Each lane mixes with its two right neighbours in the row, read from b because a is being
        // overwritten.
        for (int y = 0; y < 25; y += 5)
            for (int x = 0; x < 5; ++x)
                a[y + x] = b[y + x] ^ (~b[y + (x + 1) % 5] & b[y + (x + 2) % 5]);
        a[0] ^= constant;
    }
}

void Absorb(std::array<std::uint64_t, 25>& state, const std::uint8_t* block) {
    // The block fills 17 of the 25 lanes; the other 8 are the capacity and change only through
    // Permute.
    for (std::size_t i = 0; i < kRate / 8; ++i) {
        std::uint64_t lane = 0;
        // Lanes are little-endian whatever the host: starting at byte 7 leaves byte 0 lowest.
        for (int b = 7; b >= 0; --b)
            lane = (lane << 8) | block[i * 8 + b];
        state[i] ^= lane;
    }
    Permute(state);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Exactly size bytes of hexadecimal digits, an optional "0x" before them.
template <std::size_t N> std::optional<std::array<std::uint8_t, N>> ReadHex(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Checked before the loop, which reads 2 * N characters without further bounds checks.
    if (text.size() != 2 * N)
        return std::nullopt;
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

struct ContextDeleter {
    void operator()(secp256k1_context* context) const { secp256k1_context_destroy(context); }
};

// One context for the whole run: secp256k1 contexts are safe to share once made.
const secp256k1_context* Context() {
    // A function-local static is initialized once even when several threads arrive together.
    static const std::unique_ptr<secp256k1_context, ContextDeleter> context(
        secp256k1_context_create(SECP256K1_CONTEXT_SIGN | SECP256K1_CONTEXT_VERIFY));
    return context.get();
}

// EIP-55: a letter digit is upper case where the matching nibble of the hash of the lower-case
// digits is 8 or more.
std::string Checksummed(const std::uint8_t* address20) {
    // The hash covers the 40 lower-case characters as text, not the 20 raw bytes, and leaves out
    // "0x".
    const std::string lower = ToHex(address20, 20);
    const Digest256 hash = Keccak256(lower);
    std::string out = "0x";
    for (std::size_t i = 0; i < lower.size(); ++i) {
        // Two digits share a hash byte, high nibble first: digit 5 uses the low nibble of hash[2].
        // Decimal digits pass through toupper unchanged.
        const int nibble = (i % 2 == 0) ? hash[i / 2] >> 4 : hash[i / 2] & 0x0f;
        out += nibble >= 8 ? static_cast<char>(std::toupper(static_cast<unsigned char>(lower[i]))) : lower[i];
    }
    return out;
}

std::string AddressOf(const secp256k1_pubkey& key) {
    std::array<std::uint8_t, 65> serialized{};
    // Goes in as the buffer's capacity and comes back as the length written, 65 for the
    // uncompressed form.
    std::size_t size = serialized.size();
    secp256k1_ec_pubkey_serialize(Context(), serialized.data(), &size, &key, SECP256K1_EC_UNCOMPRESSED);
    // The address hashes the 64 bytes of x and y, without the 0x04 prefix.
    const Digest256 hash =
        Keccak256(std::string_view(reinterpret_cast<const char*>(serialized.data()) + 1, 64));
    // The address is the last 20 of the 32 hash bytes.
    return Checksummed(hash.data() + 12);
}

} // namespace

Digest256 Keccak256(std::string_view bytes) {
    std::array<std::uint64_t, 25> state{};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t left = bytes.size();
    while (left >= kRate) {
        Absorb(state, data);
        data += kRate;
        left -= kRate;
    }
    // There is always a final padded block: input of exactly 136 bytes leaves none over and still
    // absorbs a second block of padding alone.
    std::array<std::uint8_t, kRate> last{};
    std::memcpy(last.data(), data, left);
    // XOR rather than assignment, because with 135 bytes left both marks land on the same byte and
    // must combine to 0x81.
    last[left] ^= 0x01;
    last[kRate - 1] ^= 0x80;
    Absorb(state, last.data());
    Digest256 digest{};
    // Lanes are read back little-endian: digest byte 9 is the second-lowest byte of state[1].
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(state[i / 8] >> (8 * (i % 8)));
    return digest;
}

std::string ToHex(const std::uint8_t* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0f];
    }
    return out;
}

Digest256 PersonalMessageDigest(std::string_view message) {
    // The literal is split because a \x escape takes in all hexadecimal digits after it, and the E
    // of "Ethereum" is one. The length counts bytes, not characters.
    std::string prefixed = "\x19"
                           "Ethereum Signed Message:\n" +
                           std::to_string(message.size());
    prefixed.append(message);
    return Keccak256(prefixed);
}

std::string HexOfText(std::string_view text) {
    return "0x" + ToHex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::optional<std::string> TextOfHex(std::string_view hex) {
    // The prefix is required here, in lower case; "0x" alone is valid and gives an empty text.
    if (hex.size() < 2 || hex.substr(0, 2) != "0x" || hex.size() % 2 != 0)
        return std::nullopt;
    std::string text;
    text.reserve(hex.size() / 2 - 1);
    for (std::size_t i = 2; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        text += static_cast<char>(high * 16 + low);
    }
    return text;
}

std::optional<std::string> RecoverPersonalSigner(std::string_view message, std::string_view signature) {
    // 2 + 2 * 65 = 132 characters. ReadHex alone would also take a missing or upper-case prefix.
    if (signature.size() != 132 || signature.substr(0, 2) != "0x")
        return std::nullopt;
    const auto bytes = ReadHex<65>(signature);
    if (!bytes)
        return std::nullopt;
    // Wallets write v as 27 or 28 while the library wants a recovery id, so 28 becomes 1. Other
    // values stop here, before the library, which treats an id out of range as a misuse by the
    // caller.
    int v = (*bytes)[64];
    if (v == 27 || v == 28)
        v -= 27;
    else if (v != 0 && v != 1)
        return std::nullopt;
    secp256k1_ecdsa_recoverable_signature parsed;
    if (!secp256k1_ecdsa_recoverable_signature_parse_compact(Context(), &parsed, bytes->data(), v))
        return std::nullopt;
    const Digest256 digest = PersonalMessageDigest(message);
    secp256k1_pubkey key;
    // Success only means that some key fits. Another message usually recovers too, to a different
    // address, so the caller must compare the result with the address it expects.
    if (!secp256k1_ecdsa_recover(Context(), &key, &parsed, digest.data()))
        return std::nullopt;
    return AddressOf(key);
}

bool SameAddress(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal takes b's length on trust. The casts matter
    // as tolower is undefined for negative char values. Nothing checks that the texts are
    // addresses.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> AddressOfPrivateKey(std::string_view privateKeyHex) {
    const auto secret = ReadHex<32>(privateKeyHex);
    secp256k1_pubkey key;
    // The library refuses a secret of zero or one not below the curve order; testing secret first
    // keeps an empty optional from being dereferenced.
    if (!secret || !secp256k1_ec_pubkey_create(Context(), &key, secret->data()))
        return std::nullopt;
    return AddressOf(key);
}

std::optional<std::string> SignPersonalMessage(std::string_view message, std::string_view privateKeyHex) {
    const auto secret = ReadHex<32>(privateKeyHex);
    if (!secret || !secp256k1_ec_seckey_verify(Context(), secret->data()))
        return std::nullopt;
    const Digest256 digest = PersonalMessageDigest(message);
    secp256k1_ecdsa_recoverable_signature signature;
    // No nonce function given: the library's RFC 6979 deterministic nonces.
    if (!secp256k1_ecdsa_sign_recoverable(Context(), &signature, digest.data(), secret->data(), nullptr,
                                          nullptr))
        return std::nullopt;
    std::array<std::uint8_t, 65> compact{};
    int recoveryId = 0;
    secp256k1_ecdsa_recoverable_signature_serialize_compact(Context(), compact.data(), &recoveryId,
                                                            &signature);
    // The library writes r and s into the first 64 bytes; the last takes v, so id 1 is stored as
    // 28, which RecoverPersonalSigner turns back.
    compact[64] = static_cast<std::uint8_t>(27 + recoveryId);
    return "0x" + ToHex(compact.data(), compact.size());
}

} // namespace platform::walletconnect
