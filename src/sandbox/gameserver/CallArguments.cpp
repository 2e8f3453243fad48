/*
 * Turns the raw payload of a remote call into its name and a JSON list of its arguments. Each
 * public function picks a table of calls and the label for its error text; the shared templates
 * then find the call by hash, decode the payload with its argument types and convert the values
 * one by one.
 */
#include "sandbox/gameserver/CallArguments.h"

#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "protocol/WireJson.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace sandbox::gameserver {

namespace {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// The game's JSON writes an absent value as its empty form; a log must tell the two apart.
template <class T> engine::Json ArgumentJson(const T& value) {
    // Decided at compile time, because the dereference in the first branch need not compile for a
    // type that is not optional.
    if constexpr (IsOptional<T>::value)
        return value ? engine::ToJsonValue(*value) : engine::Json(nullptr);
    else
        return engine::ToJsonValue(value);
}

template <class... Args>
engine::Result<DecodedCall> DecodeOne(const protocol::RemoteCall<Args...>& call, protocol::ByteView payload) {
    auto arguments = call.Decode(payload);
    if (!arguments)
        return engine::Error{arguments.error()};
    DecodedCall decoded{std::string(call.name)};
    // The comma fold runs from left to right, which keeps the arguments in the call's order. A
    // call without arguments leaves the array empty.
    std::apply([&](const auto&... each) { (decoded.arguments.push_back(ArgumentJson(each)), ...); },
               arguments.value());
    return decoded;
}

template <class Calls>
engine::Result<DecodedCall> DecodeAmong(const Calls& calls, std::string_view what, std::uint16_t hash,
                                        protocol::ByteView payload) {
    std::optional<engine::Result<DecodedCall>> decoded;
    std::apply(
        [&](const auto&... call) {
            ((!decoded && call.hash == hash ? (void)decoded.emplace(DecodeOne(call, payload)) : void()), ...);
        },
        calls);
    if (!decoded)
        return engine::Error{fmt::format("{} has no call with the hash 0x{:04X}", what, hash)};
    return std::move(decoded).value();
}

} // namespace

engine::Result<DecodedCall> DecodeAgentCommand(std::uint16_t hash, protocol::ByteView payload) {
    return DecodeAmong(protocol::NetworkAgentCommands::kCalls, "NetworkAgent", hash, payload);
}

// Shares its label with DecodeAgentCommand but searches another table, so a hash must go to the
// function for its direction.
engine::Result<DecodedCall> DecodeAgentCall(std::uint16_t hash, protocol::ByteView payload) {
    return DecodeAmong(protocol::NetworkAgentTargetCalls::kCalls, "NetworkAgent", hash, payload);
}

engine::Result<DecodedCall> DecodeHubCall(std::uint16_t hash, protocol::ByteView payload) {
    return DecodeAmong(protocol::NetworkHubTargetCalls::kCalls, "NetworkHub", hash, payload);
}

} // namespace sandbox::gameserver
