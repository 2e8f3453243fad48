/*
 * Fills the wallet screen's widgets from data the caller passes in; each list update clears its
 * parent and builds the entries again from a template. A tile's callback carries copies of its
 * item and of the widget handles, so a pick can update the shown item and the withdraw button
 * without reaching back to the view. A history row's callback opens a mail link that ReportUrl
 * puts together with MyEscapeURL. The feedback and loader methods only set widgets and start
 * nothing themselves.
 */
#include "wallet/WalletView.h"

#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "engine/Url.h"
#include "heroes/PlayerInventory.h"

#include <utility>

namespace game {

namespace {

std::string Translate(std::string_view term) {
    return engine::Engine::Current().localization().Translate(term);
}

// Gives null when the parent is gone, the template can't be instantiated or the instance has no
// View component. Callers skip that one entry and go on with the rest.
template <class View> View* Create(const std::string& path, const engine::Handle<engine::Object>& parent) {
    engine::Object* under = parent.Get();
    if (!under)
        return nullptr;
    engine::Object* made = engine::Engine::Current().resources().Instantiate(path, under);
    return made ? made->GetComponent<View>() : nullptr;
}

} // namespace

void WalletView::UpdateItemsView(std::function<void(const std::string&)> select,
                                 const std::vector<protocol::InventoryItem>& items,
                                 const std::string& walletAddress, std::int32_t vipLevel,
                                 std::int32_t ownedPotions, std::int32_t potionsLimit, bool activePanel) {
    // The flag can only open the panel: false leaves it as it is and does not hide it.
    if (activePanel)
        engine::Show(withdrawPanel, true);
    engine::Write(walletAddressText, walletAddress);
    engine::Write(vipLevelText, "VIP" + std::to_string(vipLevel));
    engine::Write(withdrawLimit, std::to_string(potionsLimit));
    engine::Write(withdrawAmount, std::to_string(ownedPotions) + "\n" + Translate(kOwnedTerm));

    // The old tiles must go first, or each update would add its tiles after the earlier ones.
    engine::DestroyChildren(itemsContentParent);
    for (const protocol::InventoryItem& item : items) {
        WalletItemView* tile = Create<WalletItemView>(itemTemplate, itemsContentParent);
        if (!tile)
            continue;
        const std::string sprite = GameManager::GameSprite(item.iconName.value_or(""));
        // The pick runs after this view may have been drawn again: it holds its own handles.
        auto pick = [select, sprite, item, ownedPotions, images = withdrawImages, names = withdrawNames,
                     button = withdrawButton] {
            for (const auto& image : images)
                engine::Picture(image, sprite);
            for (const auto& name : names)
                engine::Write(name, item.itemName.value_or(""));
            // The potion count is the one passed in when the tiles were drawn. A changed count
            // reaches this test only through another UpdateItemsView.
            if (engine::Button* withdraw = button.Get())
                withdraw->interactable = item.transferable && ownedPotions > 0;
            // Runs last, when the widgets already show the picked item. An empty select is
            // allowed, and an item without an instance id passes an empty text.
            if (select)
                select(item.uniqueId.value_or(""));
        };
        tile->SetupView(sprite, std::move(pick), item.transferable, std::to_string(item.count));
    }
}

void WalletView::UpdateHistoryView(const std::vector<protocol::TransactionHistory>& histories) {
    engine::DestroyChildren(historyContentParent);
    for (const protocol::TransactionHistory& entry : histories) {
        // The lookup comes before the row is created, so an unknown item leaves no empty row
        // behind.
        const std::optional<ItemDB> record = PlayerInventory::GetItemDataBase(entry.cryptoId);
        if (!record)
            continue;
        WalletHistoryView* row = Create<WalletHistoryView>(historyTemplate, historyContentParent);
        if (!row)
            continue;
        // Only the exact text "1" is a success; every other status, an empty one included, is
        // shown as failed.
        const std::string status =
            entry.status == "1" ? WalletHistoryView::kSuccess : WalletHistoryView::kFailed;
        // The link is built while the row is drawn, not on the click, so it names the player who
        // was known at that moment.
        row->SetupView(
            GameManager::GameSprite(record->itemSprite), entry.hash, entry.timeStamp, status,
            [url = ReportUrl(entry.hash, status)] { engine::Engine::Current().application().OpenURL(url); },
            entry.hash);
    }
}

void WalletView::DisplayFeedbackPanel(const std::string& itemImage, const std::string& itemName,
                                      const std::string& feedbackMessage) {
    // The pick callback from UpdateItemsView is what sets this button again, according to the item
    // picked next.
    if (engine::Button* withdraw = withdrawButton.Get())
        withdraw->interactable = false;
    engine::Show(confirmObject, false);
    engine::Picture(feedbackImage, itemImage);
    engine::Write(feedbackName, itemName);
    engine::Write(feedbackText, feedbackMessage);
    engine::Show(feedbackPanel, true);
}

void WalletView::UpdateConfirmLoader(float value, bool reset) {
    engine::Fill(confirmLoader, reset ? 0.0f : value);
}

std::string WalletView::MyEscapeURL(std::string_view text) {
    // The engine's escaping writes a space as '+' and a '+' as "%2B", so every '+' left is a space.
    std::string escaped;
    // For example "a b+c" comes from the engine as "a+b%2Bc" and leaves here as "a%20b%2Bc".
    for (char c : engine::EscapeURL(text)) {
        if (c == '+')
            escaped += "%20";
        else
            escaped += c;
    }
    return escaped;
}

std::string WalletView::ReportUrl(const std::string& address, const std::string& status) {
    std::string playerName;
    std::string playerId;
    // Without a login manager both values stay empty and the subject reads "Bug Report: []"; the
    // link is still made.
    if (const LoginManager* login = LoginManager::Instance()) {
        playerName = login->thePlayerName;
        playerId = login->GetPlayerID();
    }
    const std::string subject = "Bug Report: " + playerName + "[" + playerId + "]";
    const std::string body = "My Body\r\n There is problem with my minted item of address " + address +
                             ", it stuck at status of " + status;
    // Subject and body are escaped separately, while "?subject=" and "&body=" stay raw as
    // separators. An unescaped '&' in a player's name would otherwise end the subject early.
    return "mailto:" + Settings::Current().supportMailAddress + "?subject=" + MyEscapeURL(subject) +
           "&body=" + MyEscapeURL(body);
}

} // namespace game
