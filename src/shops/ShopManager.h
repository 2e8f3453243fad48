#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "protocol/CurrencyKeys.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

class StatsList;

// The legacy unit shop (the scene "UnitShop"), kept for completeness: nothing of the game leads to it
// and the units it recruits are used nowhere. A tile selects a unit; the panel shows its name, price,
// pictures and statistics; the recruit button pays the unit's runes and then its gold through the
// backend and only then marks the unit recruited on the device, tells the player and writes the player
// data key "Units " + the unit's name. gd and rn are the player's gold and magic runes, read when the
// panel starts and again after every change of the balances.
class ShopManager : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "UnitShop";
    static constexpr const char* kRecruit = "Recruit";
    static constexpr const char* kPurchased = "Purchased";
    static constexpr const char* kUnlockTitle = "Character Unlocked";
    static constexpr const char* kUnlockText = "Congratulation! You have unlocked ";
    static constexpr const char* kUnitsKeyPrefix = "Units ";

    int _unitNumber = -1; // the selected unit, an index of kLegacyUnits; none at first
    engine::Handle<engine::Object> _statsPanel;
    engine::Handle<engine::Object> _infoPanel;
    std::vector<engine::Handle<engine::Object>> _fullViewPanels;
    std::vector<std::string> typSprites;
    std::vector<std::string> charSprites;
    std::vector<std::string> skillSprites;
    engine::Handle<engine::Image> charView;
    engine::Handle<engine::Image> typ;
    engine::Handle<engine::Text> priceText;
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Text> typText;
    engine::Handle<engine::Image> skillIcon;
    engine::Handle<engine::Object> skillText; // its children 0 and 1 are the skill's name and description
    engine::Handle<engine::Button> _buyButton;
    std::array<bool, 11> _unitUnlocked{}; // by unit
    engine::Handle<engine::Object> popUpWindow;
    engine::Handle<StatsList> theStatList;
    std::array<std::int32_t, 3> _stats{};
    std::array<engine::Handle<engine::Text>, 3> statTexts;
    std::int32_t gd = 0;
    std::int32_t rn = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UnitSelection(const std::string& name, int price, int fullView, const std::string& typIcon,
                       const std::string& skill, const std::string& skillName, const std::string& skillDes,
                       bool unlocked);
    void ShowStats(const std::string& name);
    // The recruit button.
    void BuyUnit();
    // Spends gemAmount gems, then magicRune runes, then gold (an amount of 0 is not sent), each only
    // after the one before was taken; onPaid runs once all are.
    void Pay(std::int32_t gold, std::int32_t magicRune, std::int32_t gemAmount, std::function<void()> onPaid);
    void SaveCharacters(const std::string& name);
    void UnlockCharacterWindow(const std::string& main);
    void TurnButtonGreen();
    // The reset button: every preference of the device goes.
    void DeletePlayerPrefs();

    // Whether a recruit is being paid for.
    bool paying() const { return paying_; }

    static void BuildScene(engine::Scene& scene);

private:
    struct Payment {
        std::int32_t amount;
        protocol::CurrencyKeys key;
    };
    void PayFrom(std::vector<Payment> payments, std::size_t index, std::function<void()> onPaid);
    void ReadBalances();
    void Recruit(int unit);

    engine::EventToken currencyToken_;
    bool paying_ = false;
};

} // namespace game
