/*
 * Pins the byte layout of frames and message bodies, then checks that the decoders accept nothing
 * else. One test compares encoded bytes with literals and decodes them again; the others feed
 * shortened, lengthened and out-of-range bodies. Encoders and decoders report failure through a
 * result whose error text is empty on success, and the tables rely on that to compare plain
 * strings.
 */
#include "platform/netlib/Framing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::netlib {
namespace {

using ::testing::HasSubstr;

TEST(FramingTest, EnvelopeAndFrameAreWrittenByteForByte) {
    const Bytes payload{0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
    const Bytes envelope = EncodeEnvelope(CallEnvelope{0x01020304, 1, 0x38BE, Payload(payload)});
    // Numbers are written low byte first: network id 0x01020304 becomes 04 03 02 01, then
    // component 01, hash 0x38BE as BE 38, and payload length 8 as 08 00 00 00, followed by the
    // payload itself.
    const Bytes expected{0x04, 0x03, 0x02, 0x01, 0x01, 0xBE, 0x38, 0x08, 0x00, 0x00,
                         0x00, 0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
    EXPECT_EQ(envelope, expected);
    const Bytes frame = EncodeFrame(kCommandMessageId, Payload(envelope));
    // The id leads the frame, also low byte first, so 05 FF stands for 0xFF05.
    EXPECT_EQ(frame[0], 0x05);
    EXPECT_EQ(frame[1], 0xFF);

    auto decoded = DecodeFrame(frame);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->id, kCommandMessageId);
    auto call = DecodeEnvelope(decoded->body);
    ASSERT_TRUE(call.ok()) << call.error();
    EXPECT_EQ(call->netId, 0x01020304u);
    EXPECT_EQ(call->componentIndex, 1);
    EXPECT_EQ(call->functionHash, 0x38BE);
    EXPECT_EQ(Bytes(call->payload.begin(), call->payload.end()), payload);

    // Four bytes of network id 2, kind 01 for a template, owned flag 01, then the name with a
    // two-byte length, 05 00, in front of its five letters.
    EXPECT_EQ(EncodeSpawn(SpawnMessage{2, SpawnKind::Template, true, "Agent"}).value(),
              (Bytes{0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x05, 0x00, 'A', 'g', 'e', 'n', 't'}));
}

TEST(FramingTest, EveryStrictPrefixAndAnyLeftOverByteIsRefused) {
    const Bytes payload{1, 2, 3};
    struct Case {
        const char* label;
        Bytes body;
        // Reduces the differently typed decoders to their error text, so one loop can run them
        // all; an empty string means success.
        std::function<std::string(Payload)> decode;
    };
    const Case cases[] = {
        {"envelope", EncodeEnvelope({7, 0, 0x1234, Payload(payload)}),
         [](Payload body) { return DecodeEnvelope(body).error(); }},
        {"spawn", EncodeSpawn({7, SpawnKind::SceneObject, false, "NetworkHub"}).value(),
         [](Payload body) { return DecodeSpawn(body).error(); }},
        {"name", EncodeName("Battle").value(), [](Payload body) { return DecodeName(body).error(); }},
        {"number", EncodeNumber(9), [](Payload body) { return DecodeNumber(body).error(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The whole body must decode first, otherwise the refusals below would prove nothing about
        // its length.
        ASSERT_EQ(c.decode(c.body), "");
        // Stops one short of the full size. For "Battle", 2 length bytes and 6 letters, the
        // refused lengths are 0 to 7.
        for (std::size_t length = 0; length < c.body.size(); ++length)
            EXPECT_NE(c.decode(Payload(c.body.data(), length)), "") << length;
        Bytes longer = c.body;
        longer.push_back(0);
        EXPECT_THAT(c.decode(longer), HasSubstr("left over"));
    }
    // One byte cannot hold the two-byte id, and a message without content may not carry even a
    // zero byte.
    EXPECT_FALSE(DecodeFrame(Bytes{0x01}).ok());
    EXPECT_FALSE(DecodeEmpty(Bytes{0x00}).ok());
}

TEST(FramingTest, RefusesOutOfRangeFields) {
    struct Case {
        const char* label;
        Bytes body;
        const char* reason;
    };
    Bytes longName{0x01, 0x04}; // 1025 bytes announced
    // The announced 1025 bytes are really there, 1027 in all, so the refusal comes from the limit
    // and not from a short body.
    longName.resize(2 + 1025, 'a');
    // The spawn bodies differ from an acceptable one in a single field. The envelope announces
    // 0xFFFFFFFF payload bytes and holds none, so the length must be checked against what remains
    // before it is used.
    const Case cases[] = {
        {"unknown kind", {1, 0, 0, 0, 2, 0, 0, 0}, "unknown kind"},
        {"owned flag 2", {1, 0, 0, 0, 0, 2, 0, 0}, "owned flag"},
        {"network id 0", {0, 0, 0, 0, 0, 0, 0, 0}, "network id 0"},
        {"payload past the end", {1, 0, 0, 0, 0, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}, "announced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label picks the decoder, so renaming that case means changing this comparison too.
        const std::string error = std::string(c.label) == "payload past the end"
                                      ? DecodeEnvelope(c.body).error()
                                      : DecodeSpawn(c.body).error();
        EXPECT_THAT(error, HasSubstr(c.reason));
    }
    EXPECT_THAT(DecodeName(longName).error(), HasSubstr("above the limit"));
    // The sender is held to the same name limit as the receiver, directly and inside a spawn
    // message.
    EXPECT_FALSE(EncodeName(std::string(kMaxNameBytes + 1, 'a')).ok());
    EXPECT_FALSE(EncodeSpawn({1, SpawnKind::Template, false, std::string(kMaxNameBytes + 1, 'a')}).ok());
}

} // namespace
} // namespace platform::netlib
