/*
 * Fills one history row and links its two buttons, one to the explorer page and one to the action
 * the caller supplies. Build creates the widgets and stores them in the view's handles; SetupView
 * then writes to them and can be repeated on the same row.
 */
#include "wallet/WalletHistoryView.h"

#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "wallet/WalletView.h"

#include <utility>

namespace game {

// "tx/" is joined on directly, so the address in the settings has to end with a slash: the hash
// 0xab adds tx/0xab to it.
std::string WalletHistoryView::ExplorerUrl(const std::string& hash) {
    // The hash comes from the backend: escaped, it stays one path segment of the explorer's page.
    return Settings::Current().chainExplorerUrl + "tx/" + WalletView::MyEscapeURL(hash);
}

void WalletHistoryView::SetupView(const std::string& itemSprite, const std::string& address,
                                  const std::string& timeStamp, const std::string& status,
                                  std::function<void()> reportAction, const std::string& hash) {
    engine::Picture(itemImage, itemSprite);
    engine::Write(addressText, address);
    engine::Write(timeStampText, timeStamp);
    engine::Write(statusText, status);
    if (engine::Button* report = reportButton.Get()) {
        // Clears the earlier action first, or a row set up twice would report twice on one tap.
        // With an empty reportAction the button is left without one.
        report->onClick.RemoveAllListeners();
        if (reportAction)
            report->onClick.AddListener(std::move(reportAction));
    }
    if (engine::Button* open = openUrl.Get()) {
        open->onClick.RemoveAllListeners();
        // The address is worked out now and kept by value, so the tap does not depend on the hash
        // argument still existing.
        open->onClick.AddListener(
            [url = ExplorerUrl(hash)] { engine::Engine::Current().application().OpenURL(url); });
    }
}

WalletHistoryView& WalletHistoryView::Build(engine::Object& root) {
    auto& view = root.AddComponent<WalletHistoryView>();
    engine::Image& picture = engine::MakeImage(root, "ItemImage", "");
    picture.described = true;
    view.itemImage = &picture;
    view.addressText = &engine::MakeText(root, "Address", "");
    view.timeStampText = &engine::MakeText(root, "TimeStamp", "");
    view.statusText = &engine::MakeText(root, "Status", "");
    view.openUrl = &engine::MakeButton(root, "OpenUrlButton", "Explorer");
    view.reportButton = &engine::MakeButton(root, "ReportButton", "Report");
    return view;
}

} // namespace game
