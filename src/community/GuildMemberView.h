#pragma once

#include "community/RankView.h"
#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "protocol/ProfileData.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One member of a guild list: name, level, role, rank badge, picture, frame and when he was last
// online, with an admin panel (remove and promote) that only an admin opens, and never on his own row.
// Opening any row's panel first closes every panel of the list.
class GuildMemberView : public engine::Behaviour {
public:
    using Action = std::function<void()>;

    static constexpr const char* kTemplate = "Community/GuildMember";

    engine::Handle<engine::Text> playerName;
    engine::Handle<engine::Text> playerLevel;
    engine::Handle<engine::Text> playerRank;
    engine::Handle<engine::Text> lastOnline;
    engine::Handle<engine::Image> playerImage;
    engine::Handle<engine::Image> playerFrame;
    engine::Handle<engine::Image> playerRankBadge;
    engine::Handle<engine::Button> openButton; // opens the admin panel
    engine::Handle<engine::Button> kickButton;
    engine::Handle<engine::Button> promoteButton;
    engine::Handle<engine::Object> adminPanel;
    engine::Handle<engine::Animator> adminPanelAnimator;
    engine::Event<> onPanelOpen;
    bool isAdmin = false;  // the viewer is an admin
    bool isPlayer = false; // the row is the viewer's own

    // closeAdminPanel is the list's close-every-panel signal; the row adds its own close to it, held by
    // the row's handle so that a destroyed row is skipped. An empty kick or promote action hides its
    // button.
    void Setup(const protocol::ProfileData& profile, const std::string& role,
               engine::Event<>& closeAdminPanel, Action openPanel, Action kickPlayer, Action promotePlayer,
               bool viewerIsAdmin, bool ownRow, const std::vector<RankView>& rankViews);
    void UpdateView(const protocol::ProfileData& profile, const std::string& role, bool viewerIsAdmin,
                    const std::vector<RankView>& rankViews);
    void OpenAdminPanel();
    void CloseAdminPanel();

    static GuildMemberView& Build(engine::Object& root);

private:
    void ShowOpenButton();
    void Fill(const protocol::ProfileData& profile, const std::string& role,
              const std::vector<RankView>& rankViews);
};

} // namespace game
