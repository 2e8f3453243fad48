/*
 * Checks that values written to the journal have session ids, tickets and passwords replaced by
 * three asterisks while the fields around them stay readable. Masking reaches into nested objects,
 * arrays and strings that themselves hold a JSON record.
 */
#include "sandbox/backend/BackendJournal.h"

#include <gtest/gtest.h>

namespace {

using engine::Json;
using sandbox::BackendJournal;

TEST(BackendJournalTest, SecretsAreMaskedWhereverTheyStand) {
    struct Case {
        const char* what;
        Json value;
        Json expected;
    };
    // Masking goes by field name, so a session id standing alone as plain text passes unchanged,
    // as does a string that does not parse.
    const Case cases[] = {
        {"a record as a string", Json(R"({"ip":"127.0.0.1","playerSessionId":"psess-1"})"),
         Json(R"({"ip":"127.0.0.1","playerSessionId":"***"})")},
        {"an object", Json::parse(R"({"SessionTicket":"t","nested":{"password":"p","name":"n"}})"),
         Json::parse(R"({"SessionTicket":"***","nested":{"password":"***","name":"n"}})")},
        {"an array", Json::parse(R"([{"PlayerSessionId":"x"},1])"),
         Json::parse(R"([{"PlayerSessionId":"***"},1])")},
        {"plain text", Json("psess-1"), Json("psess-1")},
        {"text that only looks like JSON", Json("{not json"), Json("{not json")},
        {"a record without secrets keeps its text", Json(R"({"a":1})"), Json(R"({"a":1})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BackendJournal::MaskSecrets(c.value), c.expected);
    }
}

} // namespace
