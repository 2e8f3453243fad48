/*
 * Turns a call into an HTTP request, sends it and gives the outcome to one of two callbacks. Both
 * request methods build the request and hand it to Start, which keeps it with its callbacks in a
 * shared Attempt, unless the request is refused up front. Try sends it and OnAnswer decides: a
 * network error leads back to Try after a pause while retries remain, and other outcomes end in
 * the success callback or in Fail. Nothing is shared between Attempts, so requests can overlap.
 */
#include "core/RequestHandler.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "platform/http/HttpClient.h"

#include <cctype>
#include <memory>
#include <utility>

namespace game {

namespace {

namespace http = platform::http;

// One request over all its tries. The callback given to the client and the waiting routine hold it
// by shared pointer, so the retry count and the callbacks survive the pauses.
struct Attempt {
    http::HttpRequest request;
    int retriesLeft = RequestHandler::kRetries;
    std::string shown; // method and address as the log may show them
    RequestHandler::SuccessAction successAction;
    RequestHandler::FailedAction failedAction;
};

// Percent-encoding of RFC 3986 (a space is %20), for query and form values alike.
std::string Encoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would be undefined for isalnum and would index
    // outside kHex. An ampersand, 0x26, takes digits 2 and 6 and becomes %26.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string LowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The map yields the pairs sorted by name, so b=2 and a=x&y give a=x%26y&b=2. Encoding each part
// before joining keeps a & or = inside a value from splitting it. No fields give an empty string.
std::string Joined(const RequestHandler::Fields& fields) {
    std::string joined;
    for (const auto& [name, value] : fields)
        joined += (joined.empty() ? "" : "&") + Encoded(name) + "=" + Encoded(value);
    return joined;
}

void Fail(const Attempt& attempt, const std::string& message) {
    if (attempt.failedAction)
        attempt.failedAction(message);
    engine::Log::Error("RequestHandler: {} failed: {}", attempt.shown, message);
}

void Try(std::shared_ptr<Attempt> attempt);

// The pointer is taken by value so that the suspended routine owns a share; a reference could
// dangle by the time the pause ends.
engine::Routine RetryAfterPause(std::shared_ptr<Attempt> attempt) {
    co_await engine::WaitForSecondsRealtime{RequestHandler::kRetryDelaySeconds};
    Try(std::move(attempt));
}

void OnAnswer(const std::shared_ptr<Attempt>& attempt, const http::HttpResponse& response) {
    if (!response.error.empty()) {
        // The first try is not counted, so three retries mean four tries: at worst about 46 s,
        // from four timeouts of 10 s and three pauses of 2 s.
        if (attempt->retriesLeft > 0) {
            --attempt->retriesLeft;
            engine::Log::Message("RequestHandler: {} failed ({}); trying again", attempt->shown,
                                 response.error);
            engine::Engine::Current().routines().Start(RetryAfterPause(attempt));
            return;
        }
        Fail(*attempt, response.error);
        return;
    }
    engine::Log::Message("RequestHandler: {} answered {}", attempt->shown, response.status);
    // The server has answered here, so a status such as 500 ends the request even with retries
    // left.
    if (!response.ok()) {
        Fail(*attempt, "HTTP error " + std::to_string(response.status));
        return;
    }
    auto json = engine::ParseJson(response.body);
    if (!json) {
        // An answer that is not JSON is the peer's fault: it goes to the failure path, not to a reader
        // that expects a document.
        Fail(*attempt, "the answer is not JSON: " + json.error());
        return;
    }
    // The action gets a reference to a local document, so it must copy whatever it keeps after
    // returning.
    if (attempt->successAction)
        attempt->successAction(*json);
}

void Try(std::shared_ptr<Attempt> attempt) {
    // Looked up for each try, so a retry goes through the client that is current by then.
    http::HttpClient* client = http::CurrentHttp();
    if (!client) {
        Fail(*attempt, "no HTTP client");
        return;
    }
    engine::Log::Message("RequestHandler: {}", attempt->shown);
    http::HttpOptions options;
    options.timeoutSeconds = RequestHandler::kTimeoutSeconds;
    options.maxRedirects = RequestHandler::kMaxRedirects;
    // The request is not moved out of the attempt, because a retry sends it again.
    client->Send(attempt->request, options,
                 [attempt](const http::HttpResponse& response) { OnAnswer(attempt, response); });
}

// Failures, like answers, never come inside the call that asked.
engine::Routine FailNextFrame(std::shared_ptr<Attempt> attempt, std::string message) {
    co_await engine::NextFrame{};
    Fail(*attempt, message);
}

void Start(http::HttpRequest request, RequestHandler::SuccessAction successAction,
           RequestHandler::FailedAction failedAction) {
    auto attempt = std::make_shared<Attempt>();
    attempt->shown = request.method + " " + http::LoggableUrl(request.url);
    attempt->successAction = std::move(successAction);
    attempt->failedAction = std::move(failedAction);
    // A request that can never be sent is not a network error: it fails at once, without retries.
    if (std::string refusal = http::RefusalOf(request, http::HttpOptions{}); !refusal.empty()) {
        engine::Engine::Current().routines().Start(FailNextFrame(attempt, std::move(refusal)));
        return;
    }
    // Moved only now, since the log text and the refusal check above read the request.
    attempt->request = std::move(request);
    Try(std::move(attempt));
}

http::HttpHeaders HeadersOf(const RequestHandler::Fields& headers, const std::string& contentType) {
    http::HttpHeaders list;
    bool typed = false;
    for (const auto& [name, value] : headers) {
        list.emplace_back(name, value);
        // Header names ignore case, so a caller's "content-type" also counts and suppresses the
        // default.
        typed = typed || LowerCase(name) == "content-type";
    }
    if (!typed)
        list.emplace_back("Content-Type", contentType);
    return list;
}

} // namespace

void RequestHandler::RequestAPIBody(const std::string& url, const std::string& method, const Fields& headers,
                                    const Fields& param, const engine::Json& body,
                                    SuccessAction successAction, FailedAction failedAction) {
    http::HttpRequest request;
    request.method = method;
    request.url = url;
    // An address that already has a query is extended: /list?x=1 with y=2 becomes /list?x=1&y=2.
    if (!param.empty())
        request.url += (url.find('?') == std::string::npos ? "?" : "&") + Joined(param);
    request.headers = HeadersOf(headers, "application/json");
    request.body = engine::DumpJson(body);
    Start(std::move(request), std::move(successAction), std::move(failedAction));
}

void RequestHandler::RequestAPIForm(const std::string& url, const std::string& method, const Fields& headers,
                                    const Fields& smipleForm, SuccessAction successAction,
                                    FailedAction failedAction) {
    http::HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers = HeadersOf(headers, "application/x-www-form-urlencoded");
    request.body = Joined(smipleForm);
    Start(std::move(request), std::move(successAction), std::move(failedAction));
}

} // namespace game
