/*
 * Gives a handler its caller's inventory, reads the argument in either form a client may send, and
 * builds the three outcomes a handler can answer.
 */
#include "sandbox/backend/FunctionContext.h"

#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"

#include <utility>

namespace sandbox {

PlayerInventoryStore FunctionContext::inventory() const {
    // Static, so the empty economy outlives this call and the returned store may go on referring
    // to it.
    static const EconomyContent kNoEconomy;
    return PlayerInventoryStore(store, economy ? *economy : kNoEconomy, playFabId, now);
}

engine::Result<engine::Json> FunctionContext::ArgumentRecord() const {
    if (!argument)
        return engine::Error{"the argument is missing"};
    if (argument->is_object())
        return *argument;
    if (!argument->is_string())
        return engine::Error{"the argument is neither a record nor its JSON text"};
    // Text is parsed once: the text {"a":1} gives a record, while the text 5 parses but is refused
    // as no record.
    auto parsed = engine::ParseJson(argument->get_ref<const std::string&>());
    if (!parsed)
        return engine::Error{"the argument is not JSON: " + parsed.error()};
    if (!parsed->is_object())
        return engine::Error{"the argument's JSON is not a record"};
    return std::move(parsed).value();
}

FunctionOutcome FunctionOutcome::Value(engine::Json value) {
    FunctionOutcome outcome;
    outcome.result_ = std::move(value);
    return outcome;
}

FunctionOutcome FunctionOutcome::NoResult() {
    return FunctionOutcome();
}

FunctionOutcome FunctionOutcome::Fail(std::string error, std::string message) {
    FunctionOutcome outcome;
    // The error's third field stays empty here.
    outcome.error_ = platform::backend::ScriptError{std::move(error), std::move(message), ""};
    return outcome;
}

} // namespace sandbox
