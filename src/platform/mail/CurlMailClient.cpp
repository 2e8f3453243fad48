/*
 * Runs each accepted mail as one blocking libcurl SMTP session on a thread of its own and brings
 * the outcome back through the engine's main-thread queue. Send first joins threads that are done,
 * then either queues the reason for a refusal or moves the server, message and callback into a new
 * worker that calls Transfer. Workers never touch the client object: they hold shared pointers to
 * the queue and to the flags that abort transfers, silence late answers and mark a thread as
 * finished.
 */
#include "platform/mail/CurlMailClient.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

namespace platform::mail {

namespace {

// Packs three bytes into 24 bits and cuts them into four 6-bit digits: "Man" is 0x4D616E and gives
// "TWFu".
std::string Base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap for inputs of zero
    // or one byte.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {kDigits[n >> 18], kDigits[(n >> 12) & 63], kDigits[(n >> 6) & 63], kDigits[n & 63]};
    }
    // One or two bytes are left; the absent bits count as zero and '=' fills the group: "M" gives
    // "TQ==", "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {kDigits[n >> 18], kDigits[(n >> 12) & 63],
                i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=', '='};
    }
    return out;
}

// A header value as 7-bit text: one UTF-8 encoded word when it holds anything else.
std::string HeaderText(const std::string& text) {
    // Read as unsigned char, since a signed char would make bytes above 0x7F negative. Control
    // characters force encoding too. "Hi" passes unchanged, "é" (C3 A9) becomes
    // "=?UTF-8?B?w6k=?=".
    for (unsigned char c : text)
        if (c >= 0x80 || c < ' ')
            return "=?UTF-8?B?" + Base64(text) + "?=";
    return text;
}

// SMTP lines end in CRLF; a body written with "\n" gets them here.
std::string WithCrlf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "\n" that already follows "\r" is left alone, so text with CRLF does not end up with
        // "\r\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// libcurl calls this on the worker thread during the transfer. The untyped pointer is the one set
// as CURLOPT_XFERINFODATA and must point to a std::atomic<bool>.
int OnProgress(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0; // non-zero aborts
}

// Worker thread: one whole SMTP session, from connect to QUIT.
MailResult Transfer(const MailServer& server, const MailMessage& message, std::atomic<bool>* stopping) {
    CURL* easy = curl_easy_init();
    if (!easy)
        return {"libcurl could not start a transfer"};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string url = "smtp://" + server.host + ":" + std::to_string(server.port);
    const std::string from = "<" + message.from + ">";
    curl_slist* recipients = nullptr;
    std::string toHeader = "To: ";
    for (const auto& to : message.to) {
        // curl_slist_append copies the string, so the temporary may die at the end of the
        // statement.
        recipients = curl_slist_append(recipients, ("<" + to + ">").c_str());
        // "To: " is four characters long, so only a longer header already has an address and needs
        // the comma: "To: <a@x>, <b@x>".
        toHeader += (toHeader.size() > 4 ? ", <" : "<") + to + ">";
    }
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("From: <" + message.from + ">").c_str());
    headers = curl_slist_append(headers, toHeader.c_str());
    headers = curl_slist_append(headers, ("Subject: " + HeaderText(message.subject)).c_str());
    headers = curl_slist_append(headers, "MIME-Version: 1.0");

    curl_mime* mime = curl_mime_init(easy);
    curl_mimepart* text = curl_mime_addpart(mime);
    const std::string body = WithCrlf(message.body);
    curl_mime_data(text, body.data(), body.size());
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const auto& attachment : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_filedata(part, attachment.path.string().c_str());
        // Must follow curl_mime_filedata, which sets the part's file name to the path's last
        // component; this call replaces it.
        curl_mime_filename(part, attachment.fileName.c_str());
        curl_mime_type(part, attachment.contentType.c_str());
        curl_mime_encoder(part, "base64");
    }

    // libcurl copies string options, but keeps bare pointers to the lists, the mime tree, the
    // error buffer and the stop flag. Those must outlive curl_easy_perform.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp");
    // STARTTLS or nothing: the credentials never cross in the clear.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!server.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, server.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_USERNAME, server.username.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, server.password.c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
    // At least one second, because libcurl takes a timeout of 0 as no limit: 0.25 gives 1000 ms,
    // 30 gives 30000 ms.
    const long timeoutMs = static_cast<long>(std::max(1.0, server.timeoutSeconds) * 1000);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10000L));
    // Keeps libcurl from using signals for its timeouts, which does not work in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Progress calls are off by default; without this OnProgress would not run and the destructor
    // would wait for the transfer's timeout.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, stopping);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode code = curl_easy_perform(easy);
    MailResult result;
    if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
        if (errorBuffer[0] != '\0' && result.error != errorBuffer)
            result.error += std::string(": ") + errorBuffer;
    }
    // The easy handle does not own these, so they are freed by hand, on success and failure alike.
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(easy);
    return result;
}

} // namespace

CurlMailClient::CurlMailClient(engine::Engine& engine) : queue_(engine.mainThreadQueue()) {
    // On the main thread, before any worker exists: libcurl's global start is not safe to race.
    static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    // The static keeps the first outcome for the whole process, so each later client logs a failed
    // start again without retrying it.
    if (!initialized)
        engine::Log::Failure("Mail: libcurl could not start; every send fails");
}

// Answers are silenced before transfers are aborted, so an aborted send does not report its error
// to a caller.
CurlMailClient::~CurlMailClient() {
    alive_->store(false);
    stopping_->store(true);
    // A worker that has finished is still joinable, and destroying a joinable std::thread
    // terminates the process.
    for (Worker& worker : workers_)
        worker.thread.join();
    if (CurrentMail() == this)
        SetCurrentMail(nullptr);
}

// Answers a refused mail through the queue, so the callback does not run inside Send. The flag is
// captured instead of this, since the client may be gone when the queue runs.
void CurlMailClient::Answer(std::function<void(const MailResult&)> onDone, MailResult result) {
    queue_->Post([alive = alive_, onDone = std::move(onDone), result = std::move(result)] {
        if (alive->load() && onDone)
            onDone(result);
    });
}

// Called from Send alone, so a finished thread stays in the list until the next send or the
// destructor.
void CurlMailClient::JoinFinished() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.finished->load())
            return false;
        worker.thread.join();
        return true;
    });
}

void CurlMailClient::Send(MailServer server, MailMessage message,
                          std::function<void(const MailResult&)> onDone) {
    JoinFinished();
    if (std::string refusal = RefusalOf(server, message); !refusal.empty()) {
        Answer(std::move(onDone), MailResult{std::move(refusal)});
        return;
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([server = std::move(server), message = std::move(message), onDone = std::move(onDone),
                        queue = queue_, alive = alive_, stopping = stopping_, finished]() mutable {
        MailResult result = Transfer(server, message, stopping.get());
        // The password leaves this thread's memory with the server record, before the hand-over.
        server.password.assign(server.password.size(), '\0');
        queue->Post([alive, onDone = std::move(onDone), result = std::move(result)] {
            if (alive->load() && onDone)
                onDone(result);
        });
        // Set last, after the answer is posted, so that JoinFinished on the main thread has next
        // to nothing to wait for.
        finished->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(finished)});
}

} // namespace platform::mail
