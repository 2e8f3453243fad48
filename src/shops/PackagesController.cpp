#include "shops/PackagesController.h"

#include "backend/PlayfabManager.h"
#include "engine/Handle.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "platform/backend/BackendClient.h"

namespace game {

using engine::Log;

void PackagesController::UpdatePackage(const std::string& packageName) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to unlock the package {}", packageName);
        return;
    }
    playfab->ExecuteCloudFunction(kUnlockPackage, packageName, [](const engine::Json& result) {
        // A refusal is shown by the reader; the list is read again either way.
        (void)PlayfabManager::ReadResponse(result);
        if (PackagesController* controller = Instance())
            controller->ReadCurrentPackages();
    });
}

void PackagesController::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, false);
}

void PackagesController::OnDestroy() {
    ReleaseInstance();
}

void PackagesController::ReadCurrentPackages() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    engine::Handle<PackagesController> self(this);
    backend->GetUserReadOnlyData(
        {kCurrentPackagesKey},
        [self](const platform::backend::UserData& data) {
            PackagesController* controller = self.Get();
            if (!controller)
                return;
            for (const auto& [key, record] : data) {
                if (key != kCurrentPackagesKey)
                    continue;
                auto infos = engine::JsonHelper::FromJson<PackageInfo>(record.Value);
                if (!infos) {
                    Log::Failure("{} is not a list of packages ({}); the packages stay as they were",
                                 kCurrentPackagesKey, infos.error());
                    return;
                }
                controller->packageInfos = std::move(infos).value();
                return;
            }
            controller->packageInfos.clear();
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("The current packages could not be read: {}", error.message);
        });
}

PackagesController& PackagesController::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("PackagesController");
    return root.AddComponent<PackagesController>();
}

} // namespace game
