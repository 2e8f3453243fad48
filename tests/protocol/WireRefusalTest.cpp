/*
 * Checks that the wire codec refuses malformed bytes: messages cut short or with bytes left over,
 * texts over the limit or with bad UTF-8, and counts larger than the data behind them. Byte
 * strings are built by hand with small helpers or by encoding the shared sample records, then
 * decoded, and the tests look for a fragment of the error text. A replaced operator new records
 * the largest request made on the thread while a probe is open, which shows whether a refusal came
 * before storage was reserved. Probes share that one record, so a result must be read before the
 * next probe is constructed.
 */
#include "WireSamples.h"

#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "protocol/WireCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// The largest allocation made on this thread while a probe is open; operator new is replaced for the
// whole test program, and only counts while asked to.
namespace {
// Both variables are per thread, so allocations on other threads never disturb a measurement.
// Their constant initial values let operator new read them even during static initialisation,
// before main.
thread_local bool probing = false;
thread_local std::size_t largestAllocation = 0;
} // namespace

// GCC sees the free() of a pointer from this replacement new as a mismatch after inlining; the pair
// is consistent (both use malloc and free).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (probing && size > largestAllocation)
        largestAllocation = size;
    // A new expression may not yield null, yet malloc(0) is allowed to, so a request for zero
    // bytes asks for one.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
// The compiler may call this sized form when it knows the object's size, so it has to release with
// free just like the unsized one.
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace protocol {
namespace {

using ::testing::HasSubstr;

// Opening a probe clears the previous maximum before counting starts. The destructor only stops
// the counting; tests usually stop it earlier by hand, and the maximum stays readable afterwards.
struct AllocationProbe {
    AllocationProbe() {
        largestAllocation = 0;
        probing = true;
    }
    ~AllocationProbe() { probing = false; }
    std::size_t largest() const { return largestAllocation; }
};

Bytes Repeat(std::uint8_t byte, std::size_t count) {
    return Bytes(count, byte);
}

// Writes the 16-bit length field low byte first. The field holds one more than the text's byte
// count: 3 announces two bytes, and 6 followed by four bytes is one byte short.
Bytes TextField(std::uint16_t field) {
    return {static_cast<std::uint8_t>(field & 0xFF), static_cast<std::uint8_t>(field >> 8)};
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Messages that use every rule: nested classes, derived records, lists of classes and of structures.
std::vector<std::pair<const char*, Bytes>> ValidMessages() {
    std::vector<std::pair<const char*, Bytes>> messages;
    messages.emplace_back("spawn hero",
                          NetworkHubTargetCalls::kClientSpawnCharacterView
                              .Encode("Units", "g-7", wire_samples::FullHero(), 4, 2, Direction::Left, "Rin")
                              .value());
    messages.emplace_back("set-up", NetworkHubTargetCalls::kClientSetupGame
                                        .Encode(GridDetails{}, GameMode::Arena, 3,
                                                std::vector<ProfileData>{wire_samples::Profile()})
                                        .value());
    messages.emplace_back("cards", NetworkAgentTargetCalls::kClientOpenCardSelection
                                       .Encode(std::vector<CardData>{wire_samples::Card(), CardData{}})
                                       .value());
    return messages;
}

TEST(WireRefusalTest, EveryStrictPrefixOfAValidMessageIsRefused) {
    for (const auto& entry : ValidMessages()) {
        // Named copies: a lambda below uses them, and structured bindings cannot be captured everywhere.
        const auto& label = entry.first;
        const auto& message = entry.second;
        SCOPED_TRACE(label);
        const auto& call = NetworkHubTargetCalls::kClientSpawnCharacterView;
        const auto& setup = NetworkHubTargetCalls::kClientSetupGame;
        const auto& cards = NetworkAgentTargetCalls::kClientOpenCardSelection;
        // Picks the decoder by label and returns its error, which is empty on success. Converting
        // one side to std::string makes the comparison go by content instead of by pointer. A
        // label without a branch here falls through to the card decoder, so a new sample message
        // needs its own branch.
        const auto decode = [&](ByteView bytes) -> std::string {
            if (label == std::string("spawn hero"))
                return call.Decode(bytes).error();
            if (label == std::string("set-up"))
                return setup.Decode(bytes).error();
            return cards.Decode(bytes).error();
        };
        ASSERT_EQ(decode(message), "");
        // Starts at the empty view and stops one byte short of the whole message, so each possible
        // cut is tried, including those inside a length field or a nested record.
        for (std::size_t length = 0; length < message.size(); ++length)
            ASSERT_NE(decode(ByteView(message.data(), length)), "") << "prefix of " << length << " bytes";
        // A complete message followed by one extra byte is refused too: a decoder has to use up
        // its input exactly.
        EXPECT_THAT(decode(Concat(message, {0x00})), HasSubstr("left over"));
    }
}

TEST(WireRefusalTest, TextsAtTheLimit) {
    const std::string longest(kMaxTextBytes, 'a');
    auto written = Encode(Text(longest));
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(Decode<Text>(written.value()).value(), Text(longest));

    // One byte over the limit is already refused when writing, so the sender learns of it before
    // anything goes out.
    EXPECT_THAT(Encode(Text(std::string(kMaxTextBytes + 1, 'a'))).error(), HasSubstr("cannot be written"));
    // The text ends with 0xC3, the lead byte of a two-byte character whose second byte is absent.
    EXPECT_THAT(Encode(Text("caf\xC3")).error(), HasSubstr("UTF-8"));
    // When an argument cannot be written, the error also names the command it belonged to.
    EXPECT_THAT(NetworkAgentCommands::kPlayerReady.Encode(std::string(40000, 't')).error(),
                HasSubstr("PlayerReady"));

    struct Case {
        const char* label;
        Bytes bytes;
        const char* reason;
    };
    // The first two rows supply all the bytes they announce (0x8001 announces 0x8000), so only the
    // limit can refuse them, not a shortage. C0 AF is a two-byte spelling of the slash, which has
    // a one-byte form, and ED A0 80 would be U+D800, half of a surrogate pair.
    const Case refused[] = {
        {"length field above the limit", Concat(TextField(0x8001), Repeat('a', 0x8000)), "above the limit"},
        {"largest length field", Concat(TextField(0xFFFF), Repeat('a', 0xFFFE)), "above the limit"},
        {"fewer bytes than announced", Concat(TextField(6), Repeat('a', 4)), "truncated text"},
        {"stray continuation byte", Concat(TextField(3), {'a', 0x80}), "UTF-8"},
        {"overlong form", Concat(TextField(3), {0xC0, 0xAF}), "UTF-8"},
        {"surrogate", Concat(TextField(4), {0xED, 0xA0, 0x80}), "UTF-8"},
        {"half a length field", {0x05}, "truncated"},
        // Past the runs of ASCII checked a word at a time, short texts and long ones.
        {"a stray byte ending a word", Concat(TextField(9), Concat(Repeat('a', 7), {0xFF})), "UTF-8"},
        {"a stray byte after a long run", Concat(TextField(72), Concat(Repeat('a', 70), {0x80})), "UTF-8"},
        {"a character cut short after a long run", Concat(TextField(72), Concat(Repeat('a', 70), {0xC3})),
         "UTF-8"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        EXPECT_THAT(Decode<Text>(c.bytes).error(), HasSubstr(c.reason));
    }
    // Multi-byte characters right after long and short ASCII runs must still be accepted: a
    // two-byte one after 70 letters, and a three-byte one after 9 letters with ASCII following it.
    for (const std::string& text :
         {std::string(70, 'a') + "\xC3\xA9", std::string(9, 'b') + "\xE2\x82\xAC" + "c"}) {
        const auto bytes = Encode(Text(text));
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        EXPECT_EQ(Decode<Text>(bytes.value()).value(), Text(text));
    }
}

TEST(WireRefusalTest, CountsAboveTheBytesLeftAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* label;
        Bytes bytes;
    };
    // Counts are four bytes, low byte first: the first row reads as 2147483647 with nothing behind
    // it, the second as 5 with four bytes left.
    const Case cases[] = {
        {"largest count, nothing after", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"one more than the bytes left", {0x05, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AllocationProbe probe;
        const auto cards = Decode<List<std::optional<InventoryItem>>>(c.bytes);
        const auto ints = Decode<List<std::int32_t>>(c.bytes);
        // Counting stops before the assertions, because the test library allocates strings of its
        // own that would otherwise be measured.
        probing = false;
        EXPECT_THAT(cards.error(), HasSubstr("bytes left"));
        EXPECT_THAT(ints.error(), HasSubstr("bytes left"));
        // The error's text is all that is allocated: no element storage.
        EXPECT_LT(probe.largest(), 256u);
    }
    // A count the bytes could hold, of elements that need more: refused at once for fixed-size ones.
    AllocationProbe probe;
    // A count of 100 passes the check against the 100 bytes left, but 100 integers of four bytes
    // need 400. The payload is itself built while the probe is open and stays well under the 256
    // bound.
    const Bytes hundredInts = Concat({100, 0, 0, 0}, Repeat(0, 100));
    EXPECT_THAT(Decode<List<std::int32_t>>(hundredInts).error(), HasSubstr("longer than"));
    probing = false;
    EXPECT_LT(probe.largest(), 256u);

    // The probe sees element storage when there is some.
    AllocationProbe control;
    // E8 03 is 1000, and 1000 integers take the 4000 bytes that follow.
    EXPECT_TRUE(Decode<List<std::int32_t>>(Concat({0xE8, 0x03, 0, 0}, Repeat(0, 4000))).ok());
    probing = false;
    EXPECT_GE(control.largest(), 4000u);

    AllocationProbe textProbe;
    // The field announces 32767 bytes and only 10 follow, so space for the announced length must
    // not be reserved first.
    EXPECT_FALSE(Decode<Text>(Concat(TextField(0x8000), Repeat('a', 10))).ok());
    probing = false;
    EXPECT_LT(textProbe.largest(), 256u);
}

// Reading goes into fresh values: a payload that fails part-way applies nothing and changes no target.
TEST(WireRefusalTest, AFailedReadChangesNothing) {
    const auto& call = NetworkHubTargetCalls::kClientTakeDamage;
    Bytes payload = call.Encode(40, 860, Vector2{2.0f, 3.0f}, Source::Skill).value();
    // Only the final byte goes, so nearly all of the payload is present when the read fails, and
    // the callback still must not run.
    payload.pop_back();
    bool applied = false;
    const auto refusal = call.Apply(payload, [&](auto...) { applied = true; });
    EXPECT_FALSE(applied);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_THAT(*refusal, HasSubstr("ClientTakeDamage"));

    // The target starts out filled and the bytes describe a default hero, so a reader that wrote
    // fields in place would leave visible changes before it reached the cut.
    std::optional<CharacterData> target = wire_samples::FullHero();
    Bytes hero = Encode(std::optional<CharacterData>(CharacterData{})).value();
    hero.resize(hero.size() - 3);
    NetworkReader reader(hero);
    EXPECT_FALSE(Read(reader, target));
    ASSERT_TRUE(target.has_value());
    EXPECT_TRUE(*target == wire_samples::FullHero());
    EXPECT_THAT(reader.error(), HasSubstr("truncated"));
}

} // namespace
} // namespace protocol
