#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::walletconnect {

using Digest256 = std::array<std::uint8_t, 32>;

// Keccak-256 as EVM chains use it: the original Keccak padding (0x01), not the SHA3-256 one (0x06).
Digest256 Keccak256(std::string_view bytes);
std::string ToHex(const std::uint8_t* bytes, std::size_t size);

// The digest a wallet signs for a personal message: Keccak-256 of
// "\x19Ethereum Signed Message:\n" + the decimal byte length + the message bytes.
Digest256 PersonalMessageDigest(std::string_view message);

// "0x" and the lower-case hexadecimal of the bytes, two digits per byte.
std::string HexOfText(std::string_view text);
// The bytes of "0x" and an even number of hexadecimal digits; none for any other text.
std::optional<std::string> TextOfHex(std::string_view hex);

// The address ("0x" and 40 hexadecimal digits, mixed case as EIP-55 checksums it) of the signer of a
// personal-message signature: "0x" and 130 hexadecimal digits, r, s and v, with v 27 or 28 (0 or 1 also
// read). None for a signature that does not read or does not recover.
std::optional<std::string> RecoverPersonalSigner(std::string_view message, std::string_view signature);

// Whether two addresses are the same, their hexadecimal digits compared without regard to case.
bool SameAddress(std::string_view a, std::string_view b);

// The checksummed address of a private key (32 bytes as 64 hexadecimal digits, "0x" allowed); none when
// the key is not a valid secp256k1 secret.
std::optional<std::string> AddressOfPrivateKey(std::string_view privateKeyHex);

// A personal-message signature by the private key, with deterministic nonces and v 27 or 28; none when
// the key is not valid.
std::optional<std::string> SignPersonalMessage(std::string_view message, std::string_view privateKeyHex);

} // namespace platform::walletconnect
