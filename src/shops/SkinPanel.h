#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"
#include "platform/backend/BackendTypes.h"

#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Object;
}

namespace game {

// The town's way into the skin shop: it reads the catalogue "Skin" when the town is built and opens the
// panel "SkinPanel" over it with the reply. The town's skin-shop building opens it; the opener of the
// town built last is the one reached.
class SkinPanel : public engine::Behaviour, public engine::SingleInstance<SkinPanel> {
public:
    using Catalog = std::vector<platform::backend::CatalogItem>;

    // The last catalogue reply; none before it arrives or after a failed read.
    std::optional<Catalog> result;

    static SkinPanel* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void OnDestroy() override;

    // Reads the catalogue into result and runs onSuccess with it; a failure goes to the error log.
    void SetupData(std::function<void(const Catalog&)> onSuccess = {});
    // The town's button: the panel, listed from result, or from the reply still to come.
    void OpenSkinPanel();

    // The town building's action: the live opener's OpenSkinPanel; logged without one.
    static void OpenFromTown();

    // The opener, under the town's canvas.
    static SkinPanel& Build(engine::Object& parent);
};

} // namespace game
