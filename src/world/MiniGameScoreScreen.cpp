/*
 * Shows the result of a finished puzzle and leads back to the town. Build creates the panel hidden
 * and wires the stars, texts and rewards parent; Setup then shows it, writes the numbers and makes
 * one line from the reward template for each kind of reward granted.
 */
#include "world/MiniGameScoreScreen.h"

#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "world/HubScenes.h"

#include <string>

namespace game {

namespace {
constexpr int kStarCount = 3;
}

void MiniGameScoreScreen::Setup(int currentTime, int currentScore,
                                const protocol::RewardMiniGameResponse& rewards) {
    gameObject().SetActive(true);
    engine::Write(time, std::to_string(currentTime));
    engine::Write(score, std::to_string(currentScore));
    // Stars not earned are hidden explicitly, so a repeated call leaves none over from before.
    // With 2 earned, indices 0 and 1 show and index 2 hides.
    for (std::size_t i = 0; i < stars.size(); ++i)
        engine::Show(stars[i], static_cast<int>(i) < rewards.stars);
    // AddReward only appends, so the lines of an earlier call have to go first.
    engine::DestroyChildren(rewardsParent);
    if (rewards.silverBullets > 0)
        AddReward(kSilverBulletIcon, rewards.silverBullets);
    if (rewards.woodenStakes > 0)
        AddReward(kWoodenStakeIcon, rewards.woodenStakes);
}

void MiniGameScoreScreen::AddReward(const char* icon, int amount) {
    engine::Object* parent = rewardsParent.Get();
    if (!parent)
        return;
    // A template that yields no object costs only this line; the rest of the screen is still
    // filled.
    engine::Object* line = engine::Engine::Current().resources().Instantiate(rewardTemplate, parent);
    if (!line)
        return;
    if (auto* image = line->GetComponent<engine::Image>())
        image->sprite = GameManager::IconSprite(icon);
    // The amount is found by position, so the template must keep its text as child 0, as
    // BuildRewardTemplate does.
    if (line->childCount() > 0)
        if (auto* text = line->child(0).GetComponent<engine::Text>())
            text->text = std::to_string(amount);
}

void MiniGameScoreScreen::ReturnToTown() {
    engine::Engine::Current().scenes().LoadScene(kTownScene);
}

void MiniGameScoreScreen::BuildRewardTemplate(engine::Object& root) {
    auto& image = root.AddComponent<engine::Image>();
    image.described = true;
    engine::MakeText(root, "Amount", "0");
}

MiniGameScoreScreen& MiniGameScoreScreen::Build(engine::Object& parent) {
    engine::Object& root = engine::MakePanel(parent, "ScoreScreen");
    auto& screen = root.AddComponent<MiniGameScoreScreen>();
    engine::MakeText(root, "Title", "The puzzle is done!");
    engine::Object& starRow = root.AddChild("Stars");
    for (int i = 1; i <= kStarCount; ++i) {
        auto& star = engine::MakeImage(starRow, "Star" + std::to_string(i), "Star");
        star.described = true;
        star.gameObject().SetActive(false);
        // Setup lights the stars in list order, so they must be added from first to last.
        screen.stars.emplace_back(&star.gameObject());
    }
    engine::MakeText(root, "TimeLabel", "Time (seconds)");
    screen.time = &engine::MakeText(root, "Time", "0");
    engine::MakeText(root, "ScoreLabel", "Score");
    screen.score = &engine::MakeText(root, "Score", "0");
    screen.rewardsParent = &root.AddChild("Rewards");
    engine::MakeButton(root, "ReturnButton", "Return to town")
        .onClick.AddPersistentListener(engine::Wire(&screen, &MiniGameScoreScreen::ReturnToTown));
    root.SetActive(false);
    return screen;
}

void MiniGameScoreScreen::BuildScene(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("MiniGameScoreCanvas");
    root.AddComponent<engine::Canvas>().sortingOrder = 10;
    MiniGameScoreScreen& screen = Build(root);
    // Build leaves the panel hidden and Setup is not called here, so it is shown directly with its
    // initial zeros and no stars.
    screen.gameObject().SetActive(true);
}

} // namespace game
