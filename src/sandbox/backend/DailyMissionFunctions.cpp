/*
 * Keeps six daily mission slots per player, each moving from InProgress through ReadyToClaim to
 * Completed. Slots 0 to 3 become ready through MarkTownQuestMission, slot 4 through a watched
 * advert and slot 5 once the other five are completed. The grant functions pay only for a ready
 * slot and then complete it, which stops a second payment. ResetMissions puts all six back in
 * progress, once per UTC day. The slots are the only state these functions share, and each call
 * reads them afresh from the store.
 */
#include "sandbox/backend/DailyMissionFunctions.h"

#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr std::size_t kSlots = 6;
// The final slot is also the last index, so the slots before it number kSlots - 1, which
// MarkMissionAsReady relies on when it counts completed ones.
constexpr std::size_t kFinalSlot = 5;
constexpr std::size_t kFoodAdvertSlot = 4;
constexpr const char* kInProgress = "InProgress";
constexpr const char* kReady = "ReadyToClaim";
constexpr const char* kCompleted = "Completed";

// The keys run from "Mission0" to "Mission5" in the player's user data.
std::string SlotKey(std::size_t slot) {
    return "Mission" + std::to_string(slot);
}

// The six slots as stored; a slot never written is in progress.
std::array<std::string, kSlots> ReadSlots(FunctionContext& context) {
    std::array<std::string, kSlots> slots;
    for (std::size_t i = 0; i < kSlots; ++i) {
        const auto stored = context.store.GetValue(context.playFabId, DataKind::User, SlotKey(i));
        // The stored text is not checked. A value other than the three states matches no
        // comparison below, so such a slot can be neither marked nor claimed until a reset
        // rewrites it.
        slots[i] = stored ? stored->Value : kInProgress;
    }
    return slots;
}

void WriteSlot(FunctionContext& context, std::size_t slot, const char* state) {
    context.store.SetData(context.playFabId, DataKind::User, SlotKey(slot), state, "Private", context.now);
}

// The slot number of a decimal-text argument, or none.
std::optional<std::size_t> SlotOf(const FunctionContext& context) {
    if (!context.argument || !context.argument->is_string())
        return std::nullopt;
    const std::string text = context.argument->get<std::string>();
    // Exactly one character is accepted, so "05", "+1" and "6" are all refused, and the result is
    // always a valid index into the slots. A JSON number is refused above.
    if (text.size() != 1 || text[0] < '0' || text[0] > '5')
        return std::nullopt;
    return static_cast<std::size_t>(text[0] - '0');
}

FunctionOutcome BadSlot(std::string_view function) {
    return FunctionOutcome::Fail(kInvalidArgument,
                                 std::string(function) + ": expected a slot number \"0\" to \"5\"");
}

// The level multiplies a reward, so a missing statistic or one below 1 counts as 1 and the reward
// never becomes zero or negative.
std::int32_t PlayerLevel(FunctionContext& context) {
    const auto statistics = context.store.GetStatistics(context.playFabId, {"level"});
    return statistics.empty() || statistics.front().Value < 1 ? 1 : statistics.front().Value;
}

bool FoodAdvertWatched(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::User, "FoodADWatched");
    if (!stored)
        return false;
    std::string value = stored->Value;
    // Case is ignored, so "True" and "TRUE" both count; surrounding spaces do not. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "true";
}

void AddOrUndo(PlayerInventoryStore& inventory, const char* code, std::int32_t amount) {
    // Thrown to undo the call: the title lacks a currency its rewards name.
    if (!inventory.AddCurrency(code, amount).ok())
        throw std::runtime_error(std::string("the mission reward in ") + code + " could not be granted");
}

// Counts days since 1970-01-01, rounding down, so every moment of one UTC day gives the same
// number: all of 1970-01-02 gives 1.
std::int64_t UtcDay(engine::UtcTime now) {
    return std::chrono::floor<std::chrono::days>(now).time_since_epoch().count();
}

FunctionOutcome ResetMissions(FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kResetMissions) + ": it takes no argument");
    const std::string today = std::to_string(UtcDay(context.now));
    const auto stored = context.store.GetValue(context.playFabId, DataKind::Internal, kMissionsResetKey);
    // A repeated call on the same day answers false as a normal value and leaves the slots alone;
    // otherwise it would reopen missions already paid for today.
    if (stored && stored->Value == today)
        return FunctionOutcome::Value(false);
    // Every slot is reset whatever its state, so a reward that was ready but not claimed is lost.
    for (std::size_t i = 0; i < kSlots; ++i)
        WriteSlot(context, i, kInProgress);
    context.store.SetData(context.playFabId, DataKind::Internal, kMissionsResetKey, today, "Private",
                          context.now);
    return FunctionOutcome::Value(true);
}

FunctionOutcome MarkMissionAsReady(FunctionContext& context) {
    const auto slot = SlotOf(context);
    if (!slot)
        return BadSlot(kMarkMissionAsReady);
    const auto slots = ReadSlots(context);
    // Marking a ready slot again succeeds without a write, so a repeated request does no harm. A
    // completed slot falls through to the refusal.
    if (slots[*slot] == kReady)
        return ResponseAnswer({});
    std::size_t completed = 0;
    for (const std::string& state : slots)
        completed += state == kCompleted ? 1 : 0;
    // The final slot must itself be in progress, so a count of 5 can only come from slots 0 to 4;
    // with four completed it is refused. Slots 0 to 3 match neither case and cannot be marked
    // through this function.
    const bool markable =
        slots[*slot] == kInProgress && ((*slot == kFoodAdvertSlot && FoodAdvertWatched(context)) ||
                                        (*slot == kFinalSlot && completed == kSlots - 1));
    if (!markable)
        return ResponseRefusal(kMissionNotMarkable);
    WriteSlot(context, *slot, kReady);
    return ResponseAnswer({});
}

FunctionOutcome GrantMissionReward(FunctionContext& context) {
    const auto slot = SlotOf(context);
    if (!slot || *slot == kFinalSlot)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kGrantMissionReward) +
                                                           ": expected a slot number \"0\" to \"4\"");
    if (ReadSlots(context)[*slot] != kReady)
        return ResponseRefusal(kMissionNotReady);
    PlayerInventoryStore inventory = context.inventory();
    // A player at level 7 gets 35 GD. The slot is completed only after this succeeds, since a
    // throw here leaves before the write.
    AddOrUndo(inventory, "GD", 5 * PlayerLevel(context));
    WriteSlot(context, *slot, kCompleted);
    return ResponseAnswer({});
}

FunctionOutcome GrantFinalMissionReward(FunctionContext& context) {
    const auto slot = SlotOf(context);
    if (!slot || *slot != kFinalSlot)
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kGrantFinalMissionReward) + ": expected \"5\"");
    if (ReadSlots(context)[kFinalSlot] != kReady)
        return ResponseRefusal(kMissionNotReady);
    PlayerInventoryStore inventory = context.inventory();
    // The three grants belong together: if a later one fails, its throw undoes the earlier ones
    // with the call, and the slot stays ready.
    AddOrUndo(inventory, "GD", 100);
    AddOrUndo(inventory, "RN", 50);
    AddOrUndo(inventory, "GM", 20);
    WriteSlot(context, kFinalSlot, kCompleted);
    return ResponseAnswer({});
}

} // namespace

// Marks at most one slot per call, the lowest of 0 to 3 still in progress. With slot 0 completed
// and slot 1 ready, slot 2 is marked; when none is in progress nothing changes.
void MarkTownQuestMission(FunctionContext& context) {
    const auto slots = ReadSlots(context);
    for (std::size_t i = 0; i < kFoodAdvertSlot; ++i)
        if (slots[i] == kInProgress) {
            WriteSlot(context, i, kReady);
            return;
        }
}

// MarkTownQuestMission is not registered here: it takes no slot and returns no outcome, and is
// meant to be called from other backend code.
void RegisterDailyMissionFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kResetMissions), &ResetMissions);
    backend.RegisterCloudScript(std::string(kMarkMissionAsReady), &MarkMissionAsReady);
    backend.RegisterCloudScript(std::string(kGrantMissionReward), &GrantMissionReward);
    backend.RegisterCloudScript(std::string(kGrantFinalMissionReward), &GrantFinalMissionReward);
}

} // namespace sandbox
