#pragma once

// What the sandbox suites share: a world with content of their own and small helpers to sign in.
#include "sandbox/backend/ErrorTable.h"
#include "sandbox/backend/SandboxBackend.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace sandbox_test {

using engine::Json;
using platform::backend::LoginResult;
using sandbox::Reply;
using sandbox::SandboxBackend;
using testing_support::TestWorld;

// Content with one seeded account, "ann" / "secret1" / ann@example.com, and three title-data keys.
inline Json AnnContent() {
    return Json::parse(R"({
        "titleData": {"Zeta": "last letter", "Alpha": {"Items": [1, 2]}, "Mid": "m"},
        "accounts": [{
            "username": "ann", "password": "secret1", "email": "ann@example.com", "displayName": "Ann",
            "userData": {"PlayerName": "Ann", "Profile": {"Value": "{\"level\":3}", "Permission": "Public"}},
            "readOnlyData": {"IsMod": "true"},
            "statistics": {"Arena": 1200, "Dungeon Level": 4}
        }]
    })");
}

inline testing_support::TestWorldOptions WithContent(Json content) {
    testing_support::TestWorldOptions options;
    options.sandboxContent = std::move(content);
    return options;
}

// The error name of a refused reply, "" for a success.
template <class T> std::string ErrorOf(const Reply<T>& reply) {
    return reply.ok() ? std::string() : reply.error().name;
}

// The message of a refusal given as a result (the JSON text of a protocol::ResponseBody whose error is
// true); "" for any other result and for none.
inline std::string RefusalOf(const std::optional<Json>& result) {
    if (!result || !result->is_string())
        return {};
    auto body = engine::ParseJson(result->get<std::string>());
    if (!body || !body->is_object() || !body->value("error", false))
        return {};
    return body->value("errorMessage", std::string());
}

// The session ticket of a login that must succeed.
inline std::string SignIn(SandboxBackend& sandbox, const std::string& username = "ann",
                          const std::string& password = "secret1") {
    auto login = sandbox.LoginWithPlayFab(username, password);
    EXPECT_TRUE(login.ok()) << ErrorOf(login);
    return login.ok() ? login.value().SessionTicket : std::string();
}

inline std::string GuestSession(SandboxBackend& sandbox, const std::string& deviceId) {
    auto login = sandbox.LoginWithAndroidDeviceID(deviceId, true);
    EXPECT_TRUE(login.ok()) << ErrorOf(login);
    return login.ok() ? login.value().SessionTicket : std::string();
}

} // namespace sandbox_test
