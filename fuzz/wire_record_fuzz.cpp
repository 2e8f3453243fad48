// Feeds arbitrary bytes to the battle link's record reader, as the arguments of every command and
// targeted call and as the two authentication messages. Besides never crashing, whatever reads without
// error must write again, read back, and write the same bytes a second time: otherwise a relay (the
// sandbox server, a journal) would change what it passes on.
#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>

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

template <class Calls> void CheckAll(const Calls& calls, protocol::ByteView data) {
    std::apply([data](const auto&... call) { (CheckCall(call, data), ...); }, calls);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const protocol::ByteView bytes(data, size);
    CheckAll(protocol::NetworkAgentCommands::kCalls, bytes);
    CheckAll(protocol::NetworkAgentTargetCalls::kCalls, bytes);
    CheckAll(protocol::NetworkHubTargetCalls::kCalls, bytes);
    CheckMessage<protocol::AuthRequestMessage>(bytes);
    CheckMessage<protocol::AuthResponseMessage>(bytes);
    return 0;
}
