#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

class ShopManager;

// One tile of the legacy unit shop. Its object's name (a tile of kLegacyUnits) says which unit a tap
// selects; its skill name and description are its own.
class ShopUnit : public engine::Behaviour {
public:
    static constexpr const char* kRuneSprite = "RedRune";
    static constexpr const char* kGemSprite = "gemIcon";
    static constexpr double kShakeSeconds = 0.2;

    int _unitNumber = -1;
    std::vector<std::string> typSprites;
    std::vector<std::string> charSprites;
    std::vector<std::string> skillSprites;
    engine::Handle<ShopManager> theShopManager;
    engine::Handle<engine::Button> _buyButton;
    engine::Handle<engine::Text> _skillName;
    engine::Handle<engine::Text> _skillDescription;
    engine::Handle<engine::Text> runeText;
    engine::Handle<engine::Image> runeImage;
    std::string magicRune; // the rune cost's picture
    std::string gem;

    void Start() override;

    // The tile's tap.
    void UnitSelcted();
    // Shows the rune picture with runeSprite (hidden without one) and the cost when it is above 0.
    void ShowRuneCost(int cost, const std::string& runeSprite);
};

} // namespace game
