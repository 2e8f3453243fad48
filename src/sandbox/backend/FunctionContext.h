#pragma once

#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Result.h"
#include "platform/backend/BackendTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace sandbox {

class DocumentWriter;
class EconomyContent;
class PlayerInventoryStore;
class SandboxStore;

// What a legacy script or hosted function is given: the calling player, the argument exactly as the
// client sent it, the store (inside the call's transaction), the service's clock, the title's economy
// (currencies, catalogues, stores) and the shared documents (whose writes apply once the call's
// transaction commits). Built by SandboxBackend on the main thread and valid only during the handler's
// call; a handler keeps no reference to it, to the store or to the documents.
struct FunctionContext {
    std::string playFabId;
    // Absent, a number, a text, or (as the game sends records) a JSON string holding a record's text.
    std::optional<engine::Json> argument;
    SandboxStore& store;
    engine::UtcTime now{};
    // Null: a title without currencies or catalogues.
    const EconomyContent* economy = nullptr;
    // Null: a backend that was given no document store.
    DocumentWriter* documents = nullptr;

    // The calling player's items and currencies, with the service's rules (grants, revokes, custom data,
    // balances). Valid as long as this context.
    PlayerInventoryStore inventory() const;

    // The argument as a record: the object inside a JSON string, or an object sent as is. An error for
    // anything else (absent, a number, a text that is not an object's JSON).
    engine::Result<engine::Json> ArgumentRecord() const;
};

// A handler's answer: a result value (any JSON, null and false included), no result, or a script error.
// A script error undoes every write the handler made.
class FunctionOutcome {
public:
    static FunctionOutcome Value(engine::Json value);
    static FunctionOutcome NoResult();
    static FunctionOutcome Fail(std::string error, std::string message);

    const std::optional<engine::Json>& result() const { return result_; }
    const std::optional<platform::backend::ScriptError>& error() const { return error_; }

private:
    std::optional<engine::Json> result_;
    std::optional<platform::backend::ScriptError> error_;
};

using FunctionHandler = std::function<FunctionOutcome(FunctionContext& context)>;

} // namespace sandbox
