#pragma once

#include "engine/Json.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/FunctionContext.h"

#include <string>
#include <string_view>

namespace sandbox {

// The replies of the functions whose answer the client reads as a protocol::ResponseBody text (the hero
// store, smelting, the shard chests): an answer, and a refusal that carries its message.
inline FunctionOutcome ResponseAnswer(const protocol::ResponseBody& body) {
    return FunctionOutcome::Value(engine::Json(engine::WriteRecord(body)));
}

inline FunctionOutcome ResponseRefusal(std::string_view message) {
    protocol::ResponseBody body;
    body.error = true;
    body.errorMessage = std::string(message);
    return ResponseAnswer(body);
}

} // namespace sandbox
