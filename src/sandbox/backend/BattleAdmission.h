#pragma once

#include "engine/Result.h"
#include "protocol/Enumerations.h"
#include "protocol/GameServerRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

struct FunctionContext;

// What a battle takes from the player: an amount of one virtual currency.
struct BattleCharge {
    std::string currency;
    std::int32_t amount = 0;
    bool operator==(const BattleCharge&) const = default;
};
using BattleCharges = std::vector<BattleCharge>;

// One game mode's row of the admission table.
struct AdmissionRow {
    // What the request and the player's state must hold (empty: the request's form alone).
    std::function<bool(const protocol::GameServerRequest& request, FunctionContext& context)> holds;
    // What the battle costs at the request's level (empty: nothing).
    std::function<BattleCharges(const protocol::GameServerRequest& request)> cost;
    // What the player is told when the row does not hold or a balance does not cover the cost.
    std::string refusal;
    // A row whose refusals differ by cause: the text of the one that applies, "" when the request
    // holds. Asked before holds.
    std::function<std::string(const protocol::GameServerRequest& request, FunctionContext& context)> refuses;
    // A cost that depends on the player's state (a package that makes it free); replaces cost.
    std::function<BattleCharges(const protocol::GameServerRequest& request, FunctionContext& context)>
        costFor;
};

// The one table by which the sandbox admits a battle: "StartGameDev" asks it after the request's form
// check, and the game server asks the same row before it opens a mine's or sanctum's next level or an
// underworld level again. A mode without a row is admitted on its form alone. A refusal takes nothing;
// an admission takes the row's cost from the player's balances, inside the caller's transaction, and
// answers it so the session can keep it ("Refund" gives it back).
//
// Rows of today: Tutorial, level 1 only and only while the player's user data "TutorialsProgress" has
// neither progress above 0 nor isCompleted (kFirstBattlePlayed). Owned by SandboxBackend; main thread only.
class BattleAdmission {
public:
    static constexpr std::string_view kFirstBattlePlayed = "The first battle has been played already.";
    static constexpr std::string_view kTutorialProgressKey = "TutorialsProgress";

    BattleAdmission();

    // A later registration of a mode replaces its row.
    void Register(protocol::GameMode mode, AdmissionRow row);
    const AdmissionRow* Row(protocol::GameMode mode) const;

    // The charge taken for the request, or the refusal text (nothing taken).
    engine::Result<BattleCharges> Admit(FunctionContext& context,
                                        const protocol::GameServerRequest& request) const;
    // Gives a charge back to the player of context.
    static void Return(FunctionContext& context, const BattleCharges& charge);

private:
    std::map<protocol::GameMode, AdmissionRow> rows_;
};

} // namespace sandbox
