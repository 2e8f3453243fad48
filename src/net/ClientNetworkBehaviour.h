#pragma once

#include "engine/Json.h"
#include "engine/Log.h"
#include "net/LinkJournal.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/NetworkBehaviour.h"
#include "platform/netlib/NetworkIdentity.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace game {

// A network behaviour of the game client (the player's agent, the battle hub): its targeted calls apply
// only on an active client, and every argument of a call is read before anything is applied, so a call
// that fails to decode changes nothing.
class ClientNetworkBehaviour : public platform::netlib::NetworkBehaviour {
public:
    // Decodes and applies a targeted call as an active client applies it, without a link: for driving
    // the battle view from outside a session (the fuzz target, tests). The refusal of a payload that does
    // not decode, or "unknown" for a hash this behaviour has no call for.
    platform::netlib::Refusal ApplyCall(std::uint16_t functionHash, platform::netlib::Payload payload) const {
        const auto found = appliers_.find(functionHash);
        if (found == appliers_.end())
            return std::string("unknown");
        return found->second(payload);
    }

protected:
    // Registers call with apply taking its arguments in order.
    template <class Call, class Apply> void On(const Call& call, Apply apply) {
        platform::netlib::TargetCallHandler applier =
            [&call, apply](platform::netlib::Payload payload) -> platform::netlib::Refusal {
            return call.Apply(payload, [&call, &apply](auto&&... arguments) {
                LinkJournal::Received(call.name, engine::Json::array({engine::ToJsonValue(arguments)...}));
                apply(std::forward<decltype(arguments)>(arguments)...);
            });
        };
        appliers_[call.hash] = applier;
        RegisterTargetCall(
            call.hash, std::string(call.name),
            [this, &call, applier](platform::netlib::Payload payload) -> platform::netlib::Refusal {
                const platform::netlib::NetworkIdentity* owner = identity();
                if (!owner || !owner->client() || !owner->client()->active()) {
                    engine::Log::Error("TargetRPC {} called on server.", call.name);
                    return std::nullopt;
                }
                return applier(payload);
            });
    }

private:
    std::map<std::uint16_t, platform::netlib::TargetCallHandler> appliers_;
};

} // namespace game
