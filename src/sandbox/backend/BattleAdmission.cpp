/*
 * Decides whether a battle request may start and moves its cost out of and back into the player's
 * balances. Admit looks up the mode's row, lets it refuse, works out the charge, compares it with
 * the balances and then subtracts it. Return takes a charge Admit answered and adds it back. Both
 * write through the caller's context and throw when a balance write fails.
 */
#include "sandbox/backend/BattleAdmission.h"

#include "engine/Log.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"

#include <stdexcept>

namespace sandbox {

namespace {

// Whether the player's stored tutorial record says the first battle is behind them. A record that does
// not read counts as none, as the client reads it.
bool FirstBattlePlayed(FunctionContext& context) {
    const auto stored =
        context.store.GetValue(context.playFabId, DataKind::User, BattleAdmission::kTutorialProgressKey);
    if (!stored)
        return false;
    const auto record = engine::ParseJson(stored->Value);
    if (!record || !record->is_object()) {
        engine::Log::Warning(
            "Sandbox backend: the {} of {} does not read; the first battle counts as not played",
            BattleAdmission::kTutorialProgressKey, context.playFabId);
        return false;
    }
    // Either field is enough: {"progress":0,"isCompleted":true} counts as played, and so does
    // {"progress":1}. A missing field or one of another type, such as "progress":"1", counts as
    // not played.
    const auto progress = record->find("progress");
    const auto completed = record->find("isCompleted");
    return (progress != record->end() && progress->is_number_integer() &&
            progress->get<std::int64_t>() > 0) ||
           (completed != record->end() && completed->is_boolean() && completed->get<bool>());
}

} // namespace

BattleAdmission::BattleAdmission() {
    // The row has no cost, so an admitted tutorial answers an empty charge. A request for level 2
    // gets the same refusal text as a repeated level 1.
    Register(protocol::GameMode::Tutorial,
             AdmissionRow{[](const protocol::GameServerRequest& request, FunctionContext& context) {
                              return request.level == 1 && !FirstBattlePlayed(context);
                          },
                          {},
                          std::string(kFirstBattlePlayed)});
}

void BattleAdmission::Register(protocol::GameMode mode, AdmissionRow row) {
    rows_[mode] = std::move(row);
}

// The pointer leads into the map and stays valid while other modes are added; registering the same
// mode again changes the row it points to.
const AdmissionRow* BattleAdmission::Row(protocol::GameMode mode) const {
    const auto found = rows_.find(mode);
    return found == rows_.end() ? nullptr : &found->second;
}

engine::Result<BattleCharges> BattleAdmission::Admit(FunctionContext& context,
                                                     const protocol::GameServerRequest& request) const {
    const AdmissionRow* row = Row(request.gameMode);
    if (!row)
        return BattleCharges{};
    if (row->refuses)
        if (std::string why = row->refuses(request, context); !why.empty())
            return engine::Error{std::move(why)};
    if (row->holds && !row->holds(request, context))
        return engine::Error{row->refusal};
    BattleCharges charge = row->costFor ? row->costFor(request, context)
                           : row->cost  ? row->cost(request)
                                        : BattleCharges{};
    // Zero parts go first, so a currency the player has no balance in cannot refuse a battle that
    // costs nothing in it.
    std::erase_if(charge, [](const BattleCharge& part) { return part.amount == 0; });
    PlayerInventoryStore inventory = context.inventory();
    const auto balances = inventory.Balances();
    // All parts are compared before any is taken: with 50 of one currency covered and 10 of
    // another not, the first stays untouched. A negative amount is refused, as subtracting it
    // would add to the balance.
    for (const BattleCharge& part : charge) {
        const auto balance = balances.find(part.currency);
        if (part.amount < 0 || balance == balances.end() || balance->second < part.amount)
            return engine::Error{row->refusal};
    }
    for (const BattleCharge& part : charge)
        if (!inventory.SubtractCurrency(part.currency, part.amount).ok())
            throw std::runtime_error("the balance of " + part.currency +
                                     " changed while a battle was admitted");
    return charge;
}

void BattleAdmission::Return(FunctionContext& context, const BattleCharges& charge) {
    PlayerInventoryStore inventory = context.inventory();
    for (const BattleCharge& part : charge)
        if (!inventory.AddCurrency(part.currency, part.amount).ok())
            throw std::runtime_error("the charge of " + part.currency + " could not be given back");
}

} // namespace sandbox
