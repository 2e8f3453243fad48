#pragma once

#include "engine/Result.h"
#include "protocol/WireCodec.h"
#include "protocol/WireTypes.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace protocol {

// A command or targeted call as the table of its object lists it: its function hash and its name.
struct NamedHash {
    std::uint16_t hash = 0;
    std::string_view name;
};

// One command or targeted call of the battle link: its function hash, its name for the log and the
// types of its arguments, whose encodings follow one another in declaration order to form the payload
// (the networking layer wraps the payload in the call's envelope). Both ends use the same constant, so
// the sender's and the receiver's argument lists cannot differ.
//
//     auto payload = NetworkAgentCommands::kServerCellClicked.Encode(row, column);
//     NetworkAgentCommands::kServerCellClicked.Apply(payload, [&](std::int32_t row, std::int32_t column)
//     {...});
template <class... Args> struct RemoteCall {
    using Arguments = std::tuple<Args...>;

    std::uint16_t hash = 0;
    std::string_view name;

    constexpr NamedHash named() const { return {hash, name}; }

    // The payload of a call with these arguments, or why one of them cannot be written.
    engine::Result<Bytes> Encode(const Args&... args) const {
        NetworkWriter writer;
        (Write(writer, args), ...);
        if (!writer.ok())
            return engine::Error{fmt::format("{}: {}", name, writer.error())};
        return writer.Take();
    }

    // The arguments read from the whole payload.
    engine::Result<Arguments> Decode(ByteView payload) const {
        NetworkReader reader(payload);
        Arguments arguments{};
        const bool read = std::apply(
            [&reader](auto&... each) { return (ReadInPlace(reader, each) && ... && true); }, arguments);
        if (!read)
            return engine::Error{fmt::format("{}: {}", name, reader.error())};
        if (reader.Remaining() != 0)
            return engine::Error{
                fmt::format("{}: {} bytes left over after the arguments", name, reader.Remaining())};
        return arguments;
    }

    // Reads every argument first and only then calls apply(args...), so a payload that fails to decode
    // applies nothing. Returns why the payload was refused, or nothing when apply ran: the form of a
    // networking-layer handler's answer.
    template <class F> std::optional<std::string> Apply(ByteView payload, F&& apply) const {
        auto arguments = Decode(payload);
        if (!arguments)
            return arguments.error();
        std::apply(std::forward<F>(apply), std::move(arguments).value());
        return std::nullopt;
    }
};

// The names and hashes of a tuple of calls, in its order.
template <class... Calls>
constexpr std::array<NamedHash, sizeof...(Calls)> NameTable(const std::tuple<Calls...>& calls) {
    return std::apply(
        [](const auto&... call) { return std::array<NamedHash, sizeof...(Calls)>{call.named()...}; }, calls);
}

// The name of hash in a table of calls, or empty when it is not there.
template <class Table> constexpr std::string_view FunctionName(const Table& table, std::uint16_t hash) {
    for (const NamedHash& entry : table)
        if (entry.hash == hash)
            return entry.name;
    return {};
}

} // namespace protocol
