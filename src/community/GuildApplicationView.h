#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One application to the guild: the applicant's name, "[Lvl n]" and picture, with accept and reject.
class GuildApplicationView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Community/GuildApplication";

    engine::Handle<engine::Text> playerName;
    engine::Handle<engine::Text> playerLevel;
    engine::Handle<engine::Image> playerImage;
    engine::Handle<engine::Button> acceptButton;
    engine::Handle<engine::Button> rejectButton;

    void Setup(const std::string& name, const std::string& level, const std::string& image,
               std::function<void()> onAcceptClick, std::function<void()> onRejectClick);

    static GuildApplicationView& Build(engine::Object& root);
};

} // namespace game
