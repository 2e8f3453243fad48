#include "missions/RewardController.h"

#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

#include <utility>

namespace game {

void RewardView::DisplayReward(const AssetsManager::Sprite& reward, const std::string& name,
                               std::int32_t amount, bool glow) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound(glow ? RewardController::kGlowSound : RewardController::kPlainSound, false);
    if (engine::Image* image = rewardImage.Get())
        image->sprite = reward;
    if (engine::Text* text = rewardName.Get())
        text->text = name;
    if (engine::Text* text = rewardAmount.Get())
        text->text = fmt::format("x{}", amount);
    if (engine::Object* decoration = rewardGlow.Get())
        decoration->SetActive(glow);
}

void RewardController::OnEnable() {
    // The first panel to come keeps the instance; a fresh state each time it is shown.
    ClaimInstance(engine::InstancePolicy::KeepFirstIgnoreOthers, false);
    rewardData = RewardData{};
    closing = false;
}

void RewardController::OnDestroy() {
    ReleaseInstance();
}

void RewardController::OpenWith(SharedRewardQueue rewardModels) {
    LoadingManager* loading = LoadingManager::Instance();
    if (!loading) {
        engine::Log::Failure("No loading manager to open the reward panel");
        return;
    }
    loading->Open(kPanelName, [rewardModels = std::move(rewardModels)] {
        if (RewardController* panel = Instance())
            panel->DisplayReward(rewardModels);
    });
}

void RewardController::DisplayReward(SharedRewardQueue rewardModels, std::function<void()> onFinish) {
    rewardData.rewardModels = std::move(rewardModels);
    rewardData.onFinish = std::move(onFinish);
    NextReward();
}

void RewardController::NextReward() {
    if (closing)
        return;
    RewardQueue* queue = rewardData.rewardModels.get();
    if (!queue || queue->empty()) {
        // Taken out first so that it runs once, even if the player presses again before the panel is gone.
        std::function<void()> onFinish = std::exchange(rewardData.onFinish, {});
        closing = true;
        if (onFinish)
            onFinish();
        ClosePanel();
        return;
    }
    const RewardModel line = std::move(queue->front());
    queue->pop_front();
    rewardView.DisplayReward(line.reward, line.name, line.amount, line.glow);
}

void RewardController::Open(SharedRewardQueue rewardModels) {
    LoadingManager* loading = LoadingManager::Instance();
    if (!loading) {
        engine::Log::Failure("No loading manager to open the reward panel");
        return;
    }
    loading->Open(kPanelName, [rewardModels] {
        if (RewardController* panel = Instance())
            panel->DisplayReward(rewardModels);
    });
}

void RewardController::ClosePanel() {
    closing = true;
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kPanelName);
    else
        engine::Engine::Current().scenes().UnloadSceneAsync(kPanelName);
}

void RewardController::BuildPanel(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kPanelName);
    engine::MakePanel(root, "Background");
    auto& controller = root.AddComponent<RewardController>();
    engine::Object& glow = engine::MakePanel(root, "Glow", false);
    glow.SetActive(false);
    controller.rewardView.rewardGlow = engine::Handle<engine::Object>(&glow);
    controller.rewardView.rewardImage = engine::Handle<engine::Image>(&engine::MakeImage(root, "Reward", ""));
    controller.rewardView.rewardName =
        engine::Handle<engine::Text>(&engine::MakeText(root, "RewardName", ""));
    controller.rewardView.rewardAmount =
        engine::Handle<engine::Text>(&engine::MakeText(root, "RewardAmount", ""));
    engine::Button& next = engine::MakeButton(root, "NextButton", "Next");
    next.onClick.AddPersistentListener(engine::Wire(&controller, &RewardController::NextReward));
}

} // namespace game
