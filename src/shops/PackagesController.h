#pragma once

#include "engine/Behaviour.h"
#include "engine/Json.h"
#include "engine/SingleInstance.h"

#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// One package unlocked for the player, as the backend lists it in the read-only data "CurrentPackages":
// its name (the "Hot Deals" item id) and its end in the invariant date form, UTC.
struct PackageInfo {
    std::string packageName;
    std::string expiryDate;
};
RECORD_JSON(PackageInfo, packageName, expiryDate)

// The hot-deal packages screen. For now it holds the player's current packages as last read; the cards
// that show them come with the town's packages panel. Keeps the first live controller (a later one
// destroys its own object); not kept across scenes.
class PackagesController : public engine::Behaviour, public engine::SingleInstance<PackagesController> {
public:
    static constexpr const char* kUnlockPackage = "UnlockPackage";
    static constexpr const char* kCurrentPackagesKey = "CurrentPackages";

    static PackagesController* Instance() { return SingleInstance::Instance(); }

    // Asks the backend to unlock the package (no loading overlay, no failure action). A refusal shows its
    // errorMessage in the pop-up; then a live controller reads the current packages again.
    static void UpdatePackage(const std::string& packageName);

    void Awake() override;
    void OnDestroy() override;

    // Reads "CurrentPackages" into packageInfos: the list in the key's order, empty without the key. An
    // unreadable value is logged and leaves the list as it was.
    void ReadCurrentPackages();
    const std::vector<PackageInfo>& GetPackageInfos() const { return packageInfos; }

    static PackagesController& Build(engine::Scene& scene);

private:
    std::vector<PackageInfo> packageInfos;
};

} // namespace game
