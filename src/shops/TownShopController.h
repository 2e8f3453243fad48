#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace game {

// The town shop panel's tab bar: shows one section with its tab's highlight at a time, and tells the
// campaign's tasks {"Shop": "Open"} each time the panel is shown. Lives on the panel "Shop Panel" of the
// town's "MainCanvas".
class TownShopController : public engine::Behaviour {
public:
    // The sections and their tabs' highlights, in tab order: weapons, rings, necklaces, limited, boss.
    std::vector<engine::Handle<engine::Object>> shopContentParents;
    std::vector<engine::Handle<engine::Object>> tabFocusLines;
    // The detail panel's badge of an item's type; its first child holds the text.
    engine::Handle<engine::Object> itemTypeBadge;

    void OnEnable() override;

    // "Weapon" 0, "Ring" 1, "Necklace" 2, "Enjin" 3, "Boss" 4; any other name the first.
    static std::size_t CategoryIndex(const std::string& cat);
    void SelectCorrectShopCategory(const std::string& cat);

    // The town shop building's action: shows the shop panel of the active scene.
    static void OpenShop();
    void CloseShop();

    // The hidden shop panel with its tabs, sections and detail panel, under a new "MainCanvas" of scene.
    static void BuildPanel(engine::Scene& scene);
    // The price tag template ("ShopPriceTag"): a first child with an icon per currency code, all hidden,
    // and the price's text.
    static void BuildPriceTag(engine::Object& root);
};

} // namespace game
