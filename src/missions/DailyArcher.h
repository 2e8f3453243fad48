#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Animator;
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// The daily archer: a shot at the helmet is a purchase of "PrizeWheel1" (catalogue "PrizeWheel") for one
// arrow, the currency "ST"; the backend draws the prize, whose name the helmet reveals before the
// currency flies in. The arrows are the player's "ST" balance, read at the start and on every currency
// change.
class DailyArcher : public engine::Behaviour {
public:
    static constexpr const char* kCatalog = "PrizeWheel";
    static constexpr const char* kItemId = "PrizeWheel1";
    static constexpr const char* kArrowCurrency = "ST";
    static constexpr std::int32_t kPrice = 1;
    static constexpr double kShootSeconds = 0.3;
    static constexpr double kFlipSeconds = 2.4;
    static constexpr const char* kNoArrows = "You do not have Enough Arrows to play. Come back tommorow";

    std::int32_t _arrow = 0;
    engine::Handle<engine::Text> _arrowText;
    engine::Handle<engine::Animator> _archer;
    engine::Handle<engine::Animator> _hat;
    engine::Handle<engine::Image> _reward;
    std::array<std::string, 3> _rewardSprites{"Gold", "Runes", "Gems"};
    engine::Handle<engine::Button> _shootButton;
    engine::Handle<engine::Object> _rewardPanel;
    engine::Handle<engine::Object> _prizePanel;
    engine::Handle<engine::Object> _loadingPanel;
    engine::Handle<engine::Object> notificationPanel;
    engine::Handle<engine::Object> sparx;
    std::string rewardCurrencyCode;
    // True when an arrow can be shot; always holds an empty listener.
    engine::Event<bool> UpdateDailyArcherNotificator;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void CheckSpinTickets();
    void HatShot();
    void OpenPrizeWindow();
    void OpenPrizePanel();
    // Picks the picture and code of a prize by its name; the last match wins, none keeps both.
    void ChooseTheRewardAnimation(const std::string& name);

    // The archer's part of the rewards panel under parent.
    static DailyArcher& Build(engine::Object& parent);

private:
    void TryToSpin();
    engine::Routine Shot(std::string prize);

    std::optional<engine::EventToken> currencyToken_;
};

} // namespace game
