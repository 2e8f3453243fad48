/*
 * Keeps lists of stage, loot, shop and item records in one static store and answers lookups by
 * level from them. The Create functions replace a whole list at a time. The launch call parses the
 * item text, keeps the records and starts a chain of two backend reads, pictures and then frames,
 * whose last answer passes everything to PlayerInventory. That chain ends later than the launch
 * call's own callback may run, so the item model can lag behind the lists held here.
 */
#include "core/InMemoryDataBase.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Statics.h"
#include "heroes/InventoryHUB.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"
#include "platform/backend/BackendClient.h"

#include <memory>

namespace game {

using engine::Json;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::CatalogItem;

namespace {

struct Caches {
    std::vector<LevelDetails> levelDetails;
    std::vector<LevelDetails> underworldLevelDetails;
    std::vector<LevelDetails> eventStages;
    std::vector<UnderworldInformation> underworldInformations;
    std::vector<EventStageDrop> eventStageDrops;
    std::vector<ShopItemData> shopItemDatas;
    // A slot is empty where the source entry could not be read, so check each one before use.
    std::vector<std::optional<ItemDB>> itemsDB;
};

engine::Static<Caches> caches;

// Entry level - 1 of list; none for a level outside 1 to the list's length.
template <class T> std::optional<T> AtLevel(const std::vector<T>& list, std::int32_t level) {
    // The test for levels under 1 comes first, so the cast to an unsigned type never sees a
    // negative number. With three entries, level 3 gives index 2, while levels 0 and 4 give none.
    if (level < 1 || static_cast<std::size_t>(level) > list.size())
        return std::nullopt;
    return list[static_cast<std::size_t>(level) - 1];
}

// A category's value name (case-sensitive) or its decimal number.
std::optional<protocol::InventoryItemCategory> CategoryOf(std::string_view text) {
    if (auto named = ItemEnumNames::ParseCategory(text))
        return named;
    const auto number = engine::ParseInt32(text);
    if (!number)
        return std::nullopt;
    const auto value = static_cast<protocol::InventoryItemCategory>(*number);
    // A number converts to the enum whether or not a value exists for it; having no name is what
    // marks it as unknown.
    if (ItemEnumNames::Name(value).empty())
        return std::nullopt;
    return value;
}

// The records of the item database text, index for index; an element that is not a record is logged and
// kept as an empty slot, so the entries after it keep their places.
std::optional<std::vector<std::optional<ItemDB>>> ReadItemDatabase(const std::string& jsonString) {
    auto parsed = engine::ParseJson(jsonString);
    if (!parsed) {
        Log::Error("The item database is not JSON: {}", parsed.error());
        return std::nullopt;
    }
    const Json& root = parsed.value();
    // find is called on an object root alone; for another kind of root, end() just fills the
    // variable and the check below rejects it before weapons is read.
    const auto weapons = root.is_object() ? root.find("WeaponsData") : root.end();
    if (!root.is_object() || weapons == root.end() || !weapons->is_array()) {
        Log::Error("The item database has no \"WeaponsData\" list");
        return std::nullopt;
    }
    std::vector<std::optional<ItemDB>> items;
    items.reserve(weapons->size());
    for (std::size_t i = 0; i < weapons->size(); ++i) {
        // ReadRecord takes text, so each element is written back to JSON and parsed by itself; one
        // bad element then costs its own slot and not the whole list.
        auto record = engine::ReadRecord<ItemDB>(engine::DumpJson((*weapons)[i]));
        if (record) {
            items.emplace_back(std::move(record).value());
        } else {
            Log::Error("Item database entry {} is not an item record ({}); passed over", i, record.error());
            items.emplace_back(std::nullopt);
        }
    }
    return items;
}

// Both parameters are taken by value: the routine resumes after the caller has returned, and a
// reference to the caller's action would dangle by then.
engine::Routine After(double seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds{seconds};
    action();
}

} // namespace

void InMemoryDataBase::FillItemDictionaryAtLaunch(const std::string& jsonString,
                                                  std::vector<EventStageDrop> eventDrops,
                                                  std::vector<ShopItemData> shopItems,
                                                  std::function<void()> OnDone) {
    // Text that cannot be read leaves the earlier records in place and starts no catalogue read,
    // but the drops and offers below are still stored and OnDone still runs.
    if (auto items = ReadItemDatabase(jsonString)) {
        // The copy comes before the move on the next line, which gives the list itself away.
        caches->itemsDB = *items;
        ReadCatalogues(std::move(*items), 1);
    }
    // Both lists are stored before OnDone runs, so the callback can already look them up.
    caches->eventStageDrops = std::move(eventDrops);
    caches->shopItemDatas = std::move(shopItems);
    if (OnDone)
        OnDone();
}

// Pictures, then frames, then the item model. A failed read is tried again after a pause, from the
// first catalogue, a few times: the run is not left without items because of one lost answer.
void InMemoryDataBase::ReadCatalogues(std::vector<std::optional<ItemDB>> items, int attempt) {
    // With no client the chain stops here; this case does not go through retry.
    auto* backend = platform::backend::CurrentBackend();
    if (!backend) {
        Log::Error("No backend client to read the profile catalogues from");
        return;
    }
    // The answers may come after this function has returned, so the callbacks share ownership of
    // the list instead of referring to the parameter.
    auto shared = std::make_shared<std::vector<std::optional<ItemDB>>>(std::move(items));
    auto retry = [shared, attempt](const BackendError& error) {
        // Attempts count from 1. With a limit of 5, a failure on attempt 4 leads to attempt 5, and
        // a failure there logs the error and ends the chain.
        if (attempt >= kCatalogueAttempts) {
            Log::Error("Could not read the profile catalogues after {} attempts ({}); the run has no item "
                       "catalogue",
                       attempt, error.message);
            return;
        }
        auto* clock = GameManager::Instance();
        Log::Warning("Could not read the profile catalogues ({}); trying again", error.message);
        // The pause needs a behaviour to run its routine. Without a GameManager the next attempt
        // starts at once, and the attempt limit still bounds the recursion.
        if (!clock) {
            ReadCatalogues(*shared, attempt + 1);
            return;
        }
        clock->StartRoutine(
            After(kCatalogueRetrySeconds, [shared, attempt] { ReadCatalogues(*shared, attempt + 1); }));
    };
    backend->GetCatalogItems(
        "ProfilePictures",
        [shared, retry](const std::vector<CatalogItem>& pictures) {
            // The client is looked up again because it may have changed or gone since the first
            // request; if it has gone, the chain ends without a retry.
            auto* backend = platform::backend::CurrentBackend();
            if (!backend)
                return;
            // A failure here uses the same retry, which starts over with the pictures and drops
            // those already read.
            backend->GetCatalogItems(
                "ProfileFrames",
                [shared, pictures](const std::vector<CatalogItem>& frames) {
                    PlayerInventory::UpdateItemsDB(*shared, pictures, frames);
                },
                retry);
        },
        retry);
}

void InMemoryDataBase::CreateWorldMap(std::vector<LevelDetails> levels) {
    caches->levelDetails = std::move(levels);
}

void InMemoryDataBase::CreateUnderworldMap(std::vector<LevelDetails> levels) {
    caches->underworldLevelDetails = std::move(levels);
}

void InMemoryDataBase::CreateEventStages(std::vector<LevelDetails> levels) {
    caches->eventStages = std::move(levels);
}

void InMemoryDataBase::CreateUnderworldInformation(std::vector<UnderworldInformation> informations) {
    caches->underworldInformations = std::move(informations);
}

// The reference points into the store: a later call of the setter below changes what it shows and
// invalidates iterators and references to single offers.
const std::vector<ShopItemData>& InMemoryDataBase::ShopItemDatas() {
    return caches->shopItemDatas;
}

void InMemoryDataBase::ShopItemDatas(std::vector<ShopItemData> items) {
    caches->shopItemDatas = std::move(items);
}

std::optional<LevelDetails> InMemoryDataBase::GetMapLevelInfo(std::int32_t level) {
    return AtLevel(caches->levelDetails, level);
}

std::optional<UnderworldInformation> InMemoryDataBase::GetUnderworldLevelInfo(std::int32_t level) {
    return AtLevel(caches->underworldInformations, level);
}

// Counts the list from CreateUnderworldMap, whereas GetUnderworldLevelInfo reads the one from
// CreateUnderworldInformation, so this size is no bound for that lookup unless both were filled
// alike.
std::int32_t InMemoryDataBase::GetUnderworldLevelSize() {
    return static_cast<std::int32_t>(caches->underworldLevelDetails.size());
}

std::optional<LevelDetails> InMemoryDataBase::GetEventStageInfo(std::int32_t level) {
    return AtLevel(caches->eventStages, level);
}

std::optional<EventStageDrop> InMemoryDataBase::GetEventStageDropInfo(std::int32_t level) {
    return AtLevel(caches->eventStageDrops, level);
}

// Counts the stages, not the drops; GetEventStageDropInfo checks against its own list.
std::int32_t InMemoryDataBase::GetEventLevelSize() {
    return static_cast<std::int32_t>(caches->eventStages.size());
}

const std::vector<std::optional<ItemDB>>& InMemoryDataBase::ItemsDB() {
    return caches->itemsDB;
}

engine::Object* InMemoryDataBase::CreateItemUIObject(const std::optional<ItemDB>& item,
                                                     engine::Object* parent) {
    // The record is checked in full before the hub is asked for, so a record that cannot be shown
    // creates nothing and logs nothing.
    if (!item || item->itemID.empty())
        return nullptr;
    const auto category = CategoryOf(item->category);
    if (!category || *category == protocol::InventoryItemCategory::None)
        return nullptr;
    auto* hub = InventoryHUB::Instance();
    if (!hub) {
        Log::Error("No item hub to take the item slot template from");
        return nullptr;
    }
    engine::Object* slot = engine::Engine::Current().resources().Instantiate(hub->itemSlotTemplate, parent);
    if (!slot)
        return nullptr;
    if (auto* image = slot->GetComponent<engine::Image>()) {
        const auto* game = GameManager::Instance();
        const auto sprite = game ? game->GetSprite(item->itemSprite) : std::nullopt;
        // The sprite is written even when no picture was found, so the copy does not keep showing
        // the one from the template.
        image->sprite = sprite.value_or(std::string());
    }
    return slot;
}

} // namespace game
