#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Image;
class Text;
} // namespace engine

namespace game {

// One past mint of the wallet screen's history: the item's picture, the transaction hash, its time and
// whether it went through; one button opens the transaction on the chain explorer, the other reports it.
class WalletHistoryView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Wallet/WalletHistoryView";
    static constexpr const char* kSuccess = "Success";
    static constexpr const char* kFailed = "Failed";

    engine::Handle<engine::Image> itemImage;
    engine::Handle<engine::Text> addressText;
    engine::Handle<engine::Text> timeStampText;
    engine::Handle<engine::Text> statusText;
    engine::Handle<engine::Button> reportButton;
    engine::Handle<engine::Button> openUrl;

    void SetupView(const std::string& itemSprite, const std::string& address, const std::string& timeStamp,
                   const std::string& status, std::function<void()> reportAction, const std::string& hash);

    // The explorer's page of the transaction: the settings' explorer address, "tx/" and the hash (escaped).
    static std::string ExplorerUrl(const std::string& hash);

    static WalletHistoryView& Build(engine::Object& root);
};

} // namespace game
