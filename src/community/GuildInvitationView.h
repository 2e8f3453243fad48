#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Object;
class Text;
} // namespace engine

namespace game {

// One invitation the player received: the inviting guild's name and an accept button.
class GuildInvitationView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Community/GuildInvitation";

    engine::Handle<engine::Text> guildText;
    engine::Handle<engine::Button> acceptButton;

    void Setup(const std::string& guildName, std::function<void()> onAcceptClick);

    static GuildInvitationView& Build(engine::Object& root);
};

} // namespace game
