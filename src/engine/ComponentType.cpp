/*
 * Numbers the classes from a shared counter and keeps, per class, a table of known answers to
 * whether it derives from another.
 */
#include "engine/ComponentType.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint32_t> nextId{0};
}

ComponentType::ComponentType() : id_(nextId.fetch_add(1, std::memory_order_relaxed)) {}

bool ComponentType::Learn(const ComponentType& wanted, bool derives) const {
    if (derives_.size() <= wanted.id_)
        derives_.resize(wanted.id_ + 1, kUnknown);
    derives_[wanted.id_] = derives ? kYes : kNo;
    return derives;
}

} // namespace engine
