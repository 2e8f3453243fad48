#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"
#include "platform/backend/BackendTypes.h"

namespace game {

// Holds the account record of the signed-in player for the scene's screens; the last one created is
// the instance.
class UserManager : public engine::Behaviour, public engine::SingleInstance<UserManager> {
public:
    platform::backend::UserAccountInfo accountInfo;

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepLast, false); }
};

} // namespace game
