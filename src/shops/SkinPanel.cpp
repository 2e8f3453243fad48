/*
 * Fetches the skin catalogue and hands it to the shop screen that a scene load brings up. Awake
 * starts the first read and its reply is kept in result. OpenSkinPanel asks the loading service
 * for the shop scene, then fills the controller there from the kept reply or, when none has come,
 * from another read. The callbacks hold a Handle and check it before use, because a reply can
 * arrive after the panel is gone.
 */
#include "shops/SkinPanel.h"

#include "backend/PlayfabManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "platform/backend/BackendClient.h"
#include "shops/SkinController.h"

namespace game {

namespace {

// Lists the reply in the open shop, with a re-read of the catalogue as its update.
void SetupShop(engine::Handle<SkinPanel> opener, const std::optional<SkinPanel::Catalog>& result) {
    SkinController* controller = SkinController::Instance();
    if (!controller)
        return;
    // The update passed here refreshes result on the opener but does not call Setup again by
    // itself.
    controller->Setup(result, [opener] {
        if (SkinPanel* panel = opener.Get())
            panel->SetupData();
    });
}

} // namespace

void SkinPanel::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepLast, false);
    SetupData();
}

void SkinPanel::OnDestroy() {
    ReleaseInstance();
}

void SkinPanel::OpenFromTown() {
    if (SkinPanel* opener = Instance())
        opener->OpenSkinPanel();
    else
        engine::Log::Error("No skin shop opener in this scene to open {}", SkinController::kSceneName);
}

void SkinPanel::SetupData(std::function<void(const Catalog&)> onSuccess) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    engine::Handle<SkinPanel> self(this);
    backend->GetCatalogItems(
        SkinController::kCatalog,
        [self, onSuccess = std::move(onSuccess)](const Catalog& items) {
            // The panel keeps its copy before onSuccess runs. A destroyed panel skips only the
            // copy; onSuccess is still called, so it must check what it touches.
            if (SkinPanel* panel = self.Get())
                panel->result = items;
            if (onSuccess)
                onSuccess(items);
        },
        [](const platform::backend::BackendError& error) {
            engine::Log::Error("The catalogue {} could not be read: {}", SkinController::kCatalog,
                               error.message);
        });
}

void SkinPanel::OpenSkinPanel() {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Click", false);
    LoadingManager* loading = LoadingManager::Instance();
    if (!loading) {
        engine::Log::Error("No loading service to open {}", SkinController::kSceneName);
        return;
    }
    engine::Handle<SkinPanel> self(this);
    loading->Open(SkinController::kSceneName, [self] {
        SkinPanel* panel = self.Get();
        if (!panel)
            return;
        if (panel->result) {
            SetupShop(self, panel->result);
            return;
        }
        // Opened before the catalogue arrived: the list follows the reply.
        SetupShop(self, std::nullopt);
        // This makes a second Setup call on the same controller, so Setup has to accept an empty
        // list followed by a filled one.
        panel->SetupData([self](const Catalog& items) { SetupShop(self, items); });
    });
}

SkinPanel& SkinPanel::Build(engine::Object& parent) {
    return parent.AddChild("SkinPanel").AddComponent<SkinPanel>();
}

} // namespace game
