#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// The failure side of a Result: a text for the log and, where it reaches a player, the pop-up.
struct Error {
    std::string message;
};

// A value or the reason there is none. Readers of outside input return this instead of throwing,
// so a bad reply or file is something the caller checks, never an exception in the frame loop.
template <class T> class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<T>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<T>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<T>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or fallback when there is none.
    T value_or(T fallback) const& { return ok() ? std::get<T>(state_) : std::move(fallback); }

    // Empty when ok().
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<Error>(state_).message;
    }

private:
    std::variant<T, Error> state_;
};

} // namespace engine
