#pragma once

#include "engine/Handle.h"
#include "engine/Vector.h"
#include "protocol/InventoryItem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class InputField;
class Object;
class Text;
} // namespace engine

namespace game {

// The forge's widgets and how they are drawn: the candidate tiles, the four slots, the merge button, the
// preview of cost and statistics, the copy-count field with its limits, and the result panel. Plain
// class; the scene builder sets its references, MergeController decides what it shows.
class MergeView {
public:
    static constexpr const char* kTileTemplate = "UI/MergeItem";
    static constexpr engine::Color kPickedTint{0, 1, 0, 1};
    static constexpr engine::Color kDisabledTint{1, 0, 0, 1};

    // One candidate tile's parts (the tile template's children).
    struct Tile {
        engine::Handle<engine::Object> root;
        engine::Handle<engine::Button> button;
        engine::Handle<engine::Image> icon;
        engine::Handle<engine::Text> count;
        engine::Handle<engine::Object> prestige;
        engine::Handle<engine::Text> prestigeText;
        engine::Handle<engine::Image> overlay;
    };

    std::string tileTemplate = kTileTemplate;
    engine::Handle<engine::Object> tilesParent;
    engine::Handle<engine::Object> forgePanel;
    engine::Handle<engine::Button> mergeButton;
    engine::Handle<engine::Object> preview;
    engine::Handle<engine::Text> goldText, attackText, defenseText, healthText;
    std::array<engine::Handle<engine::Button>, 4> slots;
    std::array<engine::Handle<engine::Image>, 4> slotPictures;
    std::string emptySlotSprite = "EmptySlot";
    std::string pickedSprite = "PickedOverlay";
    std::string disabledSprite = "DisabledOverlay";
    engine::Handle<engine::InputField> stackInput;
    engine::Handle<engine::Object> stackPanel;
    engine::Handle<engine::Button> stackConfirm;
    engine::Handle<engine::Object> resultPanel;
    std::vector<engine::Handle<engine::Image>> resultPictures;
    engine::Handle<engine::Text> oldPrestigeText, newPrestigeText, resultAttackText, resultDefenseText,
        resultHealthText;
    std::function<std::int32_t()> getAvailableSlots;
    std::int32_t stacksLimit = 4;
    std::vector<Tile> tiles;

    // Preview hidden with "0" texts, no tiles, every slot empty and off, the merge button off.
    void Reset();
    // A tile per candidate; select(id) runs when tile id is tapped.
    void UpdateItemsView(std::function<void(int id)> select,
                         const std::vector<protocol::InventoryItem>& items,
                         const std::vector<std::int32_t>& stacks,
                         std::function<std::int32_t()> availableSlots);
    // The tile's count, and whether it can be tapped (a tile that cannot shows the disabled overlay).
    void UpdateItem(int id, std::int32_t stacks, bool interactable);
    void ShowPicked(int id);
    // The slot shows sprite and can be tapped; an empty sprite frees it (empty picture, off).
    void UpdateItemMergeSlot(int id, const std::string& sprite, const protocol::InventoryItem* item);
    // The merge button; on, it also turns every tile off.
    void MergeButtonActivation(bool interactable);
    void DisplayResults(bool active, const std::string& gold, const std::string& attack,
                        const std::string& defense, const std::string& hp);
    void ShowResultsPanel(const std::string& sprite, std::int32_t prestiage, std::int32_t newPrestiage,
                          std::int32_t attack, std::int32_t defense, std::int32_t hp,
                          const protocol::InventoryItem* inventoryItem);
    // Holds the copy count between 1 and the smaller of the free slots and stacksLimit; text that is not
    // a number counts as 0 and becomes 1.
    void OnStackValueChanged(const std::string& text);
    void ChangeStack(bool add);
    // Opens the copy-count panel at "1"; confirm gets the count when its button is tapped.
    void OpenStackPanel(std::function<void(std::int32_t count)> confirm);
    // The copy-count panel's confirm button: closes the panel and hands over the count.
    void ConfirmStack();
    std::int32_t StackValue() const;
    void OpenPanel(bool active);

    // The candidate tile: a button with the icon, the count, the prestige badge and the overlay.
    static void BuildTile(engine::Object& root);

private:
    Tile* TileAt(int id);
    std::function<void(std::int32_t)> onStackConfirm;
};

} // namespace game
