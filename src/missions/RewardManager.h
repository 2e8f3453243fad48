#pragma once

#include "engine/Behaviour.h"
#include "engine/Routine.h"

#include <string>

namespace engine {
class Object;
}

namespace game {

// An early reward effect, kept for completeness: nothing of the game starts it (the reward panel and
// the reward effects took its place). RewardGold makes coins fly from a scene object to the scene's
// "HUD" and then writes the amount into the HUD's "cointext". A scene without a "HUD" shows nothing.
class RewardManager : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Missions/RewardManager";
    static constexpr const char* kCoinTemplate = "Effects/RewardCoins";
    static constexpr const char* kRuneTemplate = "Effects/RewardRunes";
    static constexpr const char* kHudName = "HUD";
    static constexpr const char* kCoinTextName = "cointext";
    static constexpr double kStartDelay = 0.7;  // before the coins fly
    static constexpr double kFlightSeconds = 2; // the length of their tween
    static constexpr double kRemoveAfter = 1.5; // the coins go before their tween ends
    static constexpr float kHudOffsetX = 0.2f;
    static constexpr float kHudOffsetY = -0.17f;

    int magicRune = 0; // not used
    std::string coinTemplate = kCoinTemplate;
    std::string runeTemplate = kRuneTemplate;

    // Starts the coin effect of goldAmount from go.
    void RewardGold(engine::Object& go, int goldAmount);
    void CalculateReward() {}

    // The effect of the coin template; the same with the rune template and a rune amount, without the
    // log line, which nothing of this class starts.
    engine::Routine CoinEffect(engine::Object& go, int goldAmount);
    engine::Routine RuneEffect(engine::Object& go, int runeAmount);

    static void BuildTemplate(engine::Object& root);
    // Three coins (or runes) that fly together.
    static void BuildCoins(engine::Object& root);
    static void BuildRunes(engine::Object& root);

private:
    engine::Routine Fly(engine::Object& go, int amount, std::string templatePath, bool logGold);
};

} // namespace game
