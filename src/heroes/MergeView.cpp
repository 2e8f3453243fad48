/*
 * Draws the forge from values handed in by its caller and reports input back through callbacks,
 * without deciding what may be merged. A tile's position in the tile list is the candidate index
 * its click reports, so tiles and candidates have to be rebuilt together: Reset first, then
 * UpdateItemsView, which only appends. After that, single tiles and slots are repainted by index.
 * Widgets are reached through handles that are checked before use, so a missing widget is skipped
 * while the rest is still drawn.
 */
#include "heroes/MergeView.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/UiBuild.h"

#include <algorithm>
#include <utility>

namespace game {

namespace {

// The game sprite of a name, else the name itself (so a missing sprite still reads on the screen).
std::string GameSprite(const std::string& name) {
    const GameManager* game = GameManager::Instance();
    const auto sprite = game ? game->GetSprite(name) : std::nullopt;
    return sprite ? std::string(*sprite) : name;
}

void Interactable(const engine::Handle<engine::Button>& button, bool interactable) {
    if (engine::Button* widget = button.Get())
        widget->interactable = interactable;
}

// One image serves both the picked and the disabled mark, so the latest call decides which is
// seen. It is activated here because a tile starts with its overlay hidden.
void Overlay(const engine::Handle<engine::Image>& overlay, const std::string& sprite, engine::Color tint) {
    engine::Image* image = overlay.Get();
    if (!image)
        return;
    image->gameObject().SetActive(true);
    image->sprite = sprite;
    image->color = tint;
}

} // namespace

// The pointer leads into the tile vector, so use it at once and do not keep it across Reset or
// UpdateItemsView.
MergeView::Tile* MergeView::TileAt(int id) {
    if (id < 0 || id >= static_cast<int>(tiles.size())) {
        engine::Log::Failure("The forge has no tile {}", id);
        return nullptr;
    }
    return &tiles[static_cast<std::size_t>(id)];
}

// Brings the forge back to its empty look. The result panel is left alone, so a merge result can
// stay open while the forge behind it is rebuilt.
void MergeView::Reset() {
    DisplayResults(false, "0", "0", "0", "0");
    // The objects must be destroyed before the list is cleared, since the handles in it are what
    // leads to them.
    for (const Tile& tile : tiles)
        if (engine::Object* object = tile.root.Get())
            engine::Destroy(*object);
    tiles.clear();
    for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot)
        UpdateItemMergeSlot(slot, "", nullptr);
    MergeButtonActivation(false);
    engine::Show(stackPanel, false);
}

void MergeView::UpdateItemsView(std::function<void(int id)> select,
                                const std::vector<protocol::InventoryItem>& items,
                                const std::vector<std::int32_t>& stacks,
                                std::function<std::int32_t()> availableSlots) {
    // Kept as a function, not a number: the free slots change while the player picks, and
    // OnStackValueChanged needs the count of that moment.
    getAvailableSlots = std::move(availableSlots);
    engine::Resources& resources = engine::Engine::Current().resources();
    for (std::size_t id = 0; id < items.size(); ++id) {
        engine::Object* object = resources.Instantiate(tileTemplate, tilesParent.Get());
        if (!object) {
            engine::Log::Failure("The forge's tile template \"{}\" is missing", tileTemplate);
            // All tiles come from the same template, so the loop ends here instead of logging the
            // same failure for each remaining item.
            return;
        }
        const protocol::InventoryItem& item = items[id];
        // Named after its item, so the front end can tap it by name.
        object->SetName(item.itemName.value_or(item.itemId.value_or("Item")));
        Tile tile;
        tile.root = object;
        tile.button = object->GetComponent<engine::Button>();
        // The names looked up below must match those BuildTile gives. A part that is not found
        // leaves its handle unset, and the tile then works without it.
        auto part = [object](const char* name) { return object->Find(name); };
        if (engine::Object* icon = part("Icon"))
            tile.icon = icon->GetComponent<engine::Image>();
        if (engine::Object* count = part("Count"))
            tile.count = count->GetComponent<engine::Text>();
        tile.prestige = part("Prestige");
        if (engine::Object* text = tile.prestige.Get() ? tile.prestige->Find("Text") : nullptr)
            tile.prestigeText = text->GetComponent<engine::Text>();
        if (engine::Object* overlay = part("Overlay"))
            tile.overlay = overlay->GetComponent<engine::Image>();

        engine::Picture(tile.icon, GameSprite(item.iconName.value_or("")));
        // A stack list shorter than the item list shows 0 for the items beyond its end.
        engine::Write(tile.count, std::to_string(id < stacks.size() ? stacks[id] : 0));
        // An item at prestige 0 has no badge at all, rather than a badge reading 0.
        engine::Show(tile.prestige, item.prestige > 0);
        engine::Write(tile.prestigeText, std::to_string(item.prestige));
        if (tile.overlay.Get())
            engine::Show(engine::Handle<engine::Object>(&tile.overlay->gameObject()), false);
        // select is copied into each listener because later tiles need it as well; the index is
        // copied too, so it stays that of this tile.
        if (engine::Button* button = tile.button.Get())
            button->onClick.AddListener([select, id = static_cast<int>(id)] {
                if (select)
                    select(id);
            });
        tiles.push_back(std::move(tile));
    }
}

// Clickable and overlay change together: a clickable tile loses whatever mark it had, the others
// get the disabled one. This also replaces a picked mark, so ShowPicked has to come after this
// call.
void MergeView::UpdateItem(int id, std::int32_t stacks, bool interactable) {
    Tile* tile = TileAt(id);
    if (!tile)
        return;
    engine::Write(tile->count, std::to_string(stacks));
    Interactable(tile->button, interactable);
    if (interactable) {
        if (tile->overlay.Get())
            tile->overlay->gameObject().SetActive(false);
    } else {
        Overlay(tile->overlay, disabledSprite, kDisabledTint);
    }
}

void MergeView::ShowPicked(int id) {
    if (Tile* tile = TileAt(id))
        Overlay(tile->overlay, pickedSprite, kPickedTint);
}

// item only tells filled from empty; the picture comes from sprite. An empty slot also stops being
// clickable.
void MergeView::UpdateItemMergeSlot(int id, const std::string& sprite, const protocol::InventoryItem* item) {
    if (id < 0 || id >= static_cast<int>(slots.size())) {
        engine::Log::Failure("The forge has no slot {}", id);
        return;
    }
    const bool filled = item != nullptr;
    engine::Picture(slotPictures[static_cast<std::size_t>(id)],
                    filled ? GameSprite(sprite) : emptySlotSprite);
    Interactable(slots[static_cast<std::size_t>(id)], filled);
}

// The two directions are not symmetric. Switching on also locks and greys out the whole tile list,
// picked tiles included, since the selection is complete. Switching off changes the button alone,
// so tiles become clickable again through UpdateItem or a rebuild.
void MergeView::MergeButtonActivation(bool interactable) {
    Interactable(mergeButton, interactable);
    if (!interactable)
        return;
    for (int id = 0; id < static_cast<int>(tiles.size()); ++id) {
        Interactable(tiles[static_cast<std::size_t>(id)].button, false);
        Overlay(tiles[static_cast<std::size_t>(id)].overlay, disabledSprite, kDisabledTint);
    }
}

// The texts are written even when the preview is being hidden, which lets Reset clear the old
// numbers with zeros.
void MergeView::DisplayResults(bool active, const std::string& gold, const std::string& attack,
                               const std::string& defense, const std::string& hp) {
    engine::Show(preview, active);
    engine::Write(goldText, gold);
    engine::Write(attackText, attack);
    engine::Write(defenseText, defense);
    engine::Write(healthText, hp);
}

void MergeView::ShowResultsPanel(const std::string& sprite, std::int32_t prestiage, std::int32_t newPrestiage,
                                 std::int32_t attack, std::int32_t defense, std::int32_t hp,
                                 const protocol::InventoryItem* /*inventoryItem*/) {
    engine::Show(resultPanel, true);
    // Both pictures show the same sprite, because a merge keeps the item and raises its prestige;
    // the two prestige texts carry the difference.
    for (const auto& picture : resultPictures)
        engine::Picture(picture, GameSprite(sprite));
    engine::Write(oldPrestigeText, std::to_string(prestiage));
    engine::Write(newPrestigeText, std::to_string(newPrestiage));
    engine::Write(resultAttackText, std::to_string(attack));
    engine::Write(resultDefenseText, std::to_string(defense));
    engine::Write(resultHealthText, std::to_string(hp));
}

// Corrects the field only when its value is out of range. With 3 free slots and a stacksLimit of 2
// the limit is 2: "7" becomes "2", while "0" or text that is not a number becomes "1".
void MergeView::OnStackValueChanged(const std::string& text) {
    engine::InputField* input = stackInput.Get();
    if (!input)
        return;
    // Without a callback no slot counts as free, which leaves 1 as the only accepted value.
    const std::int32_t available = getAvailableSlots ? getAvailableSlots() : 0;
    // Never below 1, so a correction always settles (with no free slot the field would otherwise swing
    // between 0 and 1 for ever).
    const std::int32_t limit = std::max<std::int32_t>(1, std::min(available, stacksLimit));
    const std::int32_t value = engine::ParseInt32(text).value_or(0);
    if (value <= 0)
        input->SetText("1");
    else if (value > limit)
        input->SetText(std::to_string(limit));
}

// Writes the new number without checking it: from 1, minus writes "0". Keeping the range is the
// task of OnStackValueChanged, so this uses SetText and not the variant without notification.
void MergeView::ChangeStack(bool add) {
    if (engine::InputField* input = stackInput.Get())
        input->SetText(std::to_string(StackValue() + (add ? 1 : -1)));
}

// Replaces a callback that was never confirmed, so only the latest opening counts.
void MergeView::OpenStackPanel(std::function<void(std::int32_t count)> confirm) {
    onStackConfirm = std::move(confirm);
    engine::Show(stackPanel, true);
    // 1 is within the limit whatever the number of free slots, so no change notification is needed
    // to check it.
    if (engine::InputField* input = stackInput.Get())
        input->SetTextWithoutNotify("1");
}

void MergeView::ConfirmStack() {
    engine::Show(stackPanel, false);
    // The stored callback is cleared before it runs. A second confirm therefore does nothing, and
    // the callback may itself open the panel again without its new callback being wiped.
    if (auto confirm = std::exchange(onStackConfirm, nullptr))
        confirm(StackValue());
}

// A missing field or unreadable text counts as one copy, whereas OnStackValueChanged reads such
// text as 0 to trigger its correction.
std::int32_t MergeView::StackValue() const {
    const engine::InputField* input = stackInput.Get();
    return input ? engine::ParseInt32(input->text()).value_or(1) : 1;
}

void MergeView::OpenPanel(bool active) {
    engine::Show(forgePanel, active);
}

// Builds the tile that UpdateItemsView takes apart by name, so renaming a child here means
// changing the lookup there. The button sits on the root, where UpdateItemsView expects it.
void MergeView::BuildTile(engine::Object& root) {
    root.AddComponent<engine::Image>();
    root.AddComponent<engine::Button>();
    engine::MakeImage(root, "Icon", "");
    engine::MakeText(root, "Count", "0");
    // The number is a child of the badge, so UpdateItemsView looks for Text inside Prestige and
    // not directly on the tile.
    engine::Object& prestige = engine::MakeImage(root, "Prestige", "PrestigeBadge").gameObject();
    engine::MakeText(prestige, "Text", "0");
    engine::MakeImage(root, "Overlay", "").gameObject().SetActive(false);
}

} // namespace game
