/*
 * Runs the exchange that ties a wallet to the player: the first stored session supplies an
 * account, the wallet signs a message built from the personal pass, and the recovered signer is
 * compared with that account. SendSignRequest captures the message and address in its callback, so
 * OnSigned checks exactly what was sent, even if the session has changed since. A match goes on to
 * the backend, whose answer leads to OnLinked or Unlink; a mismatch goes straight to Unlink.
 * Callbacks hold a Handle, and the next step is skipped once it no longer resolves.
 */
#include "wallet/WalletSignIn.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "community/PlayerProfileUI.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "missions/VIPController.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/walletconnect/PersonalSignature.h"
#include "wallet/WalletBridge.h"

#include <algorithm>
#include <cctype>

namespace game {

using engine::Handle;
using engine::Log;
namespace wc = platform::walletconnect;

namespace {

// An empty text counts as blank too, since all_of is true over no characters. The cast keeps
// isspace defined for bytes that are negative as a plain char.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

wc::WalletConnectClient* Client() {
    WalletBridge* bridge = WalletBridge::Instance();
    return bridge ? bridge->wcSignClient() : nullptr;
}

} // namespace

WalletSignIn::CurrentAddress WalletSignIn::GetCurrentAddress() {
    CurrentAddress current;
    const wc::WalletConnectClient* client = Client();
    if (!client)
        return current;
    const std::vector<std::string> keys = client->SessionKeys();
    if (keys.empty())
        return current;
    // The session is stored before the account is parsed, so a result can hold a session and still
    // have no address. Callers must test each part they use.
    current.session = client->Session(keys.front());
    if (!current.session || current.session->namespaces.empty())
        return current;
    const auto& [name, granted] = current.session->namespaces.front();
    if (Blank(name) || granted.accounts.empty())
        return current;
    // namespace:chain:address
    const std::string& account = granted.accounts.front();
    // For "eip155:137:0xAB" the colons are at 6 and 10, so the address starts at 11 and the chain
    // id is the first 10 characters. A missing first colon makes second npos as well, so one test
    // covers both.
    const std::size_t first = account.find(':');
    const std::size_t second = first == std::string::npos ? first : account.find(':', first + 1);
    if (second == std::string::npos)
        return current;
    // A further colon ends the address: in "eip155:137:0xAB:x" it is at 15, which leaves 15 - 10 -
    // 1 = 4 characters. Without one the address runs to the end.
    const std::size_t third = account.find(':', second + 1);
    current.address =
        account.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    current.chainId = account.substr(0, second);
    return current;
}

std::string WalletSignIn::MessageFor(const std::string& signId) {
    return kMessagePrefix + signId;
}

bool WalletSignIn::SignedBy(const std::string& message, const std::string& signature,
                            const std::string& address) {
    // A signature that gives no signer counts the same as one by another account: both return
    // false.
    const std::optional<std::string> signer = wc::RecoverPersonalSigner(message, signature);
    return signer && wc::SameAddress(*signer, address);
}

void WalletSignIn::SendSignRequest() {
    SoundManager::PlayEffect("Click");
    const CurrentAddress current = GetCurrentAddress();
    // An account such as "eip155:137:" yields an address that is present but empty, so having a
    // value is not enough and the text is tested too.
    if (!current.session || !current.address || Blank(*current.address))
        return;
    wc::WalletConnectClient* client = Client();
    if (!client)
        return;
    const std::string message = MessageFor(PlayerProfileUI::personalPass());
    const std::string address = *current.address;
    // personal_sign takes the message first and the account second. The wallet gets the message as
    // hex, while the callback keeps the plain text that SignedBy needs.
    const engine::Json parameters = engine::Json::array({wc::HexOfText(message), address});
    const Handle<WalletSignIn> self(this);
    client->Request(
        current.session->topic, current.chainId.value_or(""), kSignMethod, parameters,
        [self, message, address](const std::string& signature) {
            Log::Message("Got result from request: {}", signature);
            if (WalletSignIn* signIn = self.Get())
                signIn->OnSigned(message, address, signature);
        },
        [](const wc::WalletError& error) { Log::Error("The wallet did not sign: {}", wc::Describe(error)); });
}

void WalletSignIn::OnSigned(const std::string& message, const std::string& address,
                            const std::string& signature) {
    if (!SignedBy(message, signature, address)) {
        Log::Warning("The signature is not the wallet's own ({}): the wallet is unlinked", address);
        return Unlink();
    }
    PlayfabManager* playfab = PlayfabManager::Instance();
    // Without a manager nothing is linked or unlinked, and the display keeps its state.
    if (!playfab)
        return;
    const Handle<WalletSignIn> self(this);
    playfab->SignWalletId(
        address,
        [self](const std::string& walletAddress) {
            if (WalletSignIn* signIn = self.Get())
                signIn->OnLinked(walletAddress);
        },
        [self] {
            if (WalletSignIn* signIn = self.Get())
                signIn->Unlink();
        });
}

// Works with the address the backend hands back, not the one that was sent. The button and the
// display are each optional, and the profile is updated without them.
void WalletSignIn::OnLinked(const std::string& walletAddress) {
    Profile::SetWalletAddress(walletAddress);
    if (engine::Button* button = signButton.Get())
        button->interactable = false;
    if (PlayerProfileUI* display = playerProfileUI.Get()) {
        display->SetAccountText(PlayerProfileUI::kWalletPrefix + walletAddress);
        display->CheckForWallet();
    }
    VIPController::WalletUpdate();
    if (auto* analytics = platform::analytics::CurrentAnalytics()) {
        const Settings& settings = Settings::Current();
        // Both events carry the same player id, which is an empty text when the profile has none.
        const std::string playerId = Profile::GetProfileData().playerId.value_or("");
        for (const std::string& token : {settings.walletSignEventToken, settings.walletLinkEventToken})
            analytics->TrackEvent(token, {{"playerid", playerId}});
    }
}

void WalletSignIn::Unlink() {
    if (PlayerProfileUI* display = playerProfileUI.Get())
        display->Disconnect();
}

} // namespace game
