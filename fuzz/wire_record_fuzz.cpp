// Feeds arbitrary bytes to the battle link's record reader: the first byte chooses what the rest is read
// as, the arguments of one command or targeted call or one of the two authentication messages, so that
// each execution reads one and the fuzzer learns which byte leads where. Besides never crashing,
// whatever reads without error must write again, read back, and write the same bytes a second time:
// otherwise a relay (the sandbox server, a journal) would change what it passes on.
#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

template <class... Args> void CheckCall(const protocol::RemoteCall<Args...>& call, protocol::ByteView data) {
    auto arguments = call.Decode(data);
    if (!arguments.ok())
        return;
    const auto encode = [&call](const auto& read) {
        return std::apply([&call](const auto&... each) { return call.Encode(each...); }, read);
    };
    const auto written = encode(arguments.value());
    Check(written.ok());
    const auto again = call.Decode(written.value());
    Check(again.ok());
    const auto rewritten = encode(again.value());
    Check(rewritten.ok() && rewritten.value() == written.value());
}

template <class T> void CheckMessage(protocol::ByteView data) {
    auto message = protocol::Decode<T>(data);
    if (!message.ok())
        return;
    const auto written = protocol::Encode(message.value());
    Check(written.ok());
    const auto again = protocol::Decode<T>(written.value());
    Check(again.ok() && again.value() == message.value());
}

using Checker = void (*)(protocol::ByteView);

template <const auto& calls, std::size_t index> void CheckCallAt(protocol::ByteView data) {
    CheckCall(std::get<index>(calls), data);
}

template <const auto& calls, std::size_t... index>
constexpr std::array<Checker, sizeof...(index)> ChecksOf(std::index_sequence<index...>) {
    return {&CheckCallAt<calls, index>...};
}

template <const auto& calls> constexpr auto ChecksOf() {
    return ChecksOf<calls>(
        std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(calls)>>>());
}

template <std::size_t... sizes> constexpr auto Join(const std::array<Checker, sizes>&... parts) {
    std::array<Checker, (sizes + ...)> joined{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), joined.begin() + at), at += sizes), ...);
    return joined;
}

// Every call of the link, in the order of their tables, then the two messages.
constexpr auto kChecks = Join(ChecksOf<protocol::NetworkAgentCommands::kCalls>(),
                              ChecksOf<protocol::NetworkAgentTargetCalls::kCalls>(),
                              ChecksOf<protocol::NetworkHubTargetCalls::kCalls>(),
                              std::array<Checker, 2>{&CheckMessage<protocol::AuthRequestMessage>,
                                                     &CheckMessage<protocol::AuthResponseMessage>});

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    kChecks[data[0] % kChecks.size()](protocol::ByteView(data + 1, size - 1));
    return 0;
}
