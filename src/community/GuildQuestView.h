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

class Mission;

// One quest of the guild: its translated description, "progress/target", its reward icons and, for an
// admin once the target is reached, the claim button. A completed quest's row removes itself.
class GuildQuestView : public engine::Behaviour {
public:
    using RemoveAction = std::function<void(const std::string& name)>;

    static constexpr const char* kTemplate = "Community/GuildQuest";

    engine::Handle<engine::Text> desc;
    engine::Handle<engine::Text> progress;
    engine::Handle<engine::Button> claimButton;
    engine::Handle<engine::Object> rewardParent;
    // The template of one reward icon.
    std::string dropInfo;

    void Setup(const Mission& mission, bool canClaim, std::function<void()> onClick,
               const RemoveAction& onRemove);
    void UpdateView(const Mission& mission, bool canClaim, const RemoveAction& onRemove);

    static GuildQuestView& Build(engine::Object& root);

private:
    void ShowProgress(const Mission& mission);
    // True when the quest is completed and the row went.
    bool RemoveIfCompleted(const Mission& mission, const RemoveAction& onRemove);
};

} // namespace game
