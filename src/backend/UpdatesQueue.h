#pragma once

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "platform/backend/BackendTypes.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

class PlayfabManager;

// A serial queue of backend updates: each one is a legacy script followed by a read of read-only player
// data, and the next one starts only after the previous one ended and 0.1 s of real time passed. An
// update runs the access check first; when the check does not pass the update ends (its pop-up is the
// check's own) and the queue goes on. A script that fails in transport is sent again, still ahead of the
// queued updates, after a pause of real time that doubles from kFirstRetryPause up to kMaxRetryPause; after
// kMaxAttempts sends it is dropped with an error logged. A failed read is logged and ends the update.
//
// Owned by the request layer; its loop runs as a routine on that owner and stops with it. Main thread.
class UpdatesQueue {
public:
    // The read-only data read after the script (exactly the required keys) and the update's param.
    using CompleteCallback =
        std::function<void(const platform::backend::UserData& data, const std::string& param)>;

    static constexpr double kPause = 0.1;           // real seconds after each update
    static constexpr double kFirstRetryPause = 1.0; // real seconds before the first re-send
    static constexpr double kMaxRetryPause = 30.0;
    static constexpr int kMaxAttempts = 6; // sends of one update, the first one included

    explicit UpdatesQueue(PlayfabManager& targetMono);
    ~UpdatesQueue();
    UpdatesQueue(const UpdatesQueue&) = delete;
    UpdatesQueue& operator=(const UpdatesQueue&) = delete;

    // Appends an update: the script funcionName with param (a text) as its argument, then the read of
    // requiredKeys. onRequestComplete runs on the script's reply, onComplete with the data read.
    void AddUpdate(std::string funcionName, std::string param, std::vector<std::string> requiredKeys,
                   CompleteCallback onComplete = {}, std::function<void()> onRequestComplete = {});

    bool Updating() const { return updating; }
    // Updates waiting, the one in flight not counted.
    std::size_t Waiting() const { return onHoldUpdates.size(); }

private:
    struct Update {
        std::string funcionName;
        std::string param;
        std::vector<std::string> requiredKeys;
        CompleteCallback onComplete;
        std::function<void()> onRequestComplete;
    };
    enum class Outcome { Pending, Ended, TransportFailed };

    engine::Routine Loop();
    engine::Routine Run(Update update);
    // One send: access check, script, read. outcome says how it ended.
    void Send(const Update& update, std::shared_ptr<Outcome> outcome);

    engine::Handle<PlayfabManager> targetMono;
    std::deque<Update> onHoldUpdates;
    bool updating = false;
    engine::RoutineHandle loop;
};

} // namespace game
