#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "shops/DealView.h"
#include "shops/ExchangeManager.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// A package's card: its name, picture and price, the buy button and a row of item slots, each hidden
// until an entry fills it ("{0} x{1}"). Entries beyond the slots are not shown.
class PackageView : public engine::Behaviour {
public:
    static constexpr std::size_t kSlots = 6;

    engine::Handle<engine::Text> bundleName;
    engine::Handle<engine::Text> bundlePrice;
    engine::Handle<engine::Image> bundleImage;
    engine::Handle<engine::Button> bundleButton;
    std::vector<ItemView> packageItemViews;

    void Setup(const std::string& name, const AssetsManager::Sprite& sprite, const std::string& price,
               const std::vector<ItemData>& packageItems, std::function<void()> onClick);

    static void Build(engine::Object& root);
};

} // namespace game
