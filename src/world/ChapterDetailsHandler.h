#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <vector>

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

struct CampaignChapter;
class RewardItemHandler;
class TaskUIHandler;

// The details of one chapter: its name and icon, a cell per reward and a row per task, done ones ticked.
class ChapterDetailsHandler : public engine::Behaviour {
public:
    engine::Handle<engine::Text> chapterName;
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Object> rewardsParnet;
    engine::Handle<engine::Object> tasksParent;

    // Replaces the rows made before and shows the panel.
    void Setup(const CampaignChapter& chapter);

    const std::vector<engine::Handle<RewardItemHandler>>& rewardRows() const { return rewardRows_; }
    const std::vector<engine::Handle<TaskUIHandler>>& taskRows() const { return taskRows_; }

    // The panel under parent, hidden.
    static ChapterDetailsHandler& Build(engine::Object& parent);

private:
    std::vector<engine::Handle<RewardItemHandler>> rewardRows_;
    std::vector<engine::Handle<TaskUIHandler>> taskRows_;
};

} // namespace game
