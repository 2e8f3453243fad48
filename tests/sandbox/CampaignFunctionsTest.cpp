// The campaign scripts: the document created once from the content, chapters started in order, tasks
// counted to completion, and refusals that leave the document as it was.
#include "SandboxTestSupport.h"

#include "protocol/CloudBodies.h"
#include "sandbox/backend/CampaignFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;
using protocol::ChapterBody;
using sandbox::DataKind;

// Runs the campaign scripts as a signed-in player and checks them through the stored "Campaign"
// document and the player's balances. The content has three chapters: one with two tasks and a
// reward, one without a reward, and one without tasks. The create script has to run first, because
// starting or updating a chapter is refused while the player has no document. Failures arrive in
// two ways, as a script error or as a refusal inside the result, and the fixture folds both into
// one string that is empty on success.
Json CampaignContent() {
    Json content = AnnContent();
    content["currencies"] = Json::parse(R"({"GD": {"initial": 1000}, "GM": {"initial": 50}})");
    // Reward amounts are strings, as the scripts must accept them. "XP" is deliberately absent
    // from the currencies above, so it has no balance to be paid into.
    content["campaign"] = Json::parse(R"({"Chapters": [
        {"name": "Dawn", "tasks": [{"taskName": "A"}, {"taskName": "B"}], "reward": {"GD": "500", "XP": "9"}},
        {"name": "Dusk", "tasks": [{"taskName": "C"}]},
        {"name": "Night", "tasks": [], "reward": {"GM": "7"}}
    ]})");
    return content;
}

struct CampaignFunctionsTest : ::testing::Test {
    TestWorld world{WithContent(CampaignContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox);

    // Only a failed request fails the test here; a script's own error stays in the result for the
    // caller to check.
    ExecuteCloudScriptResult Run(std::string_view name, std::optional<Json> argument = std::nullopt) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value() : ExecuteCloudScriptResult{};
    }
    // The script error's name, the refusal's message, or "" when it succeeded.
    std::string Outcome(std::string_view name, const std::string& chapter, const std::string& progress) {
        auto result = Run(name, Json(engine::WriteRecord(ChapterBody{chapter, progress})));
        // The script error is looked at first, because the function's result only carries a
        // refusal when the script ran through.
        return result.Error ? result.Error->Error : RefusalOf(result.FunctionResult);
    }
    // The value is JSON text inside the data record, so it is parsed again. Null means the player
    // has no campaign.
    Json Document() {
        auto reply = sandbox.GetUserReadOnlyData(ticket, {"Campaign"});
        if (!reply.ok() || reply.value().empty())
            return Json();
        return Json::parse(reply.value().front().second.Value);
    }
    // Call it only once the campaign exists; a name that is not among its chapters gives null.
    Json ChapterOf(const std::string& name) {
        const Json document = Document();
        for (const Json& chapter : document["Chapters"])
            if (chapter["name"] == name)
                return chapter;
        return Json();
    }
};

TEST_F(CampaignFunctionsTest, CreatedOnceFromTheContent) {
    EXPECT_EQ(Run(sandbox::kCreateCampaign).FunctionResult, Json(true));
    const Json created = Document();
    ASSERT_EQ(created["Chapters"].size(), 3u);
    // The content's fields are copied as they are, and the player's three fields are added with
    // their starting values.
    EXPECT_EQ(created["Chapters"][0],
              Json::parse(R"({"name":"Dawn","tasks":[{"taskName":"A"},{"taskName":"B"}],
                              "reward":{"GD":"500","XP":"9"},"completed":false,"started":false,"progress":0})"));
    // Starting a chapter first makes the stored document differ from a fresh one, so a second
    // creation that overwrote it would show.
    ASSERT_EQ(Outcome(sandbox::kStartChapter, "Dawn", ""), "");
    EXPECT_EQ(Run(sandbox::kCreateCampaign).FunctionResult, Json(false));
    EXPECT_TRUE(ChapterOf("Dawn")["started"].get<bool>()); // the player's progress stays
}

TEST_F(CampaignFunctionsTest, ChaptersStartInOrderAndCompleteWhenTheirTasksAreDone) {
    ASSERT_FALSE(Run(sandbox::kCreateCampaign).Error);
    struct Step {
        std::string_view script;
        const char* chapter;
        const char* progress;
        std::string error; // the script error's name or the refusal's message; "" for a success
    };
    const auto refused = [](std::string_view message, const char* chapter) {
        return std::string(message) + ": " + chapter;
    };
    // The rows share one document, so their order matters. A start takes an empty progress and an
    // update takes "1"; the other way round is an invalid argument. A locked chapter's refusal
    // names the chapter in the way: asking for "Dusk" reports "Dawn".
    const std::vector<Step> steps{
        {sandbox::kUpdateCampaign, "Dawn", "1", refused(sandbox::kChapterNotStarted, "Dawn")},
        {sandbox::kStartChapter, "Dusk", "", refused(sandbox::kChapterLocked, "Dawn")},
        {sandbox::kStartChapter, "Noon", "", refused(sandbox::kChapterNotFound, "Noon")},
        {sandbox::kStartChapter, "Dawn", "1", "InvalidArgument"},
        {sandbox::kStartChapter, "Dawn", "", ""},
        {sandbox::kStartChapter, "Dawn", "", ""}, // again: no change
        {sandbox::kUpdateCampaign, "Dawn", "", "InvalidArgument"},
        {sandbox::kUpdateCampaign, "Dawn", "1", ""},
        {sandbox::kUpdateCampaign, "Dawn", "1", ""}, // the second of two tasks completes it
        {sandbox::kUpdateCampaign, "Dawn", "1", refused(sandbox::kChapterCompleted, "Dawn")},
        {sandbox::kStartChapter, "Dawn", "", refused(sandbox::kChapterCompleted, "Dawn")},
        {sandbox::kStartChapter, "Dusk", "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.script) + " " + step.chapter + " '" + step.progress + "'");
        const Json before = Document();
        EXPECT_EQ(Outcome(step.script, step.chapter, step.progress), step.error);
        // Only failing rows are compared with the earlier document, since a success may change it.
        if (!step.error.empty())
            EXPECT_EQ(Document(), before);
    }
    // Two accepted updates make 2; the third was refused and did not count.
    EXPECT_EQ(ChapterOf("Dawn")["progress"], 2);
    EXPECT_TRUE(ChapterOf("Dawn")["completed"].get<bool>());
    EXPECT_TRUE(ChapterOf("Dusk")["started"].get<bool>());
    // Its single task is still open, so starting it does not complete it.
    EXPECT_FALSE(ChapterOf("Dusk")["completed"].get<bool>());
}

// The last task pays the chapter's reward once: its currencies to their balances, another code (no
// currency of the title) a picture only. A chapter without tasks completes and pays when it starts.
TEST_F(CampaignFunctionsTest, AChapterIsPaidOnceWhenItCompletes) {
    ASSERT_FALSE(Run(sandbox::kCreateCampaign).Error);
    // Builds a new store on each call, so it sees what the scripts have written since the last
    // one. The currency must be present in the balances.
    const auto balance = [&](const char* code) {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(),
                                             *sandbox.PlayerOfSession(ticket), sandbox::SandboxBackend::Now())
            .Balances()
            .at(code);
    };
    const std::int32_t gold = balance("GD");
    ASSERT_EQ(Outcome(sandbox::kStartChapter, "Dawn", ""), "");
    ASSERT_EQ(Outcome(sandbox::kUpdateCampaign, "Dawn", "1"), "");
    // One of two tasks is done, so nothing is paid yet.
    EXPECT_EQ(balance("GD"), gold);
    ASSERT_EQ(Outcome(sandbox::kUpdateCampaign, "Dawn", "1"), "");
    EXPECT_EQ(balance("GD"), gold + 500);
    // The refused third update must not pay again: the gain stays 500, not 1000.
    EXPECT_NE(Outcome(sandbox::kUpdateCampaign, "Dawn", "1"), "");
    EXPECT_EQ(balance("GD"), gold + 500);

    // Chapters open in order, so "Dusk" has to be completed before "Night" can start. It has no
    // reward to pay.
    ASSERT_EQ(Outcome(sandbox::kStartChapter, "Dusk", ""), "");
    ASSERT_EQ(Outcome(sandbox::kUpdateCampaign, "Dusk", "1"), "");
    const std::int32_t gems = balance("GM");
    // With no tasks to wait for, this one call starts, completes and pays the chapter.
    ASSERT_EQ(Outcome(sandbox::kStartChapter, "Night", ""), "");
    EXPECT_TRUE(ChapterOf("Night")["completed"].get<bool>());
    EXPECT_EQ(balance("GM"), gems + 7);
    EXPECT_EQ(Outcome(sandbox::kStartChapter, "Night", ""),
              std::string(sandbox::kChapterCompleted) + ": Night");
    // A repeated start is refused, so the gain stays 7 rather than 14.
    EXPECT_EQ(balance("GM"), gems + 7);
}

TEST_F(CampaignFunctionsTest, WithoutACampaignNothingIsWritten) {
    EXPECT_EQ(Outcome(sandbox::kStartChapter, "Dawn", ""), sandbox::kNoCampaign);
    EXPECT_EQ(Outcome(sandbox::kUpdateCampaign, "Dawn", "1"), sandbox::kNoCampaign);
    // Creation takes no argument, so even a plain string is refused before anything is stored.
    EXPECT_EQ(Run(sandbox::kCreateCampaign, Json("x")).Error->Error, "InvalidArgument");
    EXPECT_TRUE(Document().is_null());
}

TEST(CampaignContentTest, UnusableChaptersCreateNothing) {
    // One task plus 1000 more makes 1001, a count the backend refuses. The text is built in place
    // by a lambda that is called at once.
    const std::string tooMany = R"({"Chapters": [{"name": "A", "tasks": [)" + [] {
        std::string tasks = "{}";
        for (int i = 0; i < 1000; ++i)
            tasks += ",{}";
        return tasks;
    }() + "]}]}";
    // In order: no chapters, tasks that are not a list, a task that is not an object, a repeated
    // name, a missing name, a section that is not an object, and too many tasks.
    for (const std::string& section :
         {std::string(R"({"Chapters": []})"), std::string(R"({"Chapters": [{"name": "A", "tasks": 1}]})"),
          std::string(R"({"Chapters": [{"name": "A", "tasks": [1]}]})"),
          std::string(R"({"Chapters": [{"name": "A", "tasks": []}, {"name": "A", "tasks": []}]})"),
          std::string(R"({"Chapters": [{"tasks": []}]})"), std::string(R"([1, 2])"), tooMany}) {
        // Cut to 80 characters, since the last section would otherwise flood the trace.
        SCOPED_TRACE(section.substr(0, 80));
        Json content = AnnContent();
        content["campaign"] = Json::parse(section);
        // Each section needs its own world, because the content is handed over when the world is
        // built.
        TestWorld world{WithContent(content)};
        const std::string ticket = SignIn(world.sandbox());
        ExecuteCloudScriptRequest request;
        // No argument is set, so the error can only come from the content.
        request.FunctionName = std::string(sandbox::kCreateCampaign);
        auto reply = world.sandbox().ExecuteCloudScript(ticket, request);
        ASSERT_TRUE(reply.ok());
        ASSERT_TRUE(reply.value().Error);
        EXPECT_EQ(reply.value().Error->Error, "InvalidContent");
        // The player's data must stay empty: a bad chapter stops the whole creation, not just its
        // own entry.
        EXPECT_TRUE(world.sandbox().GetUserReadOnlyData(ticket, {"Campaign"}).value().empty());
    }
}

} // namespace
} // namespace sandbox_test
