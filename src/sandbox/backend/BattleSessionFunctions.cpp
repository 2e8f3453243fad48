#include "sandbox/backend/BattleSessionFunctions.h"

#include "engine/Json.h"
#include "protocol/GameServerRecords.h"
#include "sandbox/backend/SandboxBackend.h"

#include <string>

namespace sandbox {

namespace {

// The client reads these answers from a string holding the record's text, as the hosted service sends.
FunctionOutcome Refusal(std::string_view message) {
    protocol::GameServerResponse response;
    response.error = true;
    response.errorMessage = std::string(message);
    return FunctionOutcome::Value(engine::Json(engine::WriteRecord(response)));
}

} // namespace

void RegisterBattleSessionFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kReconnectDev),
                             [](FunctionContext&) { return Refusal(kNoBattleToReconnect); });
    backend.RegisterFunction(std::string(kRefund),
                             [](FunctionContext&) { return Refusal(kNoBattleToRefund); });
}

} // namespace sandbox
