#pragma once

#include "engine/Handle.h"
#include "engine/Vector.h"
#include "heroes/ItemDB.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Animator;
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// The widgets of the shard-chest screen and how they are drawn. A plain holder of the scene's references.
class CraftingView {
public:
    static constexpr const char* kDropTileTemplate = "UI/ShardDropItem";

    struct ShardView {
        std::string shardKey; // a currency code
        engine::Handle<engine::Text> shardText;
    };
    struct ChestDropView {
        std::string chestKey;
        engine::Handle<engine::Object> parent; // where this chest's drop tiles go
    };
    // Chest name to the catalogue records it can drop, in the order of title data.
    using ItemsDrops = std::vector<std::pair<std::string, std::vector<ItemDB>>>;

    engine::Handle<engine::Image> chestImage;
    engine::Handle<engine::Text> chestName;
    engine::Handle<engine::Image> shardImage;
    engine::Handle<engine::Text> shardNumber;
    engine::Handle<engine::Object> shardPanel;
    engine::Handle<engine::Button> openButton;
    engine::Handle<engine::Image> itemImage;
    engine::Handle<engine::Text> itemName;
    engine::Handle<engine::Animator> chestAnimator;
    engine::Handle<engine::Object> animationPanel;
    std::vector<ShardView> shardViews;
    // Entry 0: the player has enough shards; entry 1: not.
    std::array<engine::Color, 2> color{engine::Color::White(), engine::Color{1, 0.3f, 0.3f, 1}};
    std::string dropTemplate = kDropTileTemplate;
    std::vector<ChestDropView> chestDropView;
    // Where a chest without a drop list of its own gets one, named after the chest.
    engine::Handle<engine::Object> dropsRoot;
    std::map<std::string, engine::Handle<engine::Object>> createdNfts;

    // One tile per dropped item, under the first chest that lists it, with its stock from the document
    // cache. An item without a complete stock document shows no stock.
    void Setup(const ItemsDrops& itemsDrops);
    void UpdateShardNumbers(const std::map<std::string, std::int32_t>& shardValues);
    void ChangeCurrentChest(std::int32_t shardnumber, std::uint32_t requiredShards, const std::string& name,
                            const std::string& shardSprite, const std::string& chestSprite,
                            std::function<void()> onClick);
    // No chest to show (a tab whose catalogue has none, or has not answered): nothing to open.
    void ShowNoChest();
    void UpdateItemView(const std::string& itemSprite, const std::string& name);
    void OpenChest(const std::string& chestTrigger);

    // The screen's widgets under root; the two chest keys get their drop lists.
    static CraftingView Build(engine::Object& root, const std::vector<std::string>& shardKeys);
    // The contents of the drop tile template: the picture, the name, the stock and the halving texts.
    static void BuildDropTile(engine::Object& root);

private:
    // The chest's drop list parent, made under dropsRoot when the scene has none for it.
    engine::Object* DropList(const std::string& chest);
};

} // namespace game
