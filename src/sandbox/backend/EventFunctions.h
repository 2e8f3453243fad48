#pragma once

#include <cstdint>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// The live event's cloud code and admission row. Refusals the player sees are answers with a result:
// the JSON text of a protocol::ResponseBody with error true and its errorMessage ("UpdateEventPersonalData",
// "UnlockEventStage", "SubmitEventPoints") or an {success false, message} record ("ActivateEventBuff",
// "PurchaseItem"); they change nothing. A malformed argument is a function error.
//
// "UpdateEventPersonalData" (no argument) answers the player's read-only "EventPersonalData" in result:
//   made on the first call with every stage of the title data "EventStages" locked and kDailyEntries
//   entries, grown by a locked stage for every stage added since, and refilled to kDailyEntries once its
//   resetTime (the next UTC midnight, "M/d/yyyy h:mm:ss tt") has passed.
// "UnlockEventStage" (the stage number as decimal text) takes kUnlockCost uses of "EclipseTicket" and
//   unlocks that stage; refused for a number outside the stages, a stage unlocked already and too few
//   tickets. Answers the record as "UpdateEventPersonalData" does.
// "ActivateEventBuff" (no argument) records an activation of the buff whose window of the title data
//   "EventBuffs" (a bare array of UTC times of day) is open now, from now to the window's close, in the
//   read-only "Buffs" ({"Items":[...]}, "dd/MM/yyyy hh:mm:ss tt" UTC); activations that ended more than a
//   day ago are dropped. Refused outside every window and for a second activation in one opening.
// "PurchaseItem" (the JSON text of {CatalogVersion, ItemId}) sells the "EventShop" offer of that item and
//   catalogue: it takes itemPrice uses of the item named by currencyCode and grants one item. Refused for
//   an unknown offer and short funds.
// "SubmitEventPoints" ("Pvp_Event" or "Pve_Event") uses up every "Small", "Medium" and "Big" item of the
//   race's kind ("Dessert", "Dinner") and adds count x points (the item's custom data in the catalogue
//   "Events") to the statistic of that name. Refused when nothing is held; another name is a function
//   error. Answers the new score as result.
//
// Admission row Event of "StartGameDev": the title data "EventStatus" is active, stage n is unlocked in
// the brought-up-to-date record and an entry is left; it takes that entry. A win also grants the stage's
// "EventDrops" loot (see BattleRules).
constexpr std::string_view kUpdateEventPersonalData = "UpdateEventPersonalData";
constexpr std::string_view kUnlockEventStage = "UnlockEventStage";
constexpr std::string_view kActivateEventBuff = "ActivateEventBuff";
constexpr std::string_view kPurchaseItem = "PurchaseItem";
constexpr std::string_view kSubmitEventPoints = "SubmitEventPoints";

constexpr std::string_view kEventPersonalDataKey = "EventPersonalData";
constexpr std::string_view kEventStatusKey = "EventStatus";
constexpr std::string_view kEventStagesKey = "EventStages";
constexpr std::string_view kEventDropsKey = "EventDrops";
constexpr std::string_view kEventShopKey = "EventShop";
constexpr std::string_view kEventTicket = "EclipseTicket";
constexpr std::string_view kEventsCatalog = "Events";
constexpr std::int32_t kDailyEventEntries = 5;
constexpr std::int32_t kUnlockCost = 3;

constexpr std::string_view kNoSuchEventStage = "There is no such event stage";
constexpr std::string_view kEventStageUnlockedAlready = "This event stage is unlocked already";
constexpr std::string_view kTooFewTickets = "You need 3 eclipse tickets to unlock this stage";
constexpr std::string_view kEventNotRunning = "The event is not running";
constexpr std::string_view kEventStageLocked = "This event stage is locked";
constexpr std::string_view kNoEventEntries = "No event entries are left today";
constexpr std::string_view kNoBuffWindow = "No event buff can be activated now";
constexpr std::string_view kBuffActivatedAlready = "This buff was activated in this window already";
constexpr std::string_view kNoSuchEventOffer = "There is no such offer in the event shop";
constexpr std::string_view kEventFundsShort = "You do not have enough to buy this offer";
constexpr std::string_view kNothingToSubmit = "You have no event items to submit";

void RegisterEventFunctions(SandboxBackend& backend);

} // namespace sandbox
