#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/ProfileData.h"

#include <cstdint>

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One member's contribution points, with his name, level, picture and frame.
class GuildContributionView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Community/GuildContribution";

    engine::Handle<engine::Text> playerName;
    engine::Handle<engine::Text> playerLevel;
    engine::Handle<engine::Text> contributionLevel; // the points
    engine::Handle<engine::Image> playerImage;
    engine::Handle<engine::Image> playerFrame;

    void Setup(const protocol::ProfileData& profile, std::int32_t contribution);
    void UpdateView(std::int32_t contribution);

    static GuildContributionView& Build(engine::Object& root);
};

} // namespace game
