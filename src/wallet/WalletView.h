#pragma once

#include "engine/Handle.h"
#include "protocol/InventoryItem.h"
#include "protocol/MintRecords.h"
#include "wallet/WalletHistoryView.h"
#include "wallet/WalletItemView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// The widgets of the wallet screen and how they are drawn: the account texts, the item tiles, the picked
// item with the withdraw button and the hold-to-confirm loader, the history rows and the feedback of a
// mint.
struct WalletView {
    static constexpr const char* kOwnedTerm = "Owned";

    std::string itemTemplate = WalletItemView::kTemplate;
    std::string historyTemplate = WalletHistoryView::kTemplate;
    engine::Handle<engine::Object> withdrawPanel;
    engine::Handle<engine::Object> itemsContentParent;
    engine::Handle<engine::Object> historyContentParent;
    engine::Handle<engine::Text> walletAddressText;
    engine::Handle<engine::Text> withdrawAmount;
    engine::Handle<engine::Text> vipLevelText;
    engine::Handle<engine::Text> withdrawLimit;
    std::vector<engine::Handle<engine::Image>> withdrawImages;
    std::vector<engine::Handle<engine::Text>> withdrawNames;
    engine::Handle<engine::Image> confirmLoader;
    engine::Handle<engine::Button> withdrawButton;
    engine::Handle<engine::Object> confirmObject;
    engine::Handle<engine::Object> feedbackPanel;
    engine::Handle<engine::Text> feedbackText;
    engine::Handle<engine::Text> feedbackName;
    engine::Handle<engine::Image> feedbackImage;

    // Draws the account texts and a tile per item, in order; picking a tile shows the item, allows the
    // withdraw only for a transferable item while potions are owned, and hands its instance id to select.
    void UpdateItemsView(std::function<void(const std::string&)> select,
                         const std::vector<protocol::InventoryItem>& items, const std::string& walletAddress,
                         std::int32_t vipLevel, std::int32_t ownedPotions, std::int32_t potionsLimit,
                         bool activePanel);
    // A row per past mint whose item the item database knows, in order.
    void UpdateHistoryView(const std::vector<protocol::TransactionHistory>& histories);
    void DisplayFeedbackPanel(const std::string& itemImage, const std::string& itemName,
                              const std::string& feedbackMessage);
    // The loader's fill: 0 when reset, else value.
    void UpdateConfirmLoader(float value, bool reset);

    // Escaped for a URL, with spaces as "%20" (mail programs show a '+' as it stands).
    static std::string MyEscapeURL(std::string_view text);
    // The mail link that reports a stuck mint: to the settings' support address, about the signed-in
    // player, naming the transaction and its status.
    static std::string ReportUrl(const std::string& address, const std::string& status);
};

} // namespace game
