/*
 * Exercises the HTTP client against a local server, with all progress driven by engine frames.
 * SetUp defines the routes, and Fetch sends one request, steps frames until its callback runs and
 * hands back the response. Tests that cancel, destroy a client or send from a callback call Send
 * themselves, because they need the request id or several requests at once. The shared rules are
 * that Send never answers before it returns, that a request is answered at most once, and that
 * cancelling or destroying silences it.
 */
#include "platform/http/CurlHttpClient.h"

#include "support/LocalHttpServer.h"
#include "support/Stepping.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace platform::http;
using testing_support::LocalHttpServer;

class CurlHttpClientTest : public testing::Test {
protected:
    void SetUp() override {
        server.Route("/hello", {.status = 200, .body = "hello", .headers = {{"X-Kind", "greeting"}}});
        server.Route("/echo", {.status = 201, .body = "made"});
        // A held request gets no answer, which keeps it pending for the tests of time limits,
        // cancelling and destruction.
        server.Route("/slow", {.hold = true});
        server.Route("/large", {.status = 200, .body = std::string(64 * 1024, 'x')});
        // Leaves out the length, so the client cannot reject the body up front and has to count
        // while reading.
        server.Route("/stream", {.status = 200, .body = std::string(64 * 1024, 'y'), .unannounced = true});
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without its server.
        ASSERT_TRUE(server.Start());
    }

    // Sends and steps frames until the answer comes; nullopt when it never did.
    std::optional<HttpResponse> Fetch(HttpRequest request, HttpOptions options = {}) {
        std::optional<HttpResponse> answer;
        // The optional alone would hide a second answer, which would merely overwrite the first.
        int answers = 0;
        http().Send(std::move(request), std::move(options), [&](const HttpResponse& response) {
            answer = response;
            ++answers;
        });
        // Even a request refused at once must answer later, so that a caller has its request id
        // before its callback runs.
        EXPECT_FALSE(answer) << "answered inside Send";
        // A second of engine time, enough for a short time limit to run out, then frames of none.
        testing_support::AwaitPeer(
            world.engine(), [&] { return answer.has_value(); }, 60);
        // Two extra frames would expose a duplicate answer. Zero answers pass here, because the
        // caller sees that case as nullopt.
        world.engine().RunFrames(2);
        EXPECT_LE(answers, 1);
        return answer;
    }

    CurlHttpClient& http() { return world.http(); }

    // Declared before the server and so destroyed after it.
    testing_support::TestWorld world;
    LocalHttpServer server;
};

TEST_F(CurlHttpClientTest, AnswersWithStatusHeadersAndBodyOnTheMainThread) {
    // The test world's client is also the one that code without a reference finds through
    // CurrentHttp.
    ASSERT_EQ(CurrentHttp(), &world.http());
    auto answer = Fetch({.url = server.Url("/hello")});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok()) << answer->error;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "hello");
    EXPECT_NE(std::find(answer->headers.begin(), answer->headers.end(),
                        std::pair<std::string, std::string>{"X-Kind", "greeting"}),
              answer->headers.end());
    EXPECT_EQ(http().pendingCount(), 0u);
}

TEST_F(CurlHttpClientTest, SendsTheMethodHeadersAndBody) {
    auto answer = Fetch(
        {.method = "PUT", .url = server.Url("/echo"), .headers = {{"X-Token", "abc"}}, .body = "{\"a\":1}"});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 201);
    const auto received = server.received();
    // Exactly one request also shows that nothing was sent twice.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "PUT");
    EXPECT_EQ(received[0].path, "/echo");
    // The received headers are one block of text, so the header is searched for as a line
    // fragment.
    EXPECT_NE(received[0].headers.find("X-Token: abc"), std::string::npos);
    EXPECT_EQ(received[0].body, "{\"a\":1}");
}

// An HTTP error status is not a transport error: ok() is false, yet error stays empty and status
// and body are kept. Callers can tell the two apart by error.
TEST_F(CurlHttpClientTest, A404IsAFailureStatusWithItsBody) {
    auto answer = Fetch({.url = server.Url("/missing")});
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    EXPECT_TRUE(answer->error.empty());
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body, "not found");
}

TEST_F(CurlHttpClientTest, AbandonsARequestAfterItsTimeLimitOnTheEngineClock) {
    const double sentAt = world.engine().clock().realtimeSinceStartup();
    // Half a second fits well inside the 60 frames, about one second, that Fetch steps at first.
    auto answer = Fetch({.url = server.Url("/slow")}, {.timeoutSeconds = 0.5});
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    EXPECT_NE(answer->error.find("timed out"), std::string::npos);
    // The epsilon allows for summed frame times that land a hair below 0.5.
    EXPECT_GE(world.engine().clock().realtimeSinceStartup() - sentAt, 0.5 - engine::kTimeEpsilon);
    EXPECT_EQ(http().pendingCount(), 0u);
}

TEST_F(CurlHttpClientTest, DropsAResponseLargerThanTheLimit) {
    // Announced by its length, and found out only while reading.
    for (const char* path : {"/large", "/stream"}) {
        SCOPED_TRACE(path);
        auto answer = Fetch({.url = server.Url(path)}, {.maxResponseBytes = 1024});
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->ok());
        EXPECT_NE(answer->error.find("larger than 1024 bytes"), std::string::npos) << answer->error;
        // What was read before the limit was hit is discarded, so a caller never sees a truncated
        // body.
        EXPECT_TRUE(answer->body.empty());
    }

    // The limit is inclusive: 65536 bytes pass with a limit of 65536.
    auto whole = Fetch({.url = server.Url("/large")}, {.maxResponseBytes = 64 * 1024});
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->ok()) << whole->error;
    EXPECT_EQ(whole->body.size(), 64u * 1024u);
}

TEST_F(CurlHttpClientTest, RefusesAddressesItMayNotFetchWithoutSendingThem) {
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
    // Each entry must fail for its own reason. For instance "http:" followed directly by the
    // address lacks the two slashes that introduce a host, while a leading "//" has a host but no
    // scheme.
    const struct {
        std::string url;
        std::string error;
    } cases[] = {
        {"file:///etc/passwd", "scheme \"file\" is not allowed"},
        {"ftp://" + hostAndPort + "/hello", "scheme \"ftp\" is not allowed"},
        {"javascript:alert(1)", "scheme \"javascript\" is not allowed"},
        {"http:///hello", "has no host"},
        {"http:" + hostAndPort + "/hello", "has no host"},
        {"//" + hostAndPort + "/hello", "has no scheme"},
        {"", "has no scheme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto answer = Fetch({.url = c.url});
        ASSERT_TRUE(answer);
        // Status 0 means that no HTTP response was received.
        EXPECT_EQ(answer->status, 0);
        EXPECT_NE(answer->error.find(c.error), std::string::npos) << answer->error;
    }
    // A scheme the caller narrows away is refused too.
    auto answer = Fetch({.url = server.Url("/hello")}, {.allowedSchemes = {"https"}});
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->error.find("scheme \"http\" is not allowed"), std::string::npos);
    // Several of the refused addresses name the running server, so an empty list proves that they
    // were turned down before any request left.
    EXPECT_TRUE(server.received().empty());
}

TEST_F(CurlHttpClientTest, ACancelledRequestNeverAnswers) {
    int answers = 0;
    const RequestId slow =
        http().Send({.url = server.Url("/slow")}, {}, [&](const HttpResponse&) { ++answers; });
    // The refusal is already decided but is delivered in a later frame, so this request can still
    // be cancelled.
    const RequestId refused = http().Send({.url = "ftp://x/"}, {}, [&](const HttpResponse&) { ++answers; });
    std::optional<HttpResponse> other;
    http().Send({.url = server.Url("/hello")}, {}, [&](const HttpResponse& response) { other = response; });
    // Has to come before the first frame runs, or the refusal would be delivered and answers would
    // become 1.
    EXPECT_TRUE(http().Cancel(refused));
    world.engine().RunFrames(2);
    // By now the request has had two frames to get going, so this covers cancelling one in
    // progress. The second call returns false because the id is no longer pending.
    EXPECT_TRUE(http().Cancel(slow));
    EXPECT_FALSE(http().Cancel(slow));
    EXPECT_TRUE(testing_support::AwaitPeer(world.engine(), [&] { return other.has_value(); }));
    // A late answer from either cancelled request would have a further second of frames to turn
    // up.
    world.engine().RunFrames(60);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(http().pendingCount(), 0u);
}

TEST_F(CurlHttpClientTest, ADestroyedClientDropsItsPendingRequestsUnanswered) {
    int answers = 0;
    {
        // A second client on the same engine, whose scope ends while the held request is still
        // open.
        CurlHttpClient own(world.engine());
        own.Send({.url = server.Url("/slow")}, {}, [&](const HttpResponse&) { ++answers; });
        own.Send({.url = "ftp://x/"}, {}, [&](const HttpResponse&) { ++answers; });
        world.engine().RunFrames(1);
        EXPECT_EQ(answers, 1); // the refusal
    }
    // The engine keeps running without the client, so nothing the client had attached to the frame
    // loop may still call back.
    world.engine().RunFrames(5);
    EXPECT_EQ(answers, 1);
    // The short-lived client neither replaced the current one nor cleared it on destruction.
    EXPECT_EQ(CurrentHttp(), &world.http());
}

TEST_F(CurlHttpClientTest, ACallbackMaySendAgain) {
    std::optional<HttpResponse> second;
    // Send is re-entered while the client is delivering an answer, so its set of requests has to
    // tolerate growing at that point.
    http().Send({.url = server.Url("/missing")}, {}, [&](const HttpResponse&) {
        http().Send({.url = server.Url("/hello")}, {},
                    [&](const HttpResponse& response) { second = response; });
    });
    ASSERT_TRUE(testing_support::AwaitPeer(world.engine(), [&] { return second.has_value(); }));
    EXPECT_EQ(second->body, "hello");
}

} // namespace
