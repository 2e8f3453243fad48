/*
 * Sends requests through RequestHandler to a local server and checks what goes over the wire, what
 * comes back and what is logged. Both callbacks write into one Outcome, and Await steps the engine
 * until one has run, then a little longer to catch a second call. An HTTP error status or an
 * unreadable answer ends a request at once, while a failed transfer is tried again after a pause
 * on the engine clock. Several tests also search the whole log for keys and form values that must
 * not appear there.
 */
#include "core/RequestHandler.h"
#include "engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/Stepping.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

using game::RequestHandler;
using testing::HasSubstr;
using testing_support::LocalHttpServer;

// What one request ended in: the JSON of a success or the message of a failure.
struct Outcome {
    // Set by success, as failure is by a failed request. Both count into calls, so a request that
    // reported twice, or in both ways, ends with 2.
    std::optional<engine::Json> json;
    std::optional<std::string> failure;
    int calls = 0;
    bool done() const { return calls > 0; }
};

class RequestHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        // The query must arrive encoded and ordered like this: key before page, although the test
        // passes page first, with the accented letter as two UTF-8 bytes and the space as %20.
        server.Route("/items?key=s%C3%A9cret%20key&page=2",
                     {.status = 200, .body = R"({"items":[1,2],"next":null})"});
        server.Route("/token", {.status = 200, .body = R"({"token":"t"})"});
        server.Route("/broken", {.status = 500, .body = R"({"error":"down"})"});
        server.Route("/text", {.status = 200, .body = "<html>not json</html>"});
        // A chain of redirects: /hop/N sends on to /hop/N-1; /hop/0 answers.
        server.Route("/hop/0", {.status = 200, .body = R"({"hops":0})"});
        // Goes one hop beyond the limit, so that the overlong chain fails for its length and not
        // for a missing route.
        for (int n = 1; n <= RequestHandler::kMaxRedirects + 1; ++n)
            server.Route("/hop/" + std::to_string(n),
                         {.status = 302, .headers = {{"Location", "/hop/" + std::to_string(n - 1)}}});
        ASSERT_TRUE(server.Start());
    }

    RequestHandler::SuccessAction OnSuccess() {
        return [this](const engine::Json& json) {
            outcome.json = json;
            ++outcome.calls;
        };
    }
    RequestHandler::FailedAction OnFailure() {
        return [this](const std::string& message) {
            outcome.failure = message;
            ++outcome.calls;
        };
    }
    void Await() {
        // Has to be called straight after the request, before any frame runs; an answer already
        // present means the callback ran inside the request call.
        EXPECT_FALSE(outcome.done()) << "answered inside the call";
        ASSERT_TRUE(testing_support::AwaitPeer(
            world.engine(), [this] { return outcome.done(); }, 60));
        // Gives a second callback time to arrive, which the count below would reveal.
        world.engine().RunFrames(2);
        EXPECT_EQ(outcome.calls, 1);
    }
    // No log line, at any level, shows a header, a query or a form value: they may carry keys.
    void ExpectNoSecretsLogged(std::initializer_list<const char*> secrets) {
        for (const auto& entry : world.log().entries())
            for (const char* secret : secrets)
                EXPECT_THAT(entry.message, testing::Not(HasSubstr(secret))) << entry.message;
    }

    testing_support::TestWorld world;
    LocalHttpServer server;
    Outcome outcome;
};

TEST_F(RequestHandlerTest, BodyRequestSendsJsonQueryAndHeadersAndAnswersWithTheParsedNode) {
    // The key's text is split into two literals because the c after \xA9 is a hex digit and would
    // be read as part of the escape.
    RequestHandler::RequestAPIBody(server.Url("/items"), "POST", {{"Authorization", "Bearer abc123"}},
                                   {{"page", "2"},
                                    {"key", "s\xC3\xA9"
                                            "cret key"}},
                                   engine::Json{{"hero", "Ann"}, {"level", 3}}, OnSuccess(), OnFailure());
    Await();
    ASSERT_TRUE(outcome.json) << outcome.failure.value_or("");
    EXPECT_EQ((*outcome.json)["items"], engine::Json::array({1, 2}));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_THAT(received[0].headers, HasSubstr("Authorization: Bearer abc123"));
    EXPECT_THAT(received[0].headers, HasSubstr("Content-Type: application/json"));
    EXPECT_EQ(received[0].body, R"({"hero":"Ann","level":3})");
    // The logged address is the one without the query, though the request itself carried it.
    EXPECT_TRUE(world.log().Contains("RequestHandler: POST " + server.Url("/items") + " answered 200"));
    // "cret" is the stretch of the key that reads the same encoded or not, so it finds a leak in
    // either form.
    ExpectNoSecretsLogged({"abc123", "cret", "page="});
}

TEST_F(RequestHandlerTest, FormRequestSendsEncodedFieldsWithoutQuery) {
    RequestHandler::RequestAPIForm(server.Url("/token"), "POST", {}, {{"grant", "a b&c"}, {"user", "ann"}},
                                   OnSuccess(), OnFailure());
    Await();
    ASSERT_TRUE(outcome.json) << outcome.failure.value_or("");
    EXPECT_EQ((*outcome.json)["token"], "t");
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/token");
    EXPECT_THAT(received[0].headers, HasSubstr("Content-Type: application/x-www-form-urlencoded"));
    // The space becomes %20 and the & inside the value %26, which leaves the bare & to separate
    // fields.
    EXPECT_EQ(received[0].body, "grant=a%20b%26c&user=ann");
    ExpectNoSecretsLogged({"grant", "ann"});
}

TEST_F(RequestHandlerTest, HttpErrorsAndBadAnswersFailOnceWithoutRetries) {
    struct Case {
        const char* path;
        const char* failure;
    };
    for (const Case& c :
         {Case{"/broken", "HTTP error 500"}, Case{"/text", "not JSON"}, Case{"/missing", "HTTP error 404"}}) {
        SCOPED_TRACE(c.path);
        outcome = {};
        world.log().Clear();
        // The server's list grows over all cases, so each one compares with the count before it.
        const auto before = server.received().size();
        RequestHandler::RequestAPIBody(server.Url(c.path), "GET", {}, {}, engine::Json::object(), OnSuccess(),
                                       OnFailure());
        Await();
        EXPECT_FALSE(outcome.json);
        ASSERT_TRUE(outcome.failure);
        EXPECT_THAT(*outcome.failure, HasSubstr(c.failure));
        // Twice the retry pause is long enough for a first retry to show up in the server's count.
        world.engine().RunFor(RequestHandler::kRetryDelaySeconds * 2);
        EXPECT_EQ(server.received().size(), before + 1); // an HTTP error status is not retried
        EXPECT_EQ(world.log().Of(engine::LogType::Error, c.failure).size(), 1u);
    }
}

TEST_F(RequestHandlerTest, FollowsUpToThirtyTwoRedirects) {
    // 32 and 33 are written out and not taken from kMaxRedirects, so a change of that limit has to
    // be matched here.
    RequestHandler::RequestAPIBody(server.Url("/hop/32"), "GET", {}, {}, engine::Json::object(), OnSuccess(),
                                   OnFailure());
    Await();
    ASSERT_TRUE(outcome.json);
    EXPECT_EQ(*outcome.json, engine::Json::parse(R"({"hops":0})"));

    // One more fails the transfer (which, like any transfer failure, is then tried again).
    outcome = {};
    world.log().Clear();
    RequestHandler::RequestAPIBody(server.Url("/hop/33"), "GET", {}, {}, engine::Json::object(), OnSuccess(),
                                   OnFailure());
    const auto failedOnce = [this] { return world.log().Contains("trying again"); };
    ASSERT_TRUE(testing_support::AwaitPeer(world.engine(), failedOnce));
    // The first failure is not reported to the caller, because retries are still to come.
    EXPECT_FALSE(outcome.done());
    const auto tries = world.log().Of(engine::LogType::Log, "trying again");
    ASSERT_EQ(tries.size(), 1u);
    // Matches the word with a capital or a small first letter.
    EXPECT_THAT(tries[0].message, HasSubstr("edirect"));
}

TEST_F(RequestHandlerTest, NetworkErrorsAreRetriedThreeTimesTwoSecondsApartOnTheEngineClock) {
    // A loopback port nobody listens on: every try is refused at once.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind pick a free one; getsockname then reads it back. The
    // socket never listens, and it is closed before the first request.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/items";
    close(probe);

    std::vector<double> sentAt;
    engine::Engine& engine = world.engine();
    // Notes the engine time of each line that announces a try. The comparison is exact and uses
    // the address without its query, so the "?key=zz9" added below does not spoil the match.
    auto token = engine.logger().messageReceived.Add([&](const engine::LogEntry& entry) {
        if (entry.message == "RequestHandler: GET " + url)
            sentAt.push_back(engine.clock().realtimeSinceStartup());
    });
    RequestHandler::RequestAPIBody(url + "?key=zz9", "GET", {}, {}, engine::Json::object(), OnSuccess(),
                                   OnFailure());
    // Each refusal comes in wall-clock time; between tries the engine clock must run the pause.
    while (!outcome.done()) {
        // With n tries sent, this waits for n "trying again" lines, which means the nth was
        // refused, and then runs the engine until try n + 1 is noted. After the last try no such
        // line comes, and the finished outcome ends the wait instead.
        const auto tries = sentAt.size();
        ASSERT_TRUE(testing_support::AwaitPeer(engine, [&] {
            return outcome.done() || world.log().Of(engine::LogType::Log, "trying again").size() == tries;
        }));
        if (outcome.done())
            break;
        ASSERT_TRUE(engine.RunUntil([&] { return sentAt.size() > tries; }, 3.0));
    }
    // The listener refers to locals of this test, so it must be gone before they are.
    engine.logger().messageReceived.Remove(token);

    // The first try plus the retries: three retries make four times and three gaps.
    ASSERT_EQ(sentAt.size(), 1u + RequestHandler::kRetries);
    for (std::size_t i = 1; i < sentAt.size(); ++i) {
        EXPECT_GE(sentAt[i] - sentAt[i - 1], RequestHandler::kRetryDelaySeconds - engine::kTimeEpsilon);
        // The extra tenth of a second leaves room for the frames between the end of the pause and
        // the next send.
        EXPECT_LT(sentAt[i] - sentAt[i - 1], RequestHandler::kRetryDelaySeconds + 0.1);
    }
    EXPECT_FALSE(outcome.json);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "RequestHandler: GET " + url + " failed").size(), 1u);
    ExpectNoSecretsLogged({"zz9"});
}

TEST_F(RequestHandlerTest, AnAddressThatCannotBeSentFailsOnALaterFrameWithoutRetries) {
    RequestHandler::RequestAPIForm("ftp://127.0.0.1/x?key=zz9", "POST", {}, {}, OnSuccess(), OnFailure());
    EXPECT_FALSE(outcome.done());
    // Longer than all the pauses of a retried request together, so a retry would have shown by
    // now.
    world.engine().RunFor(RequestHandler::kRetryDelaySeconds * 4);
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.failure);
    EXPECT_THAT(*outcome.failure, HasSubstr("not allowed"));
    EXPECT_TRUE(server.received().empty());
    ExpectNoSecretsLogged({"zz9"});
    // Without a failure callback the log still has it.
    RequestHandler::RequestAPIForm("nonsense", "POST", {}, {}, {}, {});
    // Both callbacks are empty here, so the handler has to do without them and still log the
    // failure.
    world.engine().RunFrames(2);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "RequestHandler: POST nonsense failed").size(), 1u);
}

TEST(LoggableUrlTest, KeepsSchemeHostAndPathOnly) {
    struct Case {
        const char* url;
        const char* shown;
    };
    // An @ counts as the end of a user name and password only before the first slash of the path:
    // "user:pw@" is dropped, while "/p@q" is kept whole. The port stays, and the query and
    // fragment go.
    for (const Case& c :
         {Case{"https://api.example.org/v1/items?key=k&x=1", "https://api.example.org/v1/items"},
          Case{"https://user:pw@api.example.org:8443/a#frag", "https://api.example.org:8443/a"},
          Case{"http://h/p@q?token=t", "http://h/p@q"}, Case{"nonsense?key=k", "nonsense"},
          Case{"http://h", "http://h"}}) {
        EXPECT_EQ(platform::http::LoggableUrl(c.url), c.shown) << c.url;
    }
}

} // namespace
