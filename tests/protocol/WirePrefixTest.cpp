// Every strict prefix of every valid message of the battle link is refused as a value: each record on
// its own, each command and targeted call with every argument filled, and the two authentication
// messages. A reader that took a cut message would apply a half-read call.
#include "WireSamples.h"

#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "protocol/WireCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace protocol {
namespace {

using ::testing::HasSubstr;

// An empty type that selects a Record overload. Functions cannot be overloaded on their return
// type alone, so the wanted record is named by the argument instead.
template <class T> struct Tag {};

// One filled value of each record: every text present (one of them not ASCII), every list with
// elements, every nested record present.
UnitData Record(Tag<UnitData>) {
    // In UTF-8 the ë takes two bytes, so one of the prefixes ends in the middle of a character.
    return UnitData{"Golem", 900, 1200, 35, 4, "Zoë-7"};
}
CharacterData Record(Tag<CharacterData>) {
    return wire_samples::FullHero();
}
SkillData Record(Tag<SkillData>) {
    return SkillData{"Smite", "Strikes twice", 120, 2, "SmiteIcon"};
}
Range Record(Tag<Range>) {
    return Range{{1.0f, -1.0f}, {0.5f, 2.0f}};
}
EffectData Record(Tag<EffectData>) {
    return EffectData{3, 10, 25, 1, true, false, true, true, Record(Tag<Range>{})};
}
PassiveEffectData Record(Tag<PassiveEffectData>) {
    PassiveEffectData effect = wire_samples::Burn();
    // With the range present, cuts also fall inside the innermost record and not just before its
    // flag.
    effect.range = Record(Tag<Range>{});
    return effect;
}
Item Record(Tag<Item>) {
    return Item{"Potion", "Heals", 3, "PotionIcon"};
}
InventoryItem Record(Tag<InventoryItem>) {
    // An absent text is just two zero bytes, so the remaining texts are filled to give the cuts
    // contents to fall into.
    InventoryItem item = wire_samples::Axe();
    item.desc = "Sharp";
    item.iconName = "AxeIcon";
    item.uniqueId = "u-1";
    item.skillIcon = "AxeSkill";
    item.type = "Weapon";
    item.cryptoId = "c-1";
    item.mergeItemId = "w1+1";
    return item;
}
GridDetails Record(Tag<GridDetails>) {
    return GridDetails{{-3.5f, 2.0f}, {1.0f, 1.0f}, {8.0f, 6.0f}, {0.1f, 0.1f}};
}
ProfileData Record(Tag<ProfileData>) {
    ProfileData profile = wire_samples::Profile();
    profile.guildName = "Knights";
    return profile;
}
RoomData Record(Tag<RoomData>) {
    return RoomData{"Rin", 1, "P-1"};
}
ActiveRoomData Record(Tag<ActiveRoomData>) {
    return ActiveRoomData{"g-1", "Rin", "Aldric", 2};
}
CardData Record(Tag<CardData>) {
    // The description and icon are set on top of the sample card, whose own encoding has one
    // absent and the other empty.
    CardData card = wire_samples::Card();
    card.cardDesc = "Card_Attack_Desc";
    card.cardIcon = "CardIcon";
    return card;
}
DroppedRewards Record(Tag<DroppedRewards>) {
    return DroppedRewards{"GD", 250};
}
AuthRequestMessage Record(Tag<AuthRequestMessage>) {
    return AuthRequestMessage{"psess-1", "P-1"};
}
AuthResponseMessage Record(Tag<AuthResponseMessage>) {
    return AuthResponseMessage{100, "Player session accepted"};
}

template <class T> struct IsList : std::false_type {};
// Matches an optional vector, the form lists take here. IsOptional matches the same type as well,
// so code that uses both must ask for IsList first.
template <class E> struct IsList<std::optional<std::vector<E>>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class R> struct IsOptional<std::optional<R>> : std::true_type {};
template <class T> struct IsShared : std::false_type {};
template <class R> struct IsShared<std::shared_ptr<R>> : std::true_type {};

// A filled value of any type that travels on the link; a type without one does not compile.
template <class T> T Sample() {
    // The order of the branches matters. A list is also an optional, and if it reached that branch
    // it would look for a Record overload for a vector, which does not exist. Enumerations get the
    // number 2 whether or not they list it, which the codec accepts. A new record type needs only
    // its own Record overload to work here, also inside lists, optionals and shared pointers.
    if constexpr (std::same_as<T, bool>)
        return true;
    else if constexpr (std::same_as<T, std::uint8_t>)
        return 100;
    else if constexpr (std::same_as<T, std::int32_t>)
        return -7;
    else if constexpr (std::same_as<T, float>)
        return 2.5f;
    else if constexpr (std::same_as<T, Vector2>)
        return Vector2{2.0f, -1.0f};
    else if constexpr (std::is_enum_v<T>)
        return static_cast<T>(2);
    else if constexpr (std::same_as<T, Text>)
        return Text("Zoë");
    else if constexpr (IsList<T>::value) {
        using Element = typename T::value_type::value_type;
        // The first value_type is the vector, the second its element. Two elements allow a cut
        // exactly between them, where the bytes so far are well formed and only the count tells
        // that one is missing.
        return T(std::vector<Element>{Sample<Element>(), Sample<Element>()});
    } else if constexpr (IsShared<T>::value)
        return std::make_shared<typename T::element_type>(Record(Tag<typename T::element_type>{}));
    else if constexpr (IsOptional<T>::value)
        return T(Record(Tag<typename T::value_type>{}));
    else
        return Record(Tag<T>{});
}

using Decoder = std::function<std::string(ByteView)>; // the refusal, empty for a value

// Takes its argument by value, so the caller's message stays as it was.
Bytes WithExtraByte(Bytes bytes) {
    bytes.push_back(0x00);
    return bytes;
}

// The decoder answers with a refusal text, and an empty one counts as a successful read. Lengths
// run from 0 to one less than the full size; for an empty message the loop does nothing, and the
// whole message and the extra byte are what remains to be checked.
void ExpectEveryStrictPrefixRefused(const std::string& label, const Bytes& message, const Decoder& decode) {
    SCOPED_TRACE(label);
    // Comes first because a decoder that refused everything would otherwise pass the prefix check.
    ASSERT_EQ(decode(message), "") << "the whole message reads";
    // Collects the lengths instead of stopping at the first, so a failure shows all the cuts that
    // were accepted; their positions point to the field concerned.
    std::vector<std::size_t> taken;
    for (std::size_t length = 0; length < message.size(); ++length)
        if (decode(ByteView(message.data(), length)).empty())
            taken.push_back(length);
    EXPECT_THAT(taken, ::testing::IsEmpty()) << "prefixes read as a value, by length, of " << message.size();
    // The opposite case: one byte too many must be refused as well, and for that reason, hence the
    // check on the wording.
    EXPECT_THAT(decode(WithExtraByte(message)), HasSubstr("left over"));
}

// A record on its own: a class record with its presence flag, a structure without one.
template <class R> void ExpectRecordPrefixesRefused(const char* label) {
    using Held = std::conditional_t<IsWireClass<R>(), std::optional<R>, R>;
    // Held decides which branch of Sample runs: an optional goes through the optional branch and
    // gains a presence byte in the encoding, a structure goes straight to its Record overload.
    const Held value = Sample<Held>();
    const auto bytes = Encode(value);
    ASSERT_TRUE(bytes.ok()) << label << ": " << bytes.error();
    ExpectEveryStrictPrefixRefused(label, bytes.value(),
                                   [](ByteView view) { return Decode<Held>(view).error(); });
}

template <class... A> void ExpectCallPrefixesRefused(const RemoteCall<A...>& call) {
    // The argument types are deduced from the call itself, so a changed signature is followed
    // without an edit here as long as Sample knows the types.
    const auto payload = call.Encode(Sample<A>()...);
    ASSERT_TRUE(payload.ok()) << call.name << ": " << payload.error();
    // An empty payload has no strict prefixes, so a call that has arguments but wrote nothing
    // would pass the loop unnoticed.
    if constexpr (sizeof...(A) > 0)
        EXPECT_FALSE(payload.value().empty()) << call.name;
    ExpectEveryStrictPrefixRefused(std::string(call.name), payload.value(),
                                   [&call](ByteView view) { return call.Decode(view).error(); });
}

// Every call of a table, counted against its name table so that a call added later is not left out.
template <class Table> void ExpectTablePrefixesRefused(const char* label) {
    std::size_t tested = 0;
    // Unpacks the tuple of calls and runs them from left to right, counting each one. A fatal
    // failure inside one call returns only from its helper, so the rest still run and the count
    // stays right.
    std::apply([&](const auto&... call) { ((ExpectCallPrefixesRefused(call), ++tested), ...); },
               Table::kCalls);
    // The calls and the names are separate tables, so a name added without its call shows up here
    // as a difference in size.
    EXPECT_EQ(tested, Table::kAll.size()) << label;
}

TEST(WirePrefixTest, EveryStrictPrefixOfEveryRecordIsRefused) {
    // Records that are nested in others are also run alone, so a fault in one shows under its own
    // label.
    ExpectRecordPrefixesRefused<UnitData>("UnitData");
    ExpectRecordPrefixesRefused<CharacterData>("CharacterData");
    ExpectRecordPrefixesRefused<SkillData>("SkillData");
    ExpectRecordPrefixesRefused<Range>("Range");
    ExpectRecordPrefixesRefused<EffectData>("EffectData");
    ExpectRecordPrefixesRefused<PassiveEffectData>("PassiveEffectData");
    ExpectRecordPrefixesRefused<Item>("Item");
    ExpectRecordPrefixesRefused<InventoryItem>("InventoryItem");
    ExpectRecordPrefixesRefused<GridDetails>("GridDetails");
    ExpectRecordPrefixesRefused<ProfileData>("ProfileData");
    ExpectRecordPrefixesRefused<RoomData>("RoomData");
    ExpectRecordPrefixesRefused<ActiveRoomData>("ActiveRoomData");
    ExpectRecordPrefixesRefused<CardData>("CardData");
    ExpectRecordPrefixesRefused<DroppedRewards>("DroppedRewards");
}

TEST(WirePrefixTest, EveryStrictPrefixOfTheAuthenticationMessagesIsRefused) {
    // These two messages are not entries of the call tables, so they have to be listed by hand; a
    // new message of this kind needs a line here.
    ExpectRecordPrefixesRefused<AuthRequestMessage>("AuthRequestMessage");
    ExpectRecordPrefixesRefused<AuthResponseMessage>("AuthResponseMessage");
}

TEST(WirePrefixTest, EveryStrictPrefixOfEveryCommandAndTargetedCallIsRefused) {
    // Calls are picked up from each table, so a new call needs no line here, but a new table does.
    ExpectTablePrefixesRefused<NetworkAgentCommands>("commands of the agent");
    ExpectTablePrefixesRefused<NetworkAgentTargetCalls>("targeted calls of the agent");
    ExpectTablePrefixesRefused<NetworkHubTargetCalls>("targeted calls of the hub");
}

} // namespace
} // namespace protocol
