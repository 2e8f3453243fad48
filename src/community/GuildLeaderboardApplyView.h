#pragma once

#include "community/GuildData.h"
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

// One guild on the board of open guilds: name, level, "members/capacity" and rank, with an apply button.
// A full guild's row removes itself.
class GuildLeaderboardApplyView : public engine::Behaviour {
public:
    using NameAction = std::function<void(const std::string&)>;

    static constexpr const char* kTemplate = "Community/GuildLeaderboardApplyRow";

    engine::Handle<engine::Text> guildName;
    engine::Handle<engine::Text> guildLevel;
    engine::Handle<engine::Text> memebers;
    engine::Handle<engine::Text> leaderBoardRank;
    engine::Handle<engine::Button> onApplyButton;
    GuildProperties guildProperties;

    // Replaces the button's earlier actions; a full guild calls removeOnDestroy with its name and the
    // row goes.
    void UpdateView(const GuildProperties& guild, int rank, NameAction onClick,
                    const NameAction& removeOnDestroy);

    static GuildLeaderboardApplyView& Build(engine::Object& root);
};

} // namespace game
