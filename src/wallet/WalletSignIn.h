#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "platform/walletconnect/WalletConnectClient.h"

#include <optional>
#include <string>

namespace engine {
class Button;
}

namespace game {

class PlayerProfileUI;

// The sign button of the profile panel: the paired wallet signs a message that holds the player's sign
// id, the signer is recovered from the signature and must be the session's account, and only then is the
// backend asked to link the address. A signature by anyone else, or one that does not read, unlinks.
//
// Every answer (the wallet's and the backend's) comes on the main thread; the sign-in checks that it is
// still alive before it goes on.
class WalletSignIn : public engine::Behaviour {
public:
    static constexpr const char* kMessagePrefix =
        "We connecting to our tamberlow with database with sign id: ";
    static constexpr const char* kSignMethod = "personal_sign";

    engine::Handle<engine::Button> signButton;
    engine::Handle<PlayerProfileUI> playerProfileUI;

    // The first stored session, its first namespace's first account split at ":": address and chain id
    // ("eip155:137"). Address and chain id are none when there is no such account.
    struct CurrentAddress {
        std::optional<platform::walletconnect::SessionStruct> session;
        std::optional<std::string> address;
        std::optional<std::string> chainId;
    };
    static CurrentAddress GetCurrentAddress();

    // The sign button's action.
    void SendSignRequest();

    // The message a sign id is signed in, as text.
    static std::string MessageFor(const std::string& signId);
    // Whether signature is the address's signature of message (addresses compared without regard to case).
    static bool SignedBy(const std::string& message, const std::string& signature,
                         const std::string& address);

private:
    void OnSigned(const std::string& message, const std::string& address, const std::string& signature);
    void OnLinked(const std::string& walletAddress);
    void Unlink();
};

} // namespace game
