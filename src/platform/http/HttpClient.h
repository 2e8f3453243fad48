#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::http {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
};

struct HttpOptions {
    // Measured on the engine's clock from the call; the request is abandoned with an error after it.
    double timeoutSeconds = 30;
    // A response whose body would pass this is abandoned with an error, its body dropped.
    std::size_t maxResponseBytes = 16 * 1024 * 1024;
    // Lower-case schemes a URL may have; any other is refused before anything is sent.
    std::vector<std::string> allowedSchemes{"http", "https"};
    // Redirects followed before the request fails.
    long maxRedirects = 5;
};

struct HttpResponse {
    long status = 0; // 0 when no response came
    HttpHeaders headers;
    std::string body;
    std::string error; // empty when a response came in full

    // A full response with a 2xx status.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

using RequestId = std::uint64_t;

// Requests over HTTP. Every request answers exactly once, on the main thread from the engine's
// per-frame poller, never inside Send: a refused one too (its error says why). A cancelled request
// never answers, and a client destroyed with requests pending drops them without answering.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual RequestId Send(HttpRequest request, HttpOptions options,
                           std::function<void(const HttpResponse&)> onAnswer) = 0;
    // False when the request is not pending (answered, cancelled or unknown).
    virtual bool Cancel(RequestId id) = 0;
};

// Why a request may not be sent under these options (a scheme not allowed, no host); empty when it may.
std::string RefusalOf(const HttpRequest& request, const HttpOptions& options);

// The address as a log may show it: scheme, host and path, without the user, password, query or
// fragment, which may carry keys and tokens; the log is mailed to support.
std::string LoggableUrl(const std::string& url);

// The HTTP client of the current run (set by the composition root; null when none).
HttpClient* CurrentHttp();
void SetCurrentHttp(HttpClient* client);

} // namespace platform::http
