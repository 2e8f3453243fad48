#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <cstddef>
#include <deque>
#include <functional>

namespace game {

// A first-in, first-out queue of visual sequences (an attack swing, a hurt reaction, a death, a step)
// that have not started yet, and the loop that plays them one at a time.
//
// Each sequence is held with the behaviour that runs it, and starts as a routine of that behaviour: a
// sequence whose unit was destroyed (a reset, a death) before its turn is dropped unstarted, and one
// whose unit goes while it plays is stopped with it. Either way the loop goes on with the next one, as
// it does after a sequence that fails.
class SequenceQueue {
public:
    // Holds while the loop must keep waiting before its next pass.
    using Gate = std::function<bool()>;

    void Enqueue(engine::Behaviour& owner, engine::Routine sequence);
    bool empty() const { return sequences.empty(); }
    std::size_t size() const { return sequences.size(); }
    // Drops every queued sequence unstarted.
    void Clear() { sequences.clear(); }

    // The endless loop over this queue, to be started on the behaviour that holds the queue. Each
    // pass: wait while gate holds (tested once a frame, not at all when it is open), wait for the end
    // of the frame, take the oldest sequence out, start it and wait until it has ended.
    engine::Routine Play(const Gate& gate);

private:
    struct Queued {
        engine::Handle<engine::Behaviour> owner;
        engine::Routine sequence;
    };
    std::deque<Queued> sequences;
};

} // namespace game
