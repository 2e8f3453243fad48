/*
 * Reads two lists from title data: the drop of each level, which is kept for the run, and the
 * supply entries, which are fetched anew on each request. GetItemDropInformation has to have been
 * answered before GetLevelDropItem can find anything, since the latter only reads the kept list
 * and never starts a load.
 */
#include "heroes/ItemDropMaster.h"

#include "backend/PlayfabManager.h"
#include "core/AssetsManager.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Statics.h"
#include "platform/backend/BackendClient.h"

#include <algorithm>
#include <optional>

namespace game {

namespace {

engine::Static<std::vector<std::string>> drops;

void LogFailure(const char* key, const platform::backend::BackendError& error) {
    engine::Log::Failure("Title data {}: {}", key, error.message);
}

} // namespace

std::vector<std::string>& ItemDropMaster::mapDropItems() {
    return *drops;
}

void ItemDropMaster::GetItemDropInformation() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    backend->GetTitleData(
        {kMapItemDropKey},
        [](const platform::backend::TitleData& data) {
            const std::string* text = platform::backend::FindValue(data, kMapItemDropKey);
            if (!text)
                return;
            // The text is parsed into a separate result and the kept list is replaced only after
            // that succeeded, so readers never see a half-read list.
            auto items = engine::JsonHelper::FromJson<std::string>(*text);
            if (!items.ok()) {
                engine::Log::Failure("Title data {} is not a list of item ids: {}", kMapItemDropKey,
                                     items.error());
                return;
            }
            *drops = std::move(items.value());
        },
        [](const platform::backend::BackendError& error) { LogFailure(kMapItemDropKey, error); });
}

std::string ItemDropMaster::GetLevelDropItem(std::int32_t levelIndex) {
    const std::vector<std::string>& items = *drops;
    // Entry 0 belongs to no level, so a negative level has no item either.
    const std::int64_t entry = static_cast<std::int64_t>(levelIndex) + 1;
    // With three entries, level 0 gives entry 1, level 1 gives entry 2, and level 2 would need
    // entry 3 and gets "". The sum is made in 64 bits so that the highest level number cannot
    // overflow.
    if (levelIndex < 0 || entry >= static_cast<std::int64_t>(items.size()))
        return {};
    return items[static_cast<std::size_t>(entry)];
}

void ItemDropMaster::GetItemsDropRate(const std::vector<std::string>& itemIds,
                                      std::function<void(const std::vector<DropRate>&)> onResult) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // The ids and the callback are kept inside the reply handler, because the caller's own may be
    // gone when the answer comes.
    backend->GetTitleData(
        {kItemsDropRateKey},
        [itemIds, onResult = std::move(onResult)](const platform::backend::TitleData& data) {
            const std::string* text = platform::backend::FindValue(data, kItemsDropRateKey);
            if (!text)
                return;
            auto entries = engine::JsonHelper::FromJson<DropRate>(*text);
            if (!entries.ok()) {
                engine::Log::Failure("Title data {} is malformed: {}", kItemsDropRateKey, entries.error());
                return;
            }
            std::vector<DropRate> wanted;
            // The loop runs over the supply entries, not over the ids, so an id given twice does
            // not double its entry. Matching entries are moved out of the parsed reply, which is
            // not used afterwards.
            for (DropRate& entry : entries.value())
                if (std::ranges::any_of(itemIds, [&](const std::string& id) {
                        return AssetsManager::SameName(id, entry.itemID);
                    }))
                    wanted.push_back(std::move(entry));
            // When no entry matches, the callback still runs, with an empty list.
            if (onResult)
                onResult(wanted);
        },
        [](const platform::backend::BackendError& error) { LogFailure(kItemsDropRateKey, error); });
}

} // namespace game
