#pragma once

// What the files of SandboxBackend's implementation share: the one transaction of each operation.
#include "engine/Log.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/ErrorTable.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <exception>
#include <string_view>

namespace sandbox {

// A refusal, and a result whose script failed, leave the store as it was.
template <class T> bool Keeps(const Reply<T>& reply) {
    if (!reply.ok())
        return false;
    if constexpr (requires { reply.value().Error; })
        return !reply.value().Error.has_value();
    return true;
}

// Runs work in one transaction of the store, kept only when work's reply Keeps; a failing store is
// logged and answered as the backend's own failure.
template <class T, class Work> Reply<T> SandboxBackend::Run(std::string_view operation, Work&& work) {
    try {
        Database::Transaction transaction(store_->database());
        Reply<T> reply = work();
        if (Keeps(reply))
            transaction.Commit();
        return reply;
    } catch (const std::exception& error) {
        engine::Log::Failure("Sandbox backend: {} failed: {}", operation, error.what());
        return Refusal(ErrorName::InternalServerError, "The backend could not complete the request");
    }
}

} // namespace sandbox
