// The title's news of the sandbox: the content's items in their order, the count asked for, a body kept
// as text, items that do not read, and the repository's own news.
#include "SandboxTestSupport.h"

#include "engine/DateText.h"
#include "sandbox/backend/SandboxContent.h"

#include <gmock/gmock.h>

namespace sandbox_test {
namespace {

using platform::backend::TitleNewsItem;

std::vector<std::string> Titles(const Reply<std::vector<TitleNewsItem>>& reply) {
    EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
    std::vector<std::string> titles;
    if (reply.ok())
        for (const auto& item : reply.value())
            titles.push_back(item.Title);
    return titles;
}

TEST(TitleNewsTest, TheItemsComeInTheContentsOrderUpToTheCountAskedFor) {
    TestWorld world{WithContent(Json::parse(R"({"news": [
        {"NewsId": "a", "Timestamp": "12/20/2026 9:00:00 AM", "Title": "First", "Body": "plain words"},
        {"Title": "Second", "Body": {"messageType": "Update", "messageHint": "h", "messageBody": "b"}},
        "not an item",
        {"Body": "no title"},
        {"Title": "Bad time", "Timestamp": "yesterday"},
        {"Title": "Third"}
    ]})"))};
    SandboxBackend& sandbox = world.sandbox();
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "news item").size(), 3u);
    const std::string ticket = GuestSession(sandbox, "news-device");

    const auto all = sandbox.GetTitleNews(ticket, 10);
    EXPECT_THAT(Titles(all), testing::ElementsAre("First", "Second", "Third"));
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value()[0].NewsId, "a");
    EXPECT_EQ(engine::ToInvariantText(all.value()[0].Timestamp), "12/20/2026 9:00:00 AM");
    EXPECT_EQ(all.value()[0].Body, "plain words");
    // A structured body is served as its JSON text; an item without one has an empty body.
    EXPECT_EQ(all.value()[1].Body, R"({"messageType":"Update","messageHint":"h","messageBody":"b"})");
    EXPECT_EQ(all.value()[2].Body, "");
    EXPECT_NE(all.value()[1].NewsId, all.value()[2].NewsId);

    EXPECT_THAT(Titles(sandbox.GetTitleNews(ticket, 2)), testing::ElementsAre("First", "Second"));
    EXPECT_THAT(Titles(sandbox.GetTitleNews(ticket, 100)), testing::SizeIs(3));
    for (std::int32_t count : {0, -1, 101})
        EXPECT_EQ(ErrorOf(sandbox.GetTitleNews(ticket, count)), "InvalidParams") << count;
    EXPECT_EQ(ErrorOf(sandbox.GetTitleNews("not-a-ticket", 10)), "NotAuthenticated");
}

TEST(TitleNewsTest, WithoutANewsSectionOrWithABadOneThereAreNoNews) {
    for (const char* content : {R"({})", R"({"news": {"Title": "not a list"}})"}) {
        SCOPED_TRACE(content);
        TestWorld world{WithContent(Json::parse(content))};
        const std::string ticket = GuestSession(world.sandbox(), "news-device");
        EXPECT_THAT(Titles(world.sandbox().GetTitleNews(ticket, 10)), testing::IsEmpty());
    }
}

// The repository's news: three status messages, one of a type no sprite is named after, and a plain
// text last, which the news panel ends on.
TEST(TitleNewsTest, TheRepositorysNewsHoldThreeStatusMessagesAndAPlainTextLast) {
    TestWorld world;
    const std::string ticket = GuestSession(world.sandbox(), "news-device");
    const auto news = world.sandbox().GetTitleNews(ticket, 10);
    ASSERT_THAT(Titles(news), testing::SizeIs(4));
    std::vector<std::string> types;
    for (std::size_t i = 0; i < 3; ++i) {
        auto body = engine::ParseJson(news.value()[i].Body);
        ASSERT_TRUE(body && body->is_object()) << news.value()[i].Body;
        types.push_back(body->value("messageType", ""));
    }
    EXPECT_THAT(types, testing::ElementsAre("Event", "Update", "Survey"));
    EXPECT_FALSE(engine::ParseJson(news.value()[3].Body).ok());
    EXPECT_TRUE(world.log().Of(engine::LogType::Warning, "news").empty());
}

} // namespace
} // namespace sandbox_test
