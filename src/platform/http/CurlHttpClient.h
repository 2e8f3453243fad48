#pragma once

#include "engine/Event.h"
#include "platform/http/HttpClient.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {
class Engine;
}

namespace platform::http {

// HTTP over a libcurl multi handle that the engine's per-frame poller drives: no threads, no waits, so
// answers come on the main thread. Time limits run on the engine's clock. Holds a reference to the
// engine, which must outlive it; destroying it drops pending requests unanswered and, when it is the
// current HTTP client, clears that.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(engine::Engine& engine);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // Requests sent and not yet answered or cancelled.
    std::size_t pendingCount() const { return transfers_.size() + refused_.size(); }

    RequestId Send(HttpRequest request, HttpOptions options,
                   std::function<void(const HttpResponse&)> onAnswer) override;
    bool Cancel(RequestId id) override;

private:
    struct Transfer;
    struct Refused {
        RequestId id = 0;
        std::string error;
        std::function<void(const HttpResponse&)> onAnswer;
    };

    static void Release(void* multi, Transfer* transfer);
    void Poll();
    void Finish(RequestId id,
                std::vector<std::pair<std::function<void(const HttpResponse&)>, HttpResponse>>& due,
                HttpResponse response);

    engine::Engine& engine_;
    engine::EventToken poller_;
    void* multi_ = nullptr; // CURLM
    RequestId nextId_ = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
    std::vector<Refused> refused_;
};

} // namespace platform::http
