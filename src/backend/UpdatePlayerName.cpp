#include "backend/UpdatePlayerName.h"

#include "engine/Object.h"

namespace game {

void UpdatePlayerName::DisplayNameCanvas(std::function<void()> onNameUpdate_, bool isPackageItem_,
                                         const std::string& itemInstanceId_) {
    onNameUpdate = std::move(onNameUpdate_);
    isPackageItem = isPackageItem_;
    itemInstanceId = itemInstanceId_;
    if (auto* panel = nameInputPanel.Get())
        panel->SetActive(true);
}

} // namespace game
