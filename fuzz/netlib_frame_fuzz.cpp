// Feeds arbitrary bytes to the networking layer's framing: the message id and every body the layer
// reads itself. Besides never crashing, a body that reads without error must be the one its writer
// makes of what was read: the framing has one form per value, so anything else slipped through.
#include "platform/netlib/Framing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using platform::netlib::Bytes;
using platform::netlib::Payload;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool Same(const Bytes& written, Payload body) {
    return written.size() == body.size() && std::equal(written.begin(), written.end(), body.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace netlib = platform::netlib;
    const auto frame = netlib::DecodeFrame(Payload(data, size));
    if (!frame.ok())
        return 0;
    Check(Same(netlib::EncodeFrame(frame->id, frame->body), Payload(data, size)));
    const Payload body = frame->body;
    if (const auto envelope = netlib::DecodeEnvelope(body); envelope.ok())
        Check(Same(netlib::EncodeEnvelope(envelope.value()), body));
    if (const auto spawn = netlib::DecodeSpawn(body); spawn.ok())
        Check(Same(netlib::EncodeSpawn(spawn.value()).value(), body));
    if (const auto name = netlib::DecodeName(body); name.ok())
        Check(Same(netlib::EncodeName(name.value()).value(), body));
    if (const auto number = netlib::DecodeNumber(body); number.ok())
        Check(Same(netlib::EncodeNumber(number.value()), body));
    if (netlib::DecodeEmpty(body).ok())
        Check(body.empty());
    return 0;
}
