#pragma once

#include "community/GuildData.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>

namespace engine {
class Button;
class Object;
class Text;
} // namespace engine

namespace game {

// One guild on the guild board: name, level, "members/capacity" and rank; a tap previews the guild.
class GuildLeaderboardView : public engine::Behaviour {
public:
    using GuildAction = std::function<void(const GuildProperties&)>;

    static constexpr const char* kTemplate = "Community/GuildLeaderboardRow";

    engine::Handle<engine::Text> guildName;
    engine::Handle<engine::Text> guildLevel;
    engine::Handle<engine::Text> memebers;
    engine::Handle<engine::Text> leaderBoardRank;
    engine::Handle<engine::Button> onClickButton;
    // The row's own copy of the guild, for its button.
    GuildProperties guildProperties;

    // Replaces the button's earlier actions.
    void UpdateView(const GuildProperties& guild, int rank, GuildAction onClick);

    static GuildLeaderboardView& Build(engine::Object& root);
};

} // namespace game
