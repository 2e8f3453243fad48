#pragma once

#include "engine/Clock.h"
#include "engine/Json.h"
#include "platform/backend/BackendTypes.h"

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sandbox {

using engine::Json;
using platform::backend::BackendError;

// The answer of an operation that has nothing to return but its success.
struct Done {};

// What the sandbox backend answers to one operation: the result, or the refusal a real service would
// give. Plain values, owned by the caller; nothing in them refers back into the sandbox.
template <class T> class Reply {
public:
    Reply(T value) : state_(std::move(value)) {}
    Reply(BackendError error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        assert(ok());
        return std::get<T>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<T>(std::move(state_));
    }
    const BackendError& error() const {
        assert(!ok());
        return std::get<BackendError>(state_);
    }

private:
    std::variant<T, BackendError> state_;
};

// How much work a password hash costs. A run uses the interactive limits of libsodium; tests use the
// minimum ones, so that a test that registers accounts stays fast.
enum class HashCost { Interactive, Minimum };

// One account-recovery request, as the mail stand-in would have received it. playFabId is empty when
// no account has the address: no mail goes out then, though the caller is told it did.
struct RecoveryMail {
    std::string email;
    std::string emailTemplateId;
    std::string playFabId;
    engine::UtcTime requestedAt{};
};

// A script or function call made with the record-this-call flag, as the player's event stream holds it.
struct PlayStreamEvent {
    std::string playFabId;
    std::string functionName;
    std::optional<Json> argument;
    engine::UtcTime at{};
};

} // namespace sandbox
