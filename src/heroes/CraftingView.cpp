/*
 * Draws the shard-chest screen from data its caller hands in; apart from sprites and stock
 * documents it looks nothing up itself. Build makes the widgets and stores handles to them, and
 * the other methods write through those handles. Setup fills the drop lists with tiles, while
 * ChangeCurrentChest and ShowNoChest switch the chest area between a chest that can be opened and
 * none. OpenChest and UpdateItemView serve the opening animation and the item it reveals.
 */
#include "heroes/CraftingView.h"

#include "core/FirebaseHandler.h"
#include "core/GameManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/RewardUIEffectManager.h"

#include <fmt/format.h>

namespace game {

namespace {

// An empty name comes back both when there is no GameManager and when it doesn't know the sprite,
// so callers can assign the result without a check.
std::string GameSprite(const std::string& name) {
    const GameManager* manager = GameManager::Instance();
    const auto sprite = manager ? manager->GetSprite(name) : std::nullopt;
    return sprite.value_or("");
}

engine::Text* TileText(engine::Object& tile, const char* name) {
    engine::Object* child = tile.Find(name);
    return child ? child->GetComponent<engine::Text>() : nullptr;
}

} // namespace

// Looks for a list already registered under the chest's name, and otherwise makes one under
// dropsRoot and registers it, so the next call for that name finds it. The result is null when
// there is no dropsRoot to build under.
engine::Object* CraftingView::DropList(const std::string& chest) {
    for (const ChestDropView& view : chestDropView)
        if (view.chestKey == chest)
            return view.parent.Get();
    engine::Object* root = dropsRoot.Get();
    if (!root)
        return nullptr;
    engine::Object& list = root->AddChild(chest);
    chestDropView.push_back({chest, &list});
    return &list;
}

void CraftingView::Setup(const ItemsDrops& itemsDrops) {
    createdNfts.clear();
    const FirebaseHandler* documents = FirebaseHandler::Instance();
    for (const auto& [chest, records] : itemsDrops) {
        engine::Object* place = DropList(chest);
        for (const ItemDB& record : records) {
            engine::Object* tile = nullptr;
            // An item listed by two chests gets one tile: the second chest finds it here and
            // merely rewrites its picture and texts, leaving it under the first chest.
            if (const auto made = createdNfts.find(record.itemID); made != createdNfts.end())
                tile = made->second.Get();
            if (!tile) {
                if (!place) {
                    engine::Log::Error("The shard chest \"{}\" has no place for its drops", chest);
                    // Leaves this chest's records but goes on with the next chest. Items that
                    // already have a tile never reach this point, so they are still refreshed
                    // without a place.
                    break;
                }
                tile = engine::Engine::Current().resources().Instantiate(dropTemplate, place);
                if (!tile)
                    continue;
                tile->SetName(record.itemID);
                if (engine::Object* select = tile->Find("Select"))
                    if (auto* button = select->GetComponent<engine::Button>())
                        button->onClick.AddListener([record] {
                            if (RewardUIEffectManager* rewards = RewardUIEffectManager::Instance())
                                rewards->ShowItemDescription(std::optional<ItemDB>(record));
                        });
                createdNfts[record.itemID] = tile;
            }
            if (engine::Object* picture = tile->Find("Picture"))
                if (auto* image = picture->GetComponent<engine::Image>())
                    image->sprite = GameSprite(record.itemSprite);
            if (engine::Text* name = TileText(*tile, "Select/Text"))
                name->text = record.weaponName;
            const auto document = documents ? documents->GetDropItemData(record.itemID) : std::nullopt;
            const auto remain = document ? document->GetInt("remainItems") : std::nullopt;
            const auto total = document ? document->GetInt("totalItems") : std::nullopt;
            const auto halving = document ? document->GetInt("currentHalving") : std::nullopt;
            // An item without a complete stock document is not limited: it shows no stock.
            const bool limited = remain && total && halving;
            // With 40 remaining of 100 and a halving of 2 the tile reads "40/100" and "Halving:
            // 2". If one of the three numbers is missing, both texts are blanked.
            if (engine::Text* stock = TileText(*tile, "Stock"))
                stock->text = limited ? fmt::format("{}/{}", *remain, *total) : "";
            if (engine::Text* text = TileText(*tile, "Halving"))
                text->text = limited ? fmt::format("Halving: {}", *halving) : "";
        }
    }
}

void CraftingView::UpdateShardNumbers(const std::map<std::string, std::int32_t>& shardValues) {
    for (const ShardView& view : shardViews) {
        const auto balance = shardValues.find(view.shardKey);
        // A currency missing from the map is shown as 0, so its text never keeps an old balance.
        engine::Write(view.shardText, std::to_string(balance == shardValues.end() ? 0 : balance->second));
    }
}

void CraftingView::ChangeCurrentChest(std::int32_t shardnumber, std::uint32_t requiredShards,
                                      const std::string& name, const std::string& shardSprite,
                                      const std::string& chestSprite, std::function<void()> onClick) {
    engine::Picture(chestImage, chestSprite);
    engine::Picture(shardImage, shardSprite);
    engine::Write(shardNumber, fmt::format("{}/{}", shardnumber, requiredShards));
    engine::Write(chestName, name);
    engine::Show(shardPanel, true);
    // The sign is tested before the cast, since a balance of -1 would turn into 4294967295 and
    // pass as enough. With 30 shards for a price of 50 the text is "30/50", the colour is entry 1
    // and the button is off.
    const bool enough = shardnumber >= 0 && static_cast<std::uint32_t>(shardnumber) >= requiredShards;
    if (engine::Text* count = shardNumber.Get())
        count->color = color[enough ? 0 : 1];
    if (engine::Button* button = openButton.Get()) {
        // The button is shared by all chests, so the previous chest's handler has to go first;
        // otherwise one press would run both.
        button->onClick.RemoveAllListeners();
        if (onClick)
            button->onClick.AddListener(std::move(onClick));
        button->interactable = enough;
    }
}

// Also drops the click handler, so the last chest shown can't be opened from an empty tab.
void CraftingView::ShowNoChest() {
    engine::Picture(chestImage, "");
    engine::Write(chestName, "");
    engine::Show(shardPanel, false);
    if (engine::Button* button = openButton.Get()) {
        button->onClick.RemoveAllListeners();
        button->interactable = false;
    }
}

void CraftingView::UpdateItemView(const std::string& itemSprite, const std::string& name) {
    engine::Picture(itemImage, GameSprite(itemSprite));
    engine::Write(itemName, name);
}

void CraftingView::OpenChest(const std::string& chestTrigger) {
    // The animator sits on this panel, which Build leaves hidden, so the panel is shown before the
    // trigger is set.
    engine::Show(animationPanel, true);
    if (engine::Animator* animator = chestAnimator.Get())
        animator->SetTrigger(chestTrigger);
}

// Returns the view by value with handles to widgets owned by the scene under root. The price panel
// and the animation panel start hidden and the open button starts off, until ChangeCurrentChest
// and OpenChest turn them on.
CraftingView CraftingView::Build(engine::Object& root, const std::vector<std::string>& shardKeys) {
    CraftingView view;
    engine::Object& shards = root.AddChild("Shards");
    for (const std::string& key : shardKeys)
        view.shardViews.push_back({key, &engine::MakeText(shards, key + "Shards", "0")});
    engine::Object& chest = root.AddChild("Chest");
    view.chestImage = &engine::MakeImage(chest, "ChestImage", "");
    view.chestName = &engine::MakeText(chest, "ChestName", "");
    engine::Object& price = chest.AddChild("ShardPanel");
    view.shardPanel = &price;
    view.shardImage = &engine::MakeImage(price, "ShardImage", "");
    view.shardNumber = &engine::MakeText(price, "ShardNumber", "");
    price.SetActive(false);
    engine::Button& open = engine::MakeButton(chest, "OpenButton", "Open");
    open.interactable = false;
    view.openButton = &open;
    engine::Object& animation = root.AddChild("AnimationPanel");
    view.animationPanel = &animation;
    view.chestAnimator = &animation.AddComponent<engine::Animator>();
    view.itemImage = &engine::MakeImage(animation, "ItemImage", "");
    view.itemName = &engine::MakeText(animation, "ItemName", "");
    animation.SetActive(false);
    // The parent under which DropList creates lists on demand; none are made here.
    view.dropsRoot = &root.AddChild("Drops");
    return view;
}

// Setup finds these children by name and skips one it can't find, so a name changed here has to
// change there too.
void CraftingView::BuildDropTile(engine::Object& root) {
    engine::MakeImage(root, "Picture", "");
    engine::MakeButton(root, "Select", "");
    engine::MakeText(root, "Stock", "");
    engine::MakeText(root, "Halving", "");
}

} // namespace game
