#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "missions/RewardModel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

// The widgets of the reward pop-up.
struct RewardView {
    engine::Handle<engine::Text> rewardName;
    engine::Handle<engine::Text> rewardAmount;
    engine::Handle<engine::Image> rewardImage;
    engine::Handle<engine::Object> rewardGlow; // shown for a special reward only

    // Shows one line and plays its sound: "LevelingUp" for a glowing line, "ChestOpen" otherwise.
    void DisplayReward(const AssetsManager::Sprite& reward, const std::string& name, std::int32_t amount,
                       bool glow);
};

// What the pop-up is showing: the caller's own queue (emptied as lines are shown) and the action to run
// once it is used up.
struct RewardData {
    SharedRewardQueue rewardModels;
    std::function<void()> onFinish;
};

// The shared reward pop-up, the panel scene "RewardPanel": one line at a time, the next one on each press
// of its button; the press after the last line runs the finishing action and removes the panel. Callers
// add the panel with LoadingManager::Open and, once it is loaded, hand Instance() their queue.
class RewardController : public engine::Behaviour, public engine::SingleInstance<RewardController> {
public:
    static constexpr const char* kPanelName = "RewardPanel";
    static constexpr const char* kGlowSound = "LevelingUp";
    static constexpr const char* kPlainSound = "ChestOpen";

    RewardView rewardView;
    RewardData rewardData;

    // The controller of the loaded panel, or null.
    static RewardController* Instance() { return SingleInstance::Instance(); }

    void OnEnable() override;
    void OnDestroy() override;

    // Adds the panel and, once it is loaded, shows the queue there with no finishing action; logged when
    // there is no loading service.
    static void OpenWith(SharedRewardQueue rewardModels);

    // Replaces whatever was showing (its remaining lines and action are dropped) and shows the first line.
    void DisplayReward(SharedRewardQueue rewardModels, std::function<void()> onFinish = {});
    // Adds the panel over the current scene and, once it is there, shows rewardModels in it. Without a
    // loading service it logs the failure and shows nothing.
    static void Open(SharedRewardQueue rewardModels);
    // The panel's button: the next line, or the end of the pop-up when none is left.
    void NextReward();
    void ClosePanel();

    // The panel scene: the glow, the picture, the name and amount texts and the "Next" button.
    static void BuildPanel(engine::Scene& scene);

private:
    bool closing = false; // the panel is on its way out: later presses do nothing
};

} // namespace game
