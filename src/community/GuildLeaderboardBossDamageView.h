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

// One guild on the boss-damage board: name, level, damage ("2M 345K", "999K") and rank; a tap
// previews the guild.
class GuildLeaderboardBossDamageView : public engine::Behaviour {
public:
    using GuildAction = std::function<void(const GuildProperties&)>;

    static constexpr const char* kTemplate = "Community/GuildLeaderboardBossDamageRow";

    engine::Handle<engine::Text> guildName;
    engine::Handle<engine::Text> guildLevel;
    engine::Handle<engine::Text> damageDone;
    engine::Handle<engine::Text> leaderBoardRank;
    engine::Handle<engine::Button> onClickButton;
    GuildProperties guildProperties;

    // Replaces the button's earlier actions.
    void UpdateView(const GuildProperties& guild, int rank, GuildAction onClick);

    static GuildLeaderboardBossDamageView& Build(engine::Object& root);
};

} // namespace game
