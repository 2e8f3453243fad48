#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Image;
class Text;
} // namespace engine

namespace game {

// One tile of the wallet screen's item list: the item's picture and how many are owned. A tile the
// player cannot mint from is grey and takes no tap.
class WalletItemView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Wallet/WalletItemView";

    engine::Handle<engine::Text> stacksText;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Image> image;

    void SetupView(const std::string& itemSprite, std::function<void()> action, bool interactable,
                   const std::string& stack);

    static WalletItemView& Build(engine::Object& root);
};

} // namespace game
