#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// The one thread-safe hand-over in the client: worker threads (HTTP, mail, wallet) post work here and
// the engine runs it on the main thread at the start of the next frame. Workers keep a shared_ptr to
// the queue; once the engine closes it, later posts are dropped instead of reaching a dead engine.
class MainThreadQueue {
public:
    // Any thread. False when the queue is closed and the action was dropped.
    bool Post(std::function<void()> action);

    // Main thread: runs what was posted before the call, in posting order; actions posted meanwhile
    // wait for the next drain. An exception from an action is logged and the rest still run.
    std::size_t Drain();

    void Close();
    bool closed() const;
    std::size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    bool closed_ = false;
};

} // namespace engine
