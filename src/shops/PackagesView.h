#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Handle.h"
#include "engine/Json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
class Object;
class Text;
} // namespace engine

namespace game {

// One package unlocked for the player, as the backend lists it in the read-only data "CurrentPackages":
// its name (the "Hot Deals" item id) and its end in the invariant date form, UTC.
struct PackageInfo {
    std::string packageName;
    std::string expiryDate;
    bool operator==(const PackageInfo&) const = default;
};
RECORD_JSON(PackageInfo, packageName, expiryDate)

struct HotDealEntry;

// One package's card: its texts, the buy and close buttons and, while it is shown, a countdown of
// real seconds to its end. At the end it runs cleanPackage and destroys itself.
class HotDealPackageView : public engine::Behaviour {
public:
    using Action = std::function<void()>;

    engine::Handle<engine::Text> bundleName;
    engine::Handle<engine::Text> bundleDesc;
    engine::Handle<engine::Text> expiryDate;
    engine::Handle<engine::Text> packagePrice;
    engine::Handle<engine::Text> packageValue;
    engine::Handle<engine::Button> bundleButton;
    engine::Handle<engine::Button> closeButton;
    engine::UtcTime date{};
    Action cleanPackage;

    void OnEnable() override;

    void Setup(const std::string& packageName, const std::string& desc, std::int32_t price,
               std::int32_t value, engine::UtcTime expiry, Action onClick, Action onClose,
               Action cleanPackage);

    // "Remain {0}H : {1}M :{2}S" of what is left (whole days are not shown).
    static std::string RemainText(std::chrono::seconds remaining);

private:
    engine::Routine Countdown();
    bool setUp = false;
};

// The town's packages panel: the cards of the current packages, one shown at a time, the count on the
// town's button and the button itself shown only while there is a card.
struct PackagesView {
    using BuyAction = std::function<void(const PackageInfo&)>;
    using CatalogLookup = std::function<const HotDealEntry*(const std::string& itemId)>;

    engine::Handle<engine::Object> packagesPanel;
    engine::Handle<engine::Text> currentActivePackages;
    engine::Handle<engine::Object> openPackageButton;
    engine::Handle<engine::Object> packagesParent;
    // The cards by package name, in creation order.
    std::vector<std::pair<std::string, engine::Handle<engine::Object>>> packagesView;
    std::int32_t currentIndex = 0;

    // Rebuilds the cards from packageInfos: one per unexpired entry with a catalogue entry and a card
    // template (the first entry of a name wins), the first one shown.
    void Setup(const std::vector<PackageInfo>& packageInfos, const CatalogLookup& getCatalogData,
               const BuyAction& buyPackage, const BuyAction& removePackage,
               const std::function<std::size_t()>& entriesLeft);
    void OpenPanel();
    void ClosePanel();
    void ArrowRight();
    void ArrowLeft();

private:
    void ShowCount(std::size_t count);
    void Browse(std::int32_t step);
};

} // namespace game
