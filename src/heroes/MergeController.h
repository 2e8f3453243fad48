#pragma once

#include "engine/Behaviour.h"
#include "heroes/MergeData.h"
#include "heroes/MergeView.h"
#include "missions/MissionTracker.h"
#include "protocol/InventoryItem.h"
#include "protocol/WireJson.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// The argument of "MergeItem", as JSON in this field order. itemsUsedIds: the fodder slots' instance
// ids in slot order, then the main item's own when it is at prestige 0 (that copy becomes the enhanced
// item); copies of one stacked instance repeat its id.
struct MergeContractPlayfab {
    std::string mainMergeItemID;
    std::string mainItemInstanceID;
    std::vector<std::string> itemsUsedIds;
    std::string mainItemCategory;
};
RECORD_JSON(MergeContractPlayfab, mainMergeItemID, mainItemInstanceID, itemsUsedIds, mainItemCategory)

// The forge, the panel scene "ForgePanel": the player puts a main item and three fodder items of its
// kind into the four slots, sees the cost and the statistics the merge gives, and merges them through
// the legacy script "MergeItem" into the main item one prestige higher. Whatever the answer, the forge
// ends on a fresh inventory and is rebuilt from it, so nothing stays selected. Main thread only.
class MergeController : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "ForgePanel";
    static constexpr const char* kMergeItem = "MergeItem";
    static constexpr const char* kComingSoon = "This feature will be coming soon!";
    static constexpr const char* kHigherPrestige =
        "You are about to use a higher prestiage item, be careful!";
    static constexpr const char* kMaxed = "You already maxed this item!";
    static constexpr const char* kErrorHappened = "An error happened";

    MergeData mergeData;
    MergeView mergeView;
    std::int32_t availableSlots = MergeData::kSlots;
    MissionTracker missionTracker{TaskType::Profile};

    void Start() override;

    // The forge button: shows the panel, tells the campaign, then opens it.
    void SetupMergePanel();
    void OpenMergePanel();
    void OpenMergeBlockPanel();
    // Rebuilds the candidates and the tiles from the player's current items; every slot empty.
    void FillData();
    // A tap on candidate tile id: one copy, or the copy-count panel when there is a choice.
    void OnTileClicked(int id);
    void SelectItems(int id, std::int32_t stacks);
    // A tap on slot id: the main slot empties the forge, a fodder slot gives its copy back.
    void DeSelectItem(int id);
    void MergeItems();
    void ChangeStack(bool add);
    std::int32_t GetAvailableSlots() const { return availableSlots; }
    void SelectBlockChain(int id);
    void Close();

    // The contract for the slots as they are; none when the slots are not all filled.
    std::optional<MergeContractPlayfab> BuildContract() const;
    // Whether the forge lists the item at all (gear the player owns in the backend, worn by nobody).
    static bool IsCandidate(const protocol::InventoryItem& item);

    // The forge panel: tiles, slots, preview, copy count, merge and result panel, Close.
    static void Build(engine::Scene& scene);

private:
    void PlaceMain(int id);
    void PlaceFodder(int id);
    void ShowPreview();
    // Disables candidates that do not match the main item; withRarity also checks rarity and stacks.
    void DisableMismatches(bool withRarity);
    void RedrawTile(int id);
    void RecountSlots() { availableSlots = mergeData.FreeSlotsCount(); }
    // The fresh inventory with the overlay, then the rebuild.
    void RefreshThenRebuild();
    void OnMerged(const protocol::InventoryItem& main);
};

} // namespace game
