#include "missions/RewardManager.h"

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Tween.h"

#include <string>

namespace game {

namespace {

void BuildFlyers(engine::Object& root, const char* sprite) {
    for (int i = 0; i < 3; ++i) {
        engine::Object& flyer = root.AddChild(std::string(sprite) + std::to_string(i + 1));
        flyer.transform().localPosition = {0.15f * static_cast<float>(i - 1), 0, 0};
        flyer.AddComponent<engine::SpriteRenderer>().sprite = sprite;
    }
}

} // namespace

void RewardManager::BuildCoins(engine::Object& root) {
    BuildFlyers(root, "Coin");
}

void RewardManager::BuildRunes(engine::Object& root) {
    BuildFlyers(root, "Rune");
}

void RewardManager::RewardGold(engine::Object& go, int goldAmount) {
    StartRoutine(CoinEffect(go, goldAmount));
}

engine::Routine RewardManager::CoinEffect(engine::Object& go, int goldAmount) {
    return Fly(go, goldAmount, coinTemplate, true);
}

engine::Routine RewardManager::RuneEffect(engine::Object& go, int runeAmount) {
    return Fly(go, runeAmount, runeTemplate, false);
}

engine::Routine RewardManager::Fly(engine::Object& go, int amount, std::string templatePath, bool logGold) {
    engine::Engine& engine = engine::Engine::Current();
    const engine::Handle<engine::Object> hud(engine.scenes().FindObject(kHudName));
    if (!hud) {
        engine::Log::Warning("No \"{}\" in the scene: the reward effect of {} is not shown", kHudName,
                             amount);
        co_return;
    }
    const engine::Vector3 start = go.transform().position();
    engine::Object* made = engine.resources().Instantiate(templatePath);
    if (!made)
        co_return;
    const engine::Handle<engine::Object> coins(made);
    made->transform().localPosition = {start.x, start.y, 0};
    made->transform().localEulerAngles = {};
    co_await engine::WaitForSeconds{kStartDelay};
    if (!coins || !hud)
        co_return;
    const engine::Vector3 target = hud->transform().position();
    engine::Tween::MoveTo(*coins.Get(), {target.x + kHudOffsetX, target.y + kHudOffsetY, target.z},
                          kFlightSeconds);
    co_await engine::WaitForSeconds{kRemoveAfter};
    if (logGold)
        engine::Log::Message("Gold Rewarded: {}", amount);
    if (engine::Object* bar = hud.Get())
        if (engine::Object* label = bar->Find(kCoinTextName))
            if (auto* text = label->GetComponent<engine::Text>())
                text->text = std::to_string(amount);
    if (engine::Object* flying = coins.Get())
        engine::Destroy(*flying);
}

void RewardManager::BuildTemplate(engine::Object& root) {
    root.AddComponent<RewardManager>();
}

} // namespace game
