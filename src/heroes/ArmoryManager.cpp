/*
 * Runs the armory screen: three tabs of item tiles, a details view for the chosen item, and the
 * smelting of spare copies. Choosing a tab destroys the old tiles, runs that tab's setup from
 * onTabActive and then fires the first tile's toggle, so the details follow the list. A tile's
 * click fills the details and decides whether smelting is offered; the popup then works on its own
 * copy of the item. Smelting runs on the backend, and its reply leads to an inventory refresh and
 * a full rebuild of the screen. Callbacks that may outlive the screen hold a handle to it and
 * check it first.
 */
#include "heroes/ArmoryManager.h"

#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersInventory.h"
#include "heroes/HeroItemHandler.h"
#include "heroes/ItemDB.h"
#include "heroes/ItemDropMaster.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"
#include "heroes/SkinsManager.h"
#include "platform/backend/BackendClient.h"
#include "protocol/SmeltRequest.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

using protocol::InventoryItem;
using protocol::InventoryItemCategory;

bool IsGear(const InventoryItem& item) {
    return item.itemCategory == InventoryItemCategory::Weapons ||
           item.itemCategory == InventoryItemCategory::Rings ||
           item.itemCategory == InventoryItemCategory::Necklaces;
}

// A missing effect and an effect without a name both give an empty string, so such items compare
// equal on this part when tiles are matched.
std::string EffectName(const InventoryItem& item) {
    return item.passiveEffect && item.passiveEffect->name ? *item.passiveEffect->name : std::string();
}

std::int32_t EffectPower(const InventoryItem& item) {
    return item.passiveEffect ? item.passiveEffect->power : 0;
}

// Falls back to the name itself when there is no game manager or it knows no such sprite.
std::string SpriteName(const std::string& name) {
    const GameManager* game = GameManager::Instance();
    const auto sprite = game ? game->GetSprite(name) : std::nullopt;
    return sprite ? *sprite : name;
}

} // namespace

void ArmoryManager::Start() {
    // These callbacks may capture this directly because they are stored in the object itself. Each
    // one sets up the tiles first and then settles which shared widgets show; OnTabClicked selects
    // the first tile only afterwards, so that tile can bring the smelt button back.
    onTabActive = {{kStorageTab,
                    [this] {
                        SetupStorageTab();
                        engine::Show(equippedHeroesPanel, false);
                        // Shown by the chosen tile when it may be smelted: with no tile it has no item.
                        engine::Show(smeltButton, false);
                        ShowItemImage(true);
                    }},
                   {kEquippedTab,
                    [this] {
                        SetupEquippedTab();
                        engine::Show(equippedHeroesPanel, true);
                        engine::Show(smeltButton, false);
                        ShowItemImage(false);
                    }},
                   {kShowRoomTab, [this] {
                        SetupShowRoomTab();
                        engine::Show(equippedHeroesPanel, false);
                        engine::Show(smeltButton, false);
                        ShowItemImage(true);
                    }}};
    itemsHistory.clear();
    equippedHistory.clear();
    LoadDropRates();
    // Opened from the town as its own scene: the panel shows at once.
    OpenArmory();
}

void ArmoryManager::ShowItemImage(bool shown) {
    if (engine::Image* image = itemImage.Get())
        image->gameObject().SetActive(shown);
}

// The reply only stores the rates and redraws nothing: the showroom reads them when its tab is
// chosen. A missing or malformed value leaves dropRates as it was.
void ArmoryManager::LoadDropRates() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // The reply can come after the screen has closed, so the callback holds a handle and not this.
    engine::Handle<ArmoryManager> self(this);
    backend->GetTitleData(
        {ItemDropMaster::kItemsDropRateKey},
        [self](const platform::backend::TitleData& data) {
            ArmoryManager* armory = self.Get();
            const std::string* text = platform::backend::FindValue(data, ItemDropMaster::kItemsDropRateKey);
            if (!armory || !text)
                return;
            auto entries = engine::JsonHelper::FromJson<DropRate>(*text);
            if (!entries.ok()) {
                engine::Log::Error("Title data {} is malformed: {}", ItemDropMaster::kItemsDropRateKey,
                                   entries.error());
                return;
            }
            armory->dropRates = std::move(entries.value());
        },
        [](const platform::backend::BackendError& error) {
            engine::Log::Error("The armory's showroom could not be read: {}", error.message);
        });
}

void ArmoryManager::OpenArmory() {
    SoundManager::PlayEffect("Popup");
    engine::Show(panel, true);
    OnTabClicked(kStorageTab);
}

void ArmoryManager::CloseArmory() {
    engine::Show(panel, false);
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

// The order matters: the old tiles go and the history is emptied before the tab's setup runs,
// because AddInventoryItem searches that history and would otherwise merge new items into tiles
// about to vanish.
void ArmoryManager::OnTabClicked(int tabIndex) {
    SoundManager::PlayEffect("Click");
    for (const auto& [key, tile] : itemsHistory)
        if (InventoryItemHandler* handler = tile.Get())
            engine::Destroy(handler->gameObject());
    itemsHistory.clear();
    // A tab's key is also its index in tabButtons. The chosen tab's button is switched off, so it
    // cannot be pressed again while its tab is open.
    for (std::size_t i = 0; i < tabButtons.size(); ++i)
        if (engine::Button* button = tabButtons[i].Get())
            button->interactable = static_cast<int>(i) != tabIndex;
    if (const auto tab = onTabActive.find(tabIndex); tab != onTabActive.end() && tab->second)
        tab->second();
    if (itemsHistory.empty())
        return;
    // Raises the toggle's event by hand, so the first tile's details appear as if the player had
    // chosen it. An empty tab has returned above and leaves the details as they were.
    if (InventoryItemHandler* first = itemsHistory.front().second.Get())
        if (engine::Toggle* toggle = first->ItemButton())
            toggle->onValueChanged.Invoke(true);
}

// An item gets a tile only while a copy is free: with a count of 3 and two heroes wearing it there
// is one, with a count of 2 there is none.
void ArmoryManager::SetupStorageTab() {
    const auto items = PlayerInventory::GetOwnedItems();
    if (!items)
        return;
    for (const InventoryItem& item : *items) {
        if (!IsGear(item))
            continue;
        std::vector<std::string> heroNames;
        IsItemEquipped(item, heroNames);
        // heroNames holds one entry for each hero that wears the item, so its size is the number
        // of worn copies.
        const auto worn = static_cast<std::int32_t>(heroNames.size());
        if (worn < item.count)
            AddInventoryItem(item, true, true, worn);
    }
}

void ArmoryManager::SetupEquippedTab() {
    const auto items = PlayerInventory::GetOwnedItems();
    if (!items)
        return;
    for (const InventoryItem& item : *items) {
        std::vector<std::string> heroNames;
        if (IsGear(item) && IsItemEquipped(item, heroNames))
            AddEquippedInventoryItem(item);
    }
}

void ArmoryManager::SetupShowRoomTab() {
    for (const DropRate& rate : dropRates) {
        const auto record = PlayerInventory::GetItemDataBase(rate.itemID);
        // A rate can name an item the catalogue does not hold; it is skipped and the other items
        // still show.
        if (!record) {
            engine::Log::Warning("The showroom's item {} is not in the catalogue", rate.itemID);
            continue;
        }
        InventoryItem item = SkinsManager::ShowroomItem(*record);
        item.itemId = rate.itemID;
        // A rarity that is absent from the mapping gives 0; the contains test keeps at from
        // throwing.
        item.skillPower = PlayerInventory::RarityMapping().contains(record->Rarity)
                              ? PlayerInventory::RarityMapping().at(record->Rarity)
                              : 0;
        item.prestige = 0;
        // A showroom tile stands for no owned copy, so its count is 0 and it is added without a
        // count or a smelt button.
        item.count = 0;
        AddInventoryItem(item, false, false, 0);
    }
}

// Returns null when the tile's parent has gone or the template carries no InventoryItemHandler.
// Callers must test for that before they record the tile in itemsHistory.
InventoryItemHandler* ArmoryManager::CreateTile(const InventoryItem& item,
                                                std::function<void(const InventoryItem&)> onClicked,
                                                bool showCount, std::int32_t equippedHeros) {
    engine::Object* parent = itemsParent.Get();
    if (!parent)
        return nullptr;
    engine::Object* tile = engine::Engine::Current().resources().Instantiate(itemTemplate, parent);
    auto* handler = tile ? tile->GetComponent<InventoryItemHandler>() : nullptr;
    if (!handler) {
        engine::Log::Error("The armory's tile \"{}\" has no item tile", itemTemplate);
        // The instance already hangs under the parent, so it has to be destroyed or it would stay
        // on screen as a dead tile.
        if (tile)
            engine::Destroy(*tile);
        return nullptr;
    }
    handler->Setup(item, std::move(onClicked), toggleGroup.Get(), showCount, equippedHeros);
    return handler;
}

// Items share a tile when id, prestige, effect name and effect power all match. The count in the
// key is not compared, and it is not updated by a merge. For example, an instance of 3 copies with
// 1 worn makes the tile, and a matching one of 4 with none worn then passes 4 to UpdateView. The
// result is the new tile, the shared one, or null if none could be made.
InventoryItemHandler* ArmoryManager::AddInventoryItem(const InventoryItem& item, bool showCount,
                                                      bool showSmeltButton, std::int32_t equippedHeros) {
    const std::string itemId = item.itemId.value_or("");
    const std::int32_t freeCopies = item.count - equippedHeros;
    for (auto& [key, tile] : itemsHistory) {
        InventoryItemHandler* handler = tile.Get();
        if (!handler || !key || key->itemId != itemId || key->prestige != item.prestige ||
            key->skillName != EffectName(item) || key->power != EffectPower(item))
            continue;
        // Another instance of the same kind: its copies no hero wears join the tile.
        handler->UpdateView(freeCopies);
        return handler;
    }
    engine::Handle<ArmoryManager> self(this);
    InventoryItemHandler* handler = CreateTile(
        item,
        [self, showSmeltButton](const InventoryItem& clicked) {
            if (ArmoryManager* armory = self.Get()) {
                armory->SetupDetailsScreen(clicked);
                armory->ShowSmeltButton(clicked, showSmeltButton);
            }
        },
        showCount, equippedHeros);
    if (handler)
        itemsHistory.emplace_back(
            InventoryItemKey{itemId, freeCopies, item.prestige, EffectName(item), EffectPower(item)},
            engine::Handle<InventoryItemHandler>(handler));
    return handler;
}

// Unlike AddInventoryItem this never looks for a tile to share. Its click also lists the heroes
// that wear the item, and it looks them up at that moment, so the list reflects the equipment as
// it is then.
InventoryItemHandler* ArmoryManager::AddEquippedInventoryItem(const InventoryItem& item) {
    engine::Handle<ArmoryManager> self(this);
    InventoryItemHandler* handler = CreateTile(
        item,
        [self](const InventoryItem& clicked) {
            ArmoryManager* armory = self.Get();
            if (!armory)
                return;
            armory->SetupDetailsScreen(clicked);
            engine::Show(armory->smeltButton, false);
            std::vector<std::string> heroNames;
            IsItemEquipped(clicked, heroNames);
            armory->SetupEquippedHero(heroNames);
        },
        false, 0);
    // Two worn items may share a key (same kind at prestige 0): each keeps its own tile.
    if (handler)
        itemsHistory.emplace_back(
            InventoryItemKey{item.prestige <= 0 ? item.itemId.value_or("") : item.uniqueId.value_or(""),
                             item.count, item.prestige, EffectName(item), 0},
            engine::Handle<InventoryItemHandler>(handler));
    return handler;
}

// Clears heroNames first, so a caller may reuse one vector. A hero is listed once, in the order
// CharactersEquipments gives them, and the result is true when at least one was found.
bool ArmoryManager::IsItemEquipped(const InventoryItem& item, std::vector<std::string>& heroNames) {
    heroNames.clear();
    for (const auto& [heroName, equipments] : CharactersInventory::CharactersEquipments())
        if (CharactersInventory::IsItemEquipped(item, equipments))
            heroNames.push_back(heroName);
    return !heroNames.empty();
}

// Keeps the item in selectedItem and writes its fields to the widgets. Optional texts that are
// absent are written as empty, so nothing of the item shown before remains.
void ArmoryManager::SetupDetailsScreen(const InventoryItem& item) {
    selectedItem = item;
    engine::Write(nameText, item.itemName.value_or(""));
    engine::Write(typeText, std::string(ItemEnumNames::Name(item.itemCategory)));
    engine::Write(rarityText, std::string(ItemEnumNames::Name(item.itemRarity)));
    engine::Write(attackText, std::to_string(item.attack));
    engine::Write(healthText, std::to_string(item.health));
    engine::Write(defenseText, std::to_string(item.defence));
    engine::Write(starText, std::to_string(item.skillPower));
    engine::Picture(skillIcon, SpriteName(item.skillIcon.value_or("")));
    engine::Picture(itemImage, SpriteName(item.iconName.value_or("")));
    engine::Write(prestigeText, std::to_string(item.prestige));
    engine::Show(prestigeBadge, item.prestige > 0);

    const std::string term = item.desc.value_or("");
    std::string text =
        term.empty() ? std::string() : engine::Engine::Current().localization().Translate(term);
    const auto& effect = item.passiveEffect;
    // Power wins over percentage when both are set, and a zero is left out. A text "Burns foes"
    // with power 5 becomes "Burns foes 5"; with power 0 and percentage 12 it becomes "Burns foes
    // 12%".
    if (effect && effect->power != 0)
        text = fmt::format("{} {}", text, effect->power);
    else if (effect && effect->percentage != 0)
        text = fmt::format("{} {}%", text, effect->percentage);
    engine::Write(descriptionText, text);
}

// Replaces the rows of the previous item. A hero whose row cannot be made is logged and skipped,
// and the rest still get theirs.
void ArmoryManager::SetupEquippedHero(const std::vector<std::string>& heroes) {
    for (const engine::Handle<HeroItemHandler>& row : equippedHistory)
        if (HeroItemHandler* handler = row.Get())
            engine::Destroy(handler->gameObject());
    equippedHistory.clear();
    engine::Object* parent = heroesParent.Get();
    if (!parent)
        return;
    for (const std::string& hero : heroes) {
        engine::Object* row = engine::Engine::Current().resources().Instantiate(heroTemplate, parent);
        auto* handler = row ? row->GetComponent<HeroItemHandler>() : nullptr;
        if (!handler) {
            engine::Log::Error("The armory's hero row \"{}\" has no hero row", heroTemplate);
            if (row)
                engine::Destroy(*row);
            continue;
        }
        handler->Setup(hero);
        equippedHistory.emplace_back(handler);
    }
}

void ArmoryManager::ShowSmeltButton(const InventoryItem& item, bool showSmeltButton) {
    const bool offered = showSmeltButton && CanSmelt(item) && SmeltLimit(item) > 0;
    engine::Show(smeltButton, offered);
    if (!offered)
        return;
    // The dereference relies on offered: CanSmelt returns false when the prestige has no rune
    // value, so here there is one.
    engine::Write(smeltButtonText, fmt::format("+{}", *protocol::SmeltRunesPerCopy(item.prestige)));
    if (engine::Button* button = smeltButton.Get()) {
        // The button is shared by all tiles. Without this, each tile chosen earlier would leave
        // its listener behind, and one press would open the popup for every one of them.
        button->onClick.RemoveAllListeners();
        // The item is captured by value, because the reference passed in need not last until the
        // button is pressed.
        button->onClick.AddListener([self = engine::Handle<ArmoryManager>(this), item] {
            if (ArmoryManager* armory = self.Get())
                armory->OpenSmeltPopup(item);
        });
    }
}

// Rules on the kind of item only; whether a copy is free is SmeltLimit's part, so callers check
// both. The listed categories are refused, as are crypto items, those of type "NFT" and ids with
// "000" anywhere in them. Any category not listed goes on to the later tests.
bool ArmoryManager::CanSmelt(const InventoryItem& item) {
    switch (item.itemCategory) {
    case InventoryItemCategory::None:
    case InventoryItemCategory::Consumable:
    case InventoryItemCategory::Skin:
    case InventoryItemCategory::Special:
    case InventoryItemCategory::HeroTalent:
        return false;
    default:
        break;
    }
    if (item.isCrypto || item.type.value_or("") == "NFT" ||
        item.itemId.value_or("").find("000") != std::string::npos)
        return false;
    if (!protocol::SmeltRunesPerCopy(item.prestige)) {
        engine::Log::Error("No rune value for an item of prestige {}: {} cannot be smelted", item.prestige,
                           item.itemId.value_or(""));
        return false;
    }
    return true;
}

bool ArmoryManager::FilterItem(const InventoryItem& item) {
    return IsGear(item);
}

// With a count of 5 and 2 uses the limit is 3, or kMaxSmeltAmount if that is lower. More uses than
// copies would give a negative number, which is raised to 0.
std::int32_t ArmoryManager::SmeltLimit(const InventoryItem& item) {
    // Copies of this instance that no hero wears: smelting a worn copy would strip it off a hero.
    const std::int32_t free = item.count - CharactersInventory::GetEquipmentUses(item);
    return std::clamp(free, 0, kMaxSmeltAmount);
}

void ArmoryManager::OpenSmeltPopup(const InventoryItem& item) {
    // Checked again here because the equipment may have changed since the button was shown.
    if (!CanSmelt(item) || SmeltLimit(item) < 1) {
        engine::Log::Error("The armory cannot smelt {}", item.itemId.value_or(""));
        return;
    }
    smeltAmount = 1;
    SoundManager::PlayEffect("Popup");
    engine::Show(smeltPopup, true);
    // A separate copy from selectedItem, so choosing another tile does not change what the popup
    // smelts. It must be set before UpdateSmeltTexts, which reads it.
    selectedItemForSmelt = item;
    UpdateSmeltTexts();
}

void ArmoryManager::AddSmeltAmount() {
    if (!selectedItemForSmelt)
        return;
    // Stops at the limit and never drops below 1: at 3 with a limit of 3 it stays 3, and with a
    // limit of 0 it is 1. SmeltItem refuses that last case.
    smeltAmount = std::max(1, std::min(smeltAmount + 1, SmeltLimit(*selectedItemForSmelt)));
    UpdateSmeltTexts();
}

void ArmoryManager::MinusSmeltAmount() {
    smeltAmount = std::max(1, smeltAmount - 1);
    UpdateSmeltTexts();
}

void ArmoryManager::UpdateSmeltTexts() {
    engine::Write(smeltAmountText, std::to_string(smeltAmount));
    if (!selectedItemForSmelt)
        return;
    // One factor is widened before the multiplication, so a large product is not cut to 32 bits.
    const std::int64_t runes =
        std::int64_t(smeltAmount) * protocol::SmeltRunesPerCopy(selectedItemForSmelt->prestige).value_or(0);
    engine::Write(smeltQuestionText,
                  fmt::format(kSmeltQuestion, selectedItemForSmelt->itemName.value_or(""), runes));
}

// Checks everything afresh before sending, since copies may have been put on a hero while the
// popup was open. The request goes out only after IsValidAccess calls back.
void ArmoryManager::SmeltItem() {
    SoundManager::PlayEffect("Click");
    if (!selectedItemForSmelt || !CanSmelt(*selectedItemForSmelt)) {
        engine::Log::Error("The armory has no item it may smelt");
        return;
    }
    const std::int32_t limit = SmeltLimit(*selectedItemForSmelt);
    if (limit < 1) {
        engine::Log::Error("Every copy of {} is worn: nothing to smelt",
                           selectedItemForSmelt->itemId.value_or(""));
        return;
    }
    // The early return above guarantees a limit of at least 1, which clamp needs for its range to
    // be valid. If 5 were chosen and only 2 are free now, 2 are sent.
    smeltAmount = std::clamp(smeltAmount, 1, limit);
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager) {
        engine::Log::Error("No backend service to smelt with");
        return;
    }
    const protocol::SmeltRequest request{selectedItemForSmelt->uniqueId.value_or(""),
                                         std::string(ItemEnumNames::Name(selectedItemForSmelt->itemCategory)),
                                         smeltAmount};
    engine::Handle<ArmoryManager> self(this);
    // The request is copied into the callback, so a later press of plus or minus cannot alter the
    // amount being sent. The backend is fetched inside, at the time it is used.
    manager->IsValidAccess([self, request] {
        auto* backend = PlayfabManager::Backend();
        if (!backend)
            return;
        platform::backend::ExecuteCloudScriptRequest call;
        call.FunctionName = kSmeltScript;
        call.FunctionParameter = PlayfabManager::Argument(request);
        call.Revision = platform::backend::RevisionSelection::Live;
        call.GeneratePlayStreamEvent = true;
        backend->ExecuteCloudScript(
            call,
            [self](const platform::backend::ExecuteCloudScriptResult& reply) {
                // A script error arrives in a successful reply, so it is handled here and not in
                // the failure callback below. Its popup shows even if the armory has closed; an
                // open armory gets an empty result and still refreshes.
                if (reply.Error) {
                    engine::Log::Error("{} failed: {}", kSmeltScript, reply.Error->Message);
                    PlayfabManager::ShowPopup(PlayfabManager::kErrorHappened);
                }
                if (ArmoryManager* armory = self.Get())
                    armory->OnSmeltReply(reply.Error ? std::nullopt : reply.FunctionResult);
            },
            [](const platform::backend::BackendError& error) {
                // Here the call itself failed and there is no reply to read, so the player gets
                // the message and the armory is not rebuilt.
                engine::Log::Error("{} failed: {}", kSmeltScript, error.message);
                PlayfabManager::ShowPopup(PlayfabManager::kConnectionTimeOut);
            });
    });
}

// Whatever the script answered, the armory is rebuilt from a fresh inventory: what the backend did (or
// did not do) is what the player then sees. A refusal also shows its message.
void ArmoryManager::OnSmeltReply(const std::optional<engine::Json>& result) {
    if (!result)
        PlayfabManager::LogNoResult(kSmeltScript, std::nullopt);
    else
        PlayfabManager::ReadResponse(*result);
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    // The armory reopens from the callback, once the new inventory has arrived; doing so right
    // after this call could draw the tiles from the old counts. OpenArmory goes back to the
    // storage tab.
    manager->UpdatePlayerInventory(
        [self = engine::Handle<ArmoryManager>(this)](const platform::backend::GetUserInventoryResult&) {
            if (ArmoryManager* armory = self.Get())
                armory->OpenArmory();
        },
        {}, true);
}

} // namespace game
