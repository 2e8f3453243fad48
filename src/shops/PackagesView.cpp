/*
 * Fills the hot-deal panel with one card per usable package and takes each card away when its time
 * runs out. PackagesView::Setup filters the list, instantiates the templates and gives each card
 * its buy, close and clean-up callbacks. A card then counts down by itself; at its end it destroys
 * its object and runs the clean-up, which updates the list, the count and the visible card. The
 * callbacks hold the address of the PackagesView, so it must stay in place while its cards live.
 */
#include "shops/PackagesView.h"

#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "shops/PackagesController.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace game {

using engine::Log;

namespace {

// Setup and Countdown both take the time from here, so a card is admitted and ended by the same
// clock.
engine::UtcTime UtcNow() {
    return engine::Engine::Current().clock().system().UtcNow();
}

} // namespace

// ---- HotDealPackageView ----

std::string HotDealPackageView::RemainText(std::chrono::seconds remaining) {
    using namespace std::chrono;
    // 93784 s (1 day, 2 h, 3 min, 4 s) leaves 7384 s within the day and reads "Remain 2H : 3M
    // :4S".
    const auto withinDay = remaining % days(1);
    return fmt::format("Remain {}H : {}M :{}S", duration_cast<hours>(withinDay).count(),
                       duration_cast<minutes>(withinDay % hours(1)).count(),
                       (withinDay % minutes(1)).count());
}

void HotDealPackageView::OnEnable() {
    // The template is shown before it is filled; the countdown starts once there is an end to count to.
    if (setUp)
        StartRoutine(Countdown());
}

void HotDealPackageView::Setup(const std::string& packageName, const std::string& desc, std::int32_t price,
                               std::int32_t value, engine::UtcTime expiry, Action onClick, Action onClose,
                               Action clean) {
    engine::Write(bundleName, packageName);
    engine::Write(bundleDesc, desc);
    date = expiry;
    engine::Write(packagePrice, fmt::format("{}$", price));
    engine::Write(packageValue, fmt::format("{}%", value));
    if (engine::Button* buy = bundleButton.Get())
        buy->onClick.AddListener(std::move(onClick));
    if (engine::Button* close = closeButton.Get())
        close->onClick.AddListener(std::move(onClose));
    cleanPackage = std::move(clean);
    // OnEnable does nothing while setUp is false, so a first Setup on a visible card starts the
    // countdown here; a hidden card gets it from its next OnEnable. A repeated Setup starts no
    // second routine, as the running one reads the new date on its next pass.
    const bool first = !setUp;
    setUp = true;
    if (first && gameObject().activeInHierarchy())
        StartRoutine(Countdown());
}

engine::Routine HotDealPackageView::Countdown() {
    // The card can be destroyed during either wait, so it is looked up again through the handle
    // before each use.
    engine::Handle<HotDealPackageView> self(this);
    while (true) {
        co_await engine::WaitForSecondsRealtime{1.0};
        co_await engine::EndOfFrame{};
        HotDealPackageView* card = self.Get();
        if (!card)
            co_return;
        // The cast drops fractions: 0.9 s left counts as 0 and ends the card.
        const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(card->date - UtcNow());
        if (remaining.count() <= 0) {
            // Copied out first, so that the call does not depend on a card already handed to
            // Destroy.
            Action clean = card->cleanPackage;
            engine::Destroy(card->gameObject());
            if (clean)
                clean();
            co_return;
        }
        engine::Write(card->expiryDate, RemainText(remaining));
    }
}

// ---- PackagesView ----

void PackagesView::Setup(const std::vector<PackageInfo>& packageInfos, const CatalogLookup& getCatalogData,
                         const BuyAction& buyPackage, const BuyAction& removePackage,
                         const std::function<std::size_t()>& entriesLeft) {
    packagesView.clear();
    currentIndex = 0;
    engine::DestroyChildren(packagesParent);
    engine::Object* parent = packagesParent.Get();
    auto& resources = engine::Engine::Current().resources();
    const engine::UtcTime now = UtcNow();
    std::set<std::string> named;
    for (const PackageInfo& info : packageInfos) {
        const auto end = engine::FromInvariantText(info.expiryDate);
        if (!end) {
            Log::Error("The package {} has an end that does not read ({}); it is not shown", info.packageName,
                       end.error());
            continue;
        }
        if (*end - now <= engine::UtcTime::duration::zero())
            continue;
        // The name is claimed after the date checks, so an expired or unreadable entry does not
        // block a later one of the same name. It is claimed before the lookups, so an entry
        // without a template does.
        if (!named.insert(info.packageName).second) {
            Log::Warning("The package {} is listed twice; its first entry is shown", info.packageName);
            continue;
        }
        const HotDealEntry* entry = getCatalogData ? getCatalogData(info.packageName) : nullptr;
        const std::string path = PackagesController::kTemplateFolder + info.packageName;
        if (!entry || !parent || !resources.HasTemplate(path)) {
            Log::Warning("The package {} has no {}; it is not shown", info.packageName,
                         entry ? "card template" : "catalogue entry");
            continue;
        }
        engine::Object* card = resources.Instantiate(path, parent);
        auto* view = card ? card->GetComponent<HotDealPackageView>() : nullptr;
        if (!view) {
            Log::Error("The card template {} has no card", path);
            continue;
        }
        card->transform().localPosition = {0, 0, 0};
        // The list is empty only until the first card is added, so that card alone starts active,
        // matching currentIndex 0.
        card->SetActive(packagesView.empty());
        // The callbacks outlive this loop, so they keep their own copy instead of a reference into
        // the caller's list.
        const PackageInfo kept = info;
        view->Setup(
            entry->name, entry->description, entry->price, entry->value, *end,
            [buyPackage, kept] {
                if (buyPackage)
                    buyPackage(kept);
            },
            [this] { ClosePanel(); },
            [this, removePackage, entriesLeft, kept] {
                // Runs before entriesLeft is asked, so that the count can reflect the removal.
                if (removePackage)
                    removePackage(kept);
                std::erase_if(packagesView,
                              [&](const auto& shown) { return shown.first == kept.packageName; });
                ShowCount(entriesLeft ? entriesLeft() : packagesView.size());
                // With one card left the index wraps back to it; with none this returns at once
                // and the panel is hidden below.
                ArrowRight();
                if (packagesView.empty())
                    engine::Show(packagesPanel, false);
            });
        packagesView.emplace_back(info.packageName, engine::Handle<engine::Object>(card));
    }
    if (packagesView.empty())
        engine::Show(packagesPanel, false);
    ShowCount(packagesView.size());
}

void PackagesView::ShowCount(std::size_t count) {
    engine::Write(currentActivePackages, std::to_string(count));
    engine::Show(openPackageButton, count > 0);
}

void PackagesView::OpenPanel() {
    engine::Show(packagesPanel, true);
}

void PackagesView::ClosePanel() {
    engine::Show(packagesPanel, false);
}

void PackagesView::ArrowRight() {
    Browse(1);
}

void PackagesView::ArrowLeft() {
    Browse(-1);
}

// Hides all cards, then shows the one a step away, wrapping at both ends. With 3 cards, 2 + 1 = 3
// becomes 0 and 0 - 1 = -1 becomes 2, which is why the index is signed.
void PackagesView::Browse(std::int32_t step) {
    if (packagesView.empty())
        return;
    for (const auto& [name, card] : packagesView)
        engine::Show(card, false);
    const auto count = static_cast<std::int32_t>(packagesView.size());
    currentIndex += step;
    if (currentIndex >= count)
        currentIndex = 0;
    if (currentIndex < 0)
        currentIndex = count - 1;
    engine::Show(packagesView[static_cast<std::size_t>(currentIndex)].second, true);
}

} // namespace game
