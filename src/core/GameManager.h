#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"
#include "protocol/PlayerRecords.h"

#include <vector>

namespace game {

// The client's first service, alive for the whole run. For now it holds the wallet images of the
// sprite catalogue, which the profile store looks up.
class GameManager : public engine::Behaviour, public engine::SingleInstance<GameManager> {
public:
    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, true); }

    void SetWalletImages(std::vector<protocol::Icon> images) { walletImages_ = std::move(images); }
    const std::vector<protocol::Icon>& GetWalletImages() const { return walletImages_; }

private:
    std::vector<protocol::Icon> walletImages_;
};

} // namespace game
