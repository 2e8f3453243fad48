#pragma once

#include "community/GuildData.h"
#include "community/GuildView.h"
#include "engine/Behaviour.h"
#include "engine/Event.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class InputField;
class Scene;
} // namespace engine

namespace platform::docdb {
struct QuerySnapshot;
}

namespace game {

// The controller of the added panel "GuildPanel": it owns the guild record the panel shows, follows the
// live "Guilds" documents (the player's guild and the three guild boards) and carries out the
// membership actions. After every action that changed something it asks the town's guild entry
// (GuildPanel) to fetch the record again and renders the answer.
//
// The actions capture what they need when they start and check that the panel still stands when an
// answer comes. The loading mark stands from the start of each chain of group operations to its last
// answer; founding and accepting an invitation go without it.
class GuildController : public engine::Behaviour {
public:
    using RecordAction = std::function<void(const std::shared_ptr<GuildData>&)>;
    // The refetch the town's entry hands over: called with what to do with the new record.
    using UpdateRequest = std::function<void(RecordAction)>;

    static constexpr const char* kSceneName = "GuildPanel";
    static constexpr const char* kConnectionTimeout = "Connection timeout";

    std::shared_ptr<GuildData> guildData;
    GuildView guildView;
    UpdateRequest onUpdate;

    // The first enabled controller; none once it is destroyed.
    static GuildController* Instance();

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void OpenTab(std::shared_ptr<GuildData> result, UpdateRequest update);
    void UpdateData(const std::shared_ptr<GuildData>& result);
    void UpdateView(GuildData& data);
    void HandleGuildUpdates(const platform::docdb::QuerySnapshot& snapshot);
    void FocusLeaderboard();
    void Close();

    // ---- Membership actions ----
    void CreateGuildGold(engine::InputField& input);
    void CreateGuildGems(engine::InputField& input);
    void CreateGuild(const GuildCreateRequest& guildCreateRequest);
    void ApplyGuild(engine::InputField& input);
    void ApplyGuild(const std::string& guildName);
    void InvitePlayer(engine::InputField& input);
    void AcceptInviation(const EntityKey& entityKey);
    void AcceptApplication(const EntityKey& entityKey);
    void RejectApplication(const EntityKey& entityKey);
    void KickMember(const EntityKey& entityKey);
    void PromoteGuildMemeber(const EntityKey& entityKey);
    void LeaveGuild();

    static void BuildPanel(engine::Scene& scene);

private:
    // The refresh cycle: fetch the record again and render it here.
    void Refresh();
    void Apply(const std::string& guildName, engine::InputField* input);
    void RejectApplication(const EntityKey& entityKey, bool showMark);
    // Removes a member; leaving is the player's own removal by "Leave the guild".
    void RemoveMember(const EntityKey& entityKey, bool leaving);
    // The player's guild refreshed from its document (false, logged, when it does not fit the record).
    bool RefreshOwnGuild(const platform::docdb::DocumentSnapshot& document, const GuildProperties& read);
    void RenderOwnGuild(GuildData& data);

    engine::EventToken guildsToken_;
    bool listening_ = false;
};

// The texts the guild actions show, as the player reads them (terms translated).
namespace guildtext {
std::string Founded(const std::string& guildName);
std::string Applied(const std::string& guildName);
std::string Invited(const std::string& displayName);
std::string Term(const char* term);
} // namespace guildtext

} // namespace game
