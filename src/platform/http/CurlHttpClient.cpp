/*
 * Runs HTTP requests on one libcurl multi handle that moves forward once per engine poll. Send
 * only records a refusal or starts a Transfer; Poll later gathers refusals, finished transfers and
 * overdue ones into a local list and then calls their callbacks. The transfers_ map owns each
 * Transfer while libcurl holds raw pointers to it, so Release must detach the handle before the
 * map entry is erased. No member is locked, so calls belong on the thread that polls.
 */
#include "platform/http/CurlHttpClient.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace platform::http {

// One request in flight. libcurl keeps its address for the callbacks, so it lives behind a
// unique_ptr and must not move.
struct CurlHttpClient::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    std::size_t maxBytes = 0;
    double dueAt = 0;
    // libcurl reports a body stopped by OnBody as a plain write error; this flag lets Poll name
    // the size limit instead.
    bool tooLarge = false;
    HttpResponse response;
    std::function<void(const HttpResponse&)> onAnswer;

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        // Tested before appending, so the stored body never passes the limit: with maxBytes 10 and
        // 8 bytes held, a chunk of 2 is kept and a chunk of 3 aborts. This also covers responses
        // that announce no length.
        if (transfer.response.body.size() + bytes > transfer.maxBytes) {
            transfer.tooLarge = true;
            return 0; // aborts the transfer
        }
        transfer.response.body.append(data, bytes);
        return bytes;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        std::string line(data, bytes);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // Each response of a redirect chain starts with its status line; only the last one's headers count.
        if (line.starts_with("HTTP/")) {
            transfer.response.headers.clear();
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            const auto start = value.find_first_not_of(" \t");
            value = start == std::string::npos ? std::string() : value.substr(start);
            transfer.response.headers.emplace_back(line.substr(0, colon), std::move(value));
        }
        // A count other than the one received would make libcurl fail the transfer, so skipped
        // lines are reported as consumed too.
        return bytes;
    }
};

namespace {

std::string Joined(const std::vector<std::string>& schemes) {
    std::string joined;
    for (const auto& scheme : schemes)
        joined += (joined.empty() ? "" : ",") + scheme;
    return joined;
}

} // namespace

CurlHttpClient::CurlHttpClient(engine::Engine& engine) : engine_(engine) {
    // Being a function-local static, the global start runs once per process however many clients
    // are made. If it failed, multi_ stays null and Send refuses each request.
    static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialized)
        engine::Log::Failure("HTTP: libcurl could not start; every request fails");
    multi_ = initialized ? curl_multi_init() : nullptr;
    poller_ = engine_.pollers.Add([this] { Poll(); });
}

CurlHttpClient::~CurlHttpClient() {
    // The poller captures this, so it goes first; no Poll can then reach a half-destroyed client.
    engine_.pollers.Remove(poller_);
    for (auto& [id, transfer] : transfers_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
        curl_easy_cleanup(transfer->easy);
        curl_slist_free_all(transfer->headerList);
    }
    transfers_.clear();
    if (multi_)
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
    // Another client may have become current in the meantime, and that one must stay set.
    if (CurrentHttp() == this)
        SetCurrentHttp(nullptr);
}

RequestId CurlHttpClient::Send(HttpRequest request, HttpOptions options,
                               std::function<void(const HttpResponse&)> onAnswer) {
    // The id is taken before the checks, so a refused request can be cancelled like one in flight.
    const RequestId id = nextId_++;
    std::string refusal = RefusalOf(request, options);
    if (refusal.empty() && !multi_)
        refusal = "libcurl is not available";
    if (!refusal.empty()) {
        engine::Log::Failure("HTTP: {} {} refused: {}", request.method, LoggableUrl(request.url), refusal);
        // The callback waits for the next Poll, because an answer must not arrive inside Send.
        refused_.push_back(Refused{id, std::move(refusal), std::move(onAnswer)});
        return id;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->url = LoggableUrl(request.url); // for the log only
    transfer->maxBytes = options.maxResponseBytes;
    // A negative limit counts as 0, which makes the request due at the next Poll.
    transfer->dueAt = engine_.clock().realtimeSinceStartup() + std::max(0.0, options.timeoutSeconds);
    transfer->onAnswer = std::move(onAnswer);
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    const std::string schemes = Joined(options.allowedSchemes);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, schemes.c_str());
    // Redirect targets get the same scheme list; otherwise a server could lead the request to a
    // scheme the caller did not allow.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, schemes.c_str());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, std::max(0L, options.maxRedirects));
    // Keeps libcurl from using process-wide signals for its timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes));
    if (request.method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (request.method != "GET")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (!request.body.empty() || (request.method != "GET" && request.method != "HEAD")) {
        // The size must be set before the body: COPYPOSTFIELDS copies at once and without a size
        // would stop at the first zero byte. The copy is needed because request ends with this
        // call.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // libcurl refers to this list without copying it, so the transfer keeps it until Release.
    for (const auto& [name, value] : request.headers)
        transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
    if (transfer->headerList)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    // Lets Poll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    // Moving the unique_ptr leaves the Transfer at the address libcurl was given.
    transfers_.emplace(id, std::move(transfer));
    return id;
}

bool CurlHttpClient::Cancel(RequestId id) {
    if (std::erase_if(refused_, [&](const Refused& refused) { return refused.id == id; }) > 0)
        return true;
    auto found = transfers_.find(id);
    if (found == transfers_.end())
        return false;
    Release(multi_, found->second.get());
    transfers_.erase(found);
    return true;
}

// Ends a transfer and queues its answer in due without calling it. The callback is moved out
// before the erase destroys the Transfer that holds it.
void CurlHttpClient::Finish(
    RequestId id, std::vector<std::pair<std::function<void(const HttpResponse&)>, HttpResponse>>& due,
    HttpResponse response) {
    auto found = transfers_.find(id);
    if (found == transfers_.end())
        return;
    Release(multi_, found->second.get());
    due.emplace_back(std::move(found->second->onAnswer), std::move(response));
    transfers_.erase(found);
}

void CurlHttpClient::Poll() {
    // Answers are gathered first and given last: a callback may send or cancel.
    std::vector<std::pair<std::function<void(const HttpResponse&)>, HttpResponse>> due;
    for (Refused& refused : refused_)
        due.emplace_back(std::move(refused.onAnswer), HttpResponse{.error = std::move(refused.error)});
    refused_.clear();
    // Refusals are already in due by now, so they are answered even when libcurl never started.
    if (multi_ && !transfers_.empty()) {
        auto* multi = static_cast<CURLM*>(multi_);
        int running = 0;
        // Does the work that is possible now and returns without waiting for the network.
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (!transfer)
                continue;
            // Starts empty, so a failed transfer answers with its error alone; headers and a
            // partial body stay behind in the Transfer.
            HttpResponse response;
            const CURLcode code = message->data.result;
            if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                response.error =
                    "the response is larger than " + std::to_string(transfer->maxBytes) + " bytes";
            } else if (code != CURLE_OK) {
                response.error = curl_easy_strerror(code);
            } else {
                response = std::move(transfer->response);
                // Must come before Finish, which frees the easy handle and with it the message.
                curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &response.status);
            }
            if (!response.error.empty())
                engine::Log::Failure("HTTP: {} failed: {}", transfer->url, response.error);
            Finish(transfer->id, due, std::move(response));
        }
        const double now = engine_.clock().realtimeSinceStartup();
        // Ids are collected first because Finish erases from the map being walked. Transfers
        // completed above have already left it, so an answer that arrives in the same poll as its
        // deadline still counts.
        std::vector<RequestId> late;
        for (const auto& [id, transfer] : transfers_)
            if (now + engine::kTimeEpsilon >= transfer->dueAt)
                late.push_back(id);
        for (RequestId id : late) {
            engine::Log::Failure("HTTP: {} timed out", transfers_.at(id)->url);
            Finish(id, due, HttpResponse{.error = "the request timed out"});
        }
    }
    // Only the local list is walked here, so callbacks may change refused_ and transfers_; a
    // request refused during this loop is answered by the next Poll.
    for (auto& [onAnswer, response] : due)
        if (onAnswer)
            onAnswer(response);
}

void CurlHttpClient::Release(void* multi, Transfer* transfer) {
    // libcurl wants a handle out of the multi before its cleanup, and the header list must outlast
    // the handle that refers to it.
    curl_multi_remove_handle(static_cast<CURLM*>(multi), transfer->easy);
    curl_easy_cleanup(transfer->easy);
    curl_slist_free_all(transfer->headerList);
    transfer->easy = nullptr;
    transfer->headerList = nullptr;
}

} // namespace platform::http
