#pragma once

#include "platform/mail/MailClient.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
class Engine;
class MainThreadQueue;
} // namespace engine

namespace platform::mail {

// SMTP over libcurl, one worker thread per send: a send waits on the server for seconds, which the frame
// loop must not. The answer is posted to the engine's main-thread queue and given on the next frame.
// TLS is required (STARTTLS on the submission port) and the server's certificate is verified. Holds the
// engine's queue, not the engine; destroying the client aborts running sends, waits for their threads
// and drops their answers, and, when it is the current mail client, clears that.
class CurlMailClient final : public MailClient {
public:
    explicit CurlMailClient(engine::Engine& engine);
    ~CurlMailClient() override;
    CurlMailClient(const CurlMailClient&) = delete;
    CurlMailClient& operator=(const CurlMailClient&) = delete;

    void Send(MailServer server, MailMessage message, std::function<void(const MailResult&)> onDone) override;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void Answer(std::function<void(const MailResult&)> onDone, MailResult result);
    void JoinFinished();

    std::shared_ptr<engine::MainThreadQueue> queue_;
    // Read by answers on the main thread: false once the client is gone.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    // Read by workers: set to abort their transfers.
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<Worker> workers_; // main thread only
};

} // namespace platform::mail
