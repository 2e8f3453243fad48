/*
 * Hands closures from posting threads to a draining one through a vector guarded by mutex_. Post
 * appends, Drain takes the whole vector out and runs it, and Close makes later posts fail and
 * discards what still waits.
 */
#include "engine/MainThreadQueue.h"

#include "engine/Log.h"

#include <exception>

namespace engine {

bool MainThreadQueue::Post(std::function<void()> action) {
    if (!action)
        return false;
    std::lock_guard lock(mutex_);
    if (closed_)
        return false;
    pending_.push_back(std::move(action));
    return true;
}

std::size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the queue under the lock, so the actions run unlocked and may call Post
        // themselves without deadlock.
        batch.swap(pending_);
    }
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Exception("Exception in main-thread action: {}", e.what());
        } catch (...) {
            Log::Exception("Unknown exception in main-thread action");
        }
    }
    return batch.size();
}

void MainThreadQueue::Close() {
    // Declared before the lock, so the dropped actions are destroyed after the mutex is released
    // and destructors of their captures may use the queue.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
}

bool MainThreadQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

} // namespace engine
