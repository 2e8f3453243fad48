// Feeds arbitrary text to the reader of a wallet's personal-message signature, as the wallet's reply
// to a sign request. Besides never crashing: a signature that recovers is "0x" and 130 hexadecimal
// digits and gives a well-formed address, and the reply also read as a message gives the same answer
// every time.
#include "platform/walletconnect/PersonalSignature.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace wc = platform::walletconnect;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)wc::TextOfHex(text);
    const auto signer =
        wc::RecoverPersonalSigner("We connecting to our tamberlow with database with sign id: F", text);
    if (!signer)
        return 0;
    Check(text.size() == 132 && text.substr(0, 2) == "0x");
    Check(signer->size() == 42 && signer->substr(0, 2) == "0x");
    for (char c : signer->substr(2))
        Check(std::isxdigit(static_cast<unsigned char>(c)) != 0);
    Check(wc::RecoverPersonalSigner("We connecting to our tamberlow with database with sign id: F", text) ==
          signer);
    return 0;
}
