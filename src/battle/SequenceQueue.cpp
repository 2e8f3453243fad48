#include "battle/SequenceQueue.h"

#include "engine/Object.h"

namespace game {

void SequenceQueue::Enqueue(engine::Behaviour& owner, engine::Routine sequence) {
    sequences.push_back({engine::Handle<engine::Behaviour>(&owner), std::move(sequence)});
}

engine::Routine SequenceQueue::Play(const Gate& gate) {
    for (;;) {
        co_await engine::WaitWhile{gate};
        co_await engine::EndOfFrame{};
        if (sequences.empty())
            continue;
        Queued next = std::move(sequences.front());
        sequences.pop_front();
        engine::Behaviour* owner = next.owner.Get();
        // A sequence of a unit that is gone, or going at the end of this frame, never runs.
        if (!owner || owner->IsDestroying() || !owner->gameObject().activeInHierarchy())
            continue;
        const engine::RoutineHandle running = owner->StartRoutine(std::move(next.sequence));
        co_await running;
    }
}

} // namespace game
