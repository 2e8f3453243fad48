#pragma once

#include "engine/Json.h"
#include "engine/Log.h"
#include "net/LinkJournal.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/NetworkBehaviour.h"
#include "platform/netlib/NetworkIdentity.h"

#include <string>
#include <utility>

namespace game {

// A network behaviour of the game client (the player's agent, the battle hub): its targeted calls apply
// only on an active client, and every argument of a call is read before anything is applied, so a call
// that fails to decode changes nothing.
class ClientNetworkBehaviour : public platform::netlib::NetworkBehaviour {
protected:
    // Registers call with apply taking its arguments in order.
    template <class Call, class Apply> void On(const Call& call, Apply apply) {
        RegisterTargetCall(
            call.hash, std::string(call.name),
            [this, &call, apply](platform::netlib::Payload payload) -> platform::netlib::Refusal {
                const platform::netlib::NetworkIdentity* owner = identity();
                if (!owner || !owner->client() || !owner->client()->active()) {
                    engine::Log::Error("TargetRPC {} called on server.", call.name);
                    return std::nullopt;
                }
                return call.Apply(payload, [&call, &apply](auto&&... arguments) {
                    LinkJournal::Received(call.name,
                                          engine::Json::array({engine::ToJsonValue(arguments)...}));
                    apply(std::forward<decltype(arguments)>(arguments)...);
                });
            });
    }
};

} // namespace game
