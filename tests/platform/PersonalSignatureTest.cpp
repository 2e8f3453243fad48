// Keccak-256, the personal-message digest, and recovering the signer of a wallet's signature.
#include "platform/walletconnect/PersonalSignature.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace wc = platform::walletconnect;

// The digits come without a leading 0x, as in the expected digests below.
std::string Hex(const wc::Digest256& digest) {
    return wc::ToHex(digest.data(), digest.size());
}

// One key is written without 0x and the other with it, so both spellings are covered.
constexpr const char* kKeyOne = "0000000000000000000000000000000000000000000000000000000000000001";
constexpr const char* kKeyTwo = "0x0000000000000000000000000000000000000000000000000000000000000002";
constexpr const char* kAddressOne = "0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf";
constexpr const char* kAddressTwo = "0x2B5AD5c4795c026514f8317c7a215E218DcCD6cF";
// The digest expected below belongs to exactly this text; changing a single character breaks it.
constexpr const char* kMessage = "We connecting to our tamberlow with database with sign id: TEST-PASS-1";

TEST(PersonalSignatureTest, KeccakMatchesKnownDigestsAcrossBlockEdges) {
    EXPECT_EQ(Hex(wc::Keccak256("")), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
    EXPECT_EQ(Hex(wc::Keccak256("abc")), "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45");
    // One byte short of a block, exactly one and one over take the padding down three paths; each must
    // differ from the others and from a neighbour.
    const std::string block(136, 'a');
    EXPECT_NE(Hex(wc::Keccak256(block.substr(0, 135))), Hex(wc::Keccak256(block)));
    EXPECT_NE(Hex(wc::Keccak256(block)), Hex(wc::Keccak256(block + "a")));
    EXPECT_EQ(Hex(wc::PersonalMessageDigest(kMessage)),
              "f76186d65696c96a443d6319edfa4783da678e00842ca511bf126ab1e3d7a4db");
}

TEST(PersonalSignatureTest, AddressesOfKeysAreChecksummed) {
    EXPECT_EQ(wc::AddressOfPrivateKey(kKeyOne), kAddressOne);
    EXPECT_EQ(wc::AddressOfPrivateKey(kKeyTwo), kAddressTwo);
    EXPECT_FALSE(wc::AddressOfPrivateKey(std::string(64, '0'))); // zero is no secret
    // Two digits where a key needs 64.
    EXPECT_FALSE(wc::AddressOfPrivateKey("12"));
    // Letter case carries only the checksum, so it must not matter when addresses are compared.
    EXPECT_TRUE(wc::SameAddress(kAddressOne, "0x7e5f4552091a69125d5dfcb7b8c2659029395bdf"));
    EXPECT_FALSE(wc::SameAddress(kAddressOne, kAddressTwo));
}

TEST(PersonalSignatureTest, HexOfTextRoundTrips) {
    EXPECT_EQ(wc::HexOfText("Hi\n"), "0x48690a");
    // Decoding takes the upper-case A, although HexOfText writes lower case.
    EXPECT_EQ(wc::TextOfHex("0x48690A"), "Hi\n");
    // In turn: no prefix, an odd number of digits, characters that are not hex, and no text at
    // all.
    for (const char* bad : {"48690a", "0x486", "0xzz", ""})
        EXPECT_FALSE(wc::TextOfHex(bad)) << bad;
}

TEST(PersonalSignatureTest, SignaturesRecoverTheirSignerOrNothing) {
    const std::string good = *wc::SignPersonalMessage(kMessage, kKeyOne);
    // 2 characters for 0x, 64 for r, 64 for s and 2 for v, which puts v at offset 130. The cuts
    // below rely on this layout.
    ASSERT_EQ(good.size(), 132u);
    EXPECT_EQ(good, wc::SignPersonalMessage(kMessage, kKeyOne)); // deterministic nonces
    const std::string v = good.substr(130);
    EXPECT_TRUE(v == "1b" || v == "1c") << v;
    // v is 27 or 28, hex 1b or 1c; less 27 it is the recovery id 0 or 1, which must be accepted in
    // its place.
    const std::string recoveryId = v == "1b" ? "00" : "01";

    struct Case {
        const char* name;
        std::string signature;
        std::optional<std::string> signer;
    };
    const Case cases[] = {
        {"good", good, kAddressOne},
        {"v as a recovery id", good.substr(0, 130) + recoveryId, kAddressOne},
        {"upper-case digits",
         "0x" +
             [&] {
                 // Only the digits after 0x are raised; the prefix keeps its lower-case x.
                 std::string digits = good.substr(2);
                 for (char& c : digits)
                     c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 return digits;
             }(),
         kAddressOne},
        {"another key", *wc::SignPersonalMessage(kMessage, kKeyTwo), kAddressTwo},
        {"wrong length", good.substr(0, 130), std::nullopt},
        {"no 0x", "00" + good.substr(2), std::nullopt},
        {"bad hex", good.substr(0, 10) + "zz" + good.substr(12), std::nullopt},
        {"v 29", good.substr(0, 130) + "1d", std::nullopt},
        {"r of zero", "0x" + std::string(64, '0') + good.substr(66), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optional, so a malformed signature passes only if it yields no signer,
        // and a good one only with the exact checksummed address.
        EXPECT_EQ(wc::RecoverPersonalSigner(kMessage, c.signature), c.signer);
    }
    // Over another message the same signature recovers someone else.
    EXPECT_NE(wc::RecoverPersonalSigner(std::string(kMessage) + "2", good), kAddressOne);
    // A key of zero is refused when signing, just as it has no address above.
    EXPECT_FALSE(wc::SignPersonalMessage(kMessage, std::string(64, '0')));
}

} // namespace
