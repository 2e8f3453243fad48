// The formation cloud code of the sandbox, called directly: what it stores and what it refuses.
#include "SandboxTestSupport.h"

#include <gmock/gmock.h>

#include "engine/Json.h"
#include "sandbox/backend/FormationFunctions.h"
#include "sandbox/backend/SandboxStore.h"

#include <optional>
#include <string>
#include <vector>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using sandbox::DataKind;

// Calls the formation script once for each table row and checks both its answer and the record
// left in the player's read-only data. Each row gets its own world, where a guest owns three
// heroes and already has this formation, so no row depends on another. The outcomes are a plain
// true with the new record stored, a refusal carried as a result, or a script error without a
// result. After the last two this starting text must still be there.
constexpr const char* kBefore = R"({"Items":["Paladin","",""]})";

struct FormationCase {
    const char* what;
    std::optional<Json> argument;
    // Selects the branch of checks in the loop, so a new refusal kind with another text would be
    // checked as a script error.
    const char* error; // empty: stored; "InvalidFormation": a refusal as a result; else a script error
    std::string stored;
};

TEST(FormationFunctionsTest, SaveFormationStoresOwnedHeroesAndRefusesAnythingElseChangingNothing) {
    // Most arguments are a JSON string holding the record as text, while "the record itself"
    // passes a parsed object, and both forms are accepted. Items may hold fewer than three entries
    // but not four, even when the extra ones are empty. The empty slot may repeat and a hero may
    // not. Wrong heroes or counts are refusals, and a wrong shape is an argument error.
    const std::vector<FormationCase> cases = {
        {"three heroes", Json(R"({"Items":["Thief","Paladin","Witch"]})"), "",
         R"({"Items":["Thief","Paladin","Witch"]})"},
        {"two and an empty slot", Json(R"({"Items":["","Witch","Thief"]})"), "",
         R"({"Items":["","Witch","Thief"]})"},
        {"empty", Json(R"({"Items":["","",""]})"), "", R"({"Items":["","",""]})"},
        {"the record itself", Json::parse(R"({"Items":["Witch"]})"), "", R"({"Items":["Witch"]})"},
        {"a hero not owned", Json(R"({"Items":["Thief","Barbarian",""]})"), "InvalidFormation", kBefore},
        {"four entries", Json(R"({"Items":["Thief","","","Witch"]})"), "InvalidFormation", kBefore},
        {"a hero twice", Json(R"({"Items":["Thief","Thief",""]})"), "InvalidFormation", kBefore},
        {"bad JSON", Json(R"({"Items":["Thief",)"), "InvalidArgument", kBefore},
        {"no Items", Json(R"({"Heroes":["Thief"]})"), "InvalidArgument", kBefore},
        {"an entry not a text", Json(R"({"Items":["Thief",7,""]})"), "InvalidArgument", kBefore},
        {"a bare array", Json(R"(["Thief","",""])"), "InvalidArgument", kBefore},
        {"a number", Json(3), "InvalidArgument", kBefore},
        {"nothing", std::nullopt, "InvalidArgument", kBefore},
    };
    for (const FormationCase& test : cases) {
        SCOPED_TRACE(test.what);
        TestWorld world;
        SandboxBackend& sandbox = world.sandbox();
        const std::string ticket = GuestSession(sandbox, "phone-1");
        const std::string player = sandbox.PlayerOfSession(ticket).value_or("");
        // Barbarian is left out on purpose: the row naming it fails on ownership alone.
        for (const char* hero : {"Paladin", "Thief", "Witch"})
            sandbox.store().AddCharacter(player, hero, "Hero");
        // With a record already in place, "nothing changed" can be told from "nothing stored".
        sandbox.store().SetData(player, DataKind::ReadOnly, "Formation", kBefore, "Private", {});

        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(sandbox::kSaveFormation);
        request.FunctionParameter = test.argument;
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        // Script errors also arrive in an ok reply, so this holds for each row, and the difference
        // lies in Error and FunctionResult.
        ASSERT_TRUE(reply.ok());
        if (std::string_view(test.error) == "InvalidFormation") {
            // A refusal the player is told: a result, but never true, so the client cannot take it for a
            // save.
            EXPECT_FALSE(reply.value().Error);
            // Only the beginning is compared, so the refusal may go on with details after the
            // fixed text.
            EXPECT_THAT(RefusalOf(reply.value().FunctionResult),
                        testing::StartsWith(sandbox::kInvalidFormation));
        } else if (*test.error) {
            EXPECT_FALSE(reply.value().FunctionResult);
            ASSERT_TRUE(reply.value().Error);
            EXPECT_EQ(reply.value().Error->Error, test.error);
        } else {
            // An absent result compares unequal to true, so this also fails when the script
            // returned nothing.
            EXPECT_EQ(reply.value().FunctionResult, Json(true));
            EXPECT_FALSE(reply.value().Error);
        }
        const auto stored = sandbox.store().GetValue(player, DataKind::ReadOnly, "Formation");
        ASSERT_TRUE(stored);
        // Compares the exact text, so a change in spacing or key order of the stored record fails
        // here too.
        EXPECT_EQ(stored->Value, test.stored);
    }
}

} // namespace
} // namespace sandbox_test
