/*
 * Pins the binary wire format from both sides. Values are encoded and decoded again to show that
 * nothing is lost, and chosen records and call payloads are compared with byte sequences written
 * out by hand. Small helpers build those sequences and turn an encoding failure into a test
 * failure, so most tests are a value on one side and its bytes on the other. The byte-for-byte
 * tests matter most when a record changes: a writer and reader altered in the same way would still
 * round-trip, but the bytes would differ.
 */
#include "WireSamples.h"

#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "protocol/WireCodec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace protocol {
namespace {

using wire_samples::Axe;
using wire_samples::Card;
using wire_samples::FullHero;
using wire_samples::Profile;

// Takes ints so that hex values and character literals can share one list. Each is narrowed to a
// byte, so entries belong in 0 to 255; a larger one would silently keep its low eight bits.
Bytes B(std::initializer_list<int> bytes) {
    Bytes out;
    for (int byte : bytes)
        out.push_back(static_cast<std::uint8_t>(byte));
    return out;
}

// Appends the parts in the order given, which lets an expected message be laid out one field per
// line.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Uses the non-fatal EXPECT because a fatal assertion cannot return from a function that yields a
// value. A failed encoding is reported here and gives empty bytes, so the caller carries on with
// its own comparison.
template <class T> Bytes MustEncode(const T& value) {
    auto bytes = Encode(value);
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    return bytes.ok() ? bytes.value() : Bytes{};
}

// Writes, reads back and compares both the values and a second encoding, so that a field missing from
// a hand-written equality still shows.
template <class T> void ExpectRoundTrip(const T& value, const char* label) {
    // All records share the assertions below, so the label is what tells which one failed.
    SCOPED_TRACE(label);
    const Bytes bytes = MustEncode(value);
    auto read = Decode<T>(bytes);
    // A fatal failure leaves only this helper; the caller still goes on to its next record.
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read.value() == value);
    EXPECT_EQ(MustEncode(read.value()), bytes);
}

TEST(WireCodecTest, EveryRecordRoundTrips) {
    // Records wrapped in an optional travel behind a presence byte, so both the present and the
    // absent form are tried. Those passed bare, such as GridDetails or ProfileData, have no such
    // byte and no absent form.
    ExpectRoundTrip(std::optional<UnitData>(UnitData{}), "default unit");
    ExpectRoundTrip(std::optional<UnitData>(), "absent unit");
    ExpectRoundTrip(std::optional<CharacterData>(CharacterData{}), "default hero");
    ExpectRoundTrip(std::optional<CharacterData>(FullHero()), "full hero");
    // Puts an absent text, an empty text and a negative number into one record, so mixing up the
    // first two or losing a sign would show.
    ExpectRoundTrip(std::optional<SkillData>(SkillData{std::nullopt, "", -5, 3, "Icon"}), "skill");
    ExpectRoundTrip(std::optional<EffectData>(EffectData{1, 2, 3, 4, true, false, true, false, Range{}}),
                    "effect with range");
    ExpectRoundTrip(std::optional<PassiveEffectData>(wire_samples::Burn()), "passive effect");
    ExpectRoundTrip(std::optional<Range>(Range{{-0.5f, 1e9f}, {3.25f, -7.0f}}), "range");
    // 0.1f has no exact binary form, but the floats must still come back unchanged: the second
    // encoding compares them bit for bit.
    ExpectRoundTrip(GridDetails{{-3.5f, 2.0f}, {1.0f, 1.0f}, {8.0f, 6.0f}, {0.1f, 0.1f}}, "grid");
    ExpectRoundTrip(std::optional<InventoryItem>(Axe()), "item");
    ExpectRoundTrip(std::optional<InventoryItem>(InventoryItem{}), "default item");
    ExpectRoundTrip(Profile(), "profile");
    ExpectRoundTrip(ProfileData{}, "default profile");
    ExpectRoundTrip(std::optional<RoomData>(RoomData{"Rin", 1, "P-1"}), "room");
    ExpectRoundTrip(std::optional<ActiveRoomData>(ActiveRoomData{"g-1", "Rin", std::nullopt, 2}),
                    "active room");
    ExpectRoundTrip(Card(), "card");
    ExpectRoundTrip(CardData{}, "default card");
    ExpectRoundTrip(DroppedRewards{"GD", 250}, "reward");
    ExpectRoundTrip(AuthRequestMessage{"psess-1", "P-1"}, "auth request");
    ExpectRoundTrip(AuthResponseMessage{100, "ok"}, "auth response");
    ExpectRoundTrip(List<ProfileData>(std::vector<ProfileData>{Profile(), ProfileData{}}), "profiles");
    ExpectRoundTrip(List<CardData>(std::vector<CardData>{}), "no cards");
    ExpectRoundTrip(List<CardData>(), "absent cards");
    // Here the elements are optional themselves, so each has its own presence byte in addition to
    // the list's count.
    ExpectRoundTrip(
        List<std::optional<RoomData>>(std::vector<std::optional<RoomData>>{std::nullopt, RoomData{}}),
        "rooms with an absent one");
    ExpectRoundTrip(GameMode::SanctumOfMysteries, "enumeration");
    // An enumeration is carried as its number, and the reader does not check it against the listed
    // values. Code that switches on a decoded enumeration must therefore expect numbers it has no
    // case for.
    ExpectRoundTrip(static_cast<HeroClass>(99), "enumeration value the client does not list");
}

// The reader builds each record with its defaults and then overwrites every field, so what was sent is
// what arrives, defaults or not.
TEST(WireCodecTest, ReadOverwritesTheDefaults) {
    // The values are picked to differ from the defaults: a default hero, for instance, starts with
    // hp and maxHP at 1000, so a skipped field would come back as 1000 instead of 0 or -1.
    UnitData unit;
    unit.name = std::nullopt;
    unit.hp = 0;
    unit.maxHP = -1;
    auto read = Decode<std::optional<UnitData>>(MustEncode(std::optional<UnitData>(unit)));
    ASSERT_TRUE(read.ok()) << read.error();
    // Two levels of absence meet here: the unit must be present although the name inside it is
    // not.
    ASSERT_TRUE(read.value().has_value());
    EXPECT_EQ(read.value()->name, std::nullopt);
    EXPECT_EQ(read.value()->hp, 0);
    EXPECT_EQ(read.value()->maxHP, -1);
}

TEST(WireCodecTest, AbsentAndEmptyTextsAndListsStayDistinct) {
    // A text starts with a two-byte little-endian number, which is 0 for absent and otherwise the
    // length plus one. Empty is therefore 1, and "GD" is 2 + 1 = 3 followed by its two characters.
    EXPECT_EQ(MustEncode(Text()), B({0x00, 0x00}));
    EXPECT_EQ(MustEncode(Text("")), B({0x01, 0x00}));
    EXPECT_EQ(MustEncode(Text("GD")), B({0x03, 0x00, 'G', 'D'}));
    // A list starts with a four-byte signed count with no offset: absent is -1, which is FF FF FF
    // FF, and empty is 0.
    EXPECT_EQ(MustEncode(List<std::int32_t>()), B({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(MustEncode(List<std::int32_t>(std::vector<std::int32_t>{})), B({0x00, 0x00, 0x00, 0x00}));

    // Inside a record, after a round trip.
    DroppedRewards absent{std::nullopt, 5};
    DroppedRewards empty{"", 5};
    // Two bytes for the text's prefix, then the amount 5 as a four-byte little-endian integer. The
    // two records differ in the first byte only.
    EXPECT_EQ(MustEncode(absent), B({0x00, 0x00, 0x05, 0x00, 0x00, 0x00}));
    EXPECT_EQ(MustEncode(empty), B({0x01, 0x00, 0x05, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Decode<DroppedRewards>(MustEncode(absent)).value().itemType, std::nullopt);
    EXPECT_EQ(Decode<DroppedRewards>(MustEncode(empty)).value().itemType, Text(""));

    // The heroes differ only in the effect list: not there at all in the first, there with no
    // elements in the second.
    CharacterData none;
    CharacterData noEffects;
    noEffects.passiveEffects.emplace();
    EXPECT_FALSE(
        Decode<std::optional<CharacterData>>(MustEncode(std::optional(none))).value()->passiveEffects);
    // Keeps the decoded hero in a variable of its own, since the result it comes from is a
    // temporary that ends with this statement.
    const auto read = Decode<std::optional<CharacterData>>(MustEncode(std::optional(noEffects))).value();
    ASSERT_TRUE(read->passiveEffects);
    EXPECT_TRUE(read->passiveEffects->empty());
}

// A derived record writes its own fields, then its base's; the absent skill is a single 0 byte.
TEST(WireCodecTest, HeroWithoutSkillIsWrittenByteForByte) {
    // Only the name and the effect list are set, so the remaining bytes also pin the defaults;
    // changing a default in the record breaks this test even if the codec is untouched.
    CharacterData hero;
    hero.name = "Ann";
    hero.passiveEffects.emplace();
    // Integers and enumerations take four bytes, lowest first: hp 1000 is 0x03E8 and is written E8
    // 03 00 00. The name "Ann" has the prefix 3 + 1 = 4.
    const Bytes expected = Join({
        B({0x01}),                                                   // present
        B({0x32, 0x00, 0x00, 0x00}),                                 // attackPower 50
        B({0x01, 0x00, 0x00, 0x00}),                                 // attackRange 1
        B({0x01, 0x00, 0x00, 0x00}),                                 // attackPoints 1
        B({0x03, 0x00, 0x00, 0x00}),                                 // movementRange 3
        B({0x00, 0x00, 0x00, 0x00}),                                 // energyType Mana
        B({0x00, 0x00, 0x00, 0x00}),                                 // energy 0
        B({0x64, 0x00, 0x00, 0x00}),                                 // maxEnergy 100
        B({0x00}),                                                   // activeSkillData absent
        B({0x00, 0x00, 0x00, 0x00}),                                 // passiveEffects empty
        B({0xFF, 0xFF, 0xFF, 0xFF}),                                 // inventoryItems absent
        B({0x04, 0x00, 'A', 'n', 'n'}), B({0xE8, 0x03, 0x00, 0x00}), // hp 1000
        B({0xE8, 0x03, 0x00, 0x00}),                                 // maxHP 1000
        B({0x14, 0x00, 0x00, 0x00}),                                 // defense 20
        B({0x01, 0x00, 0x00, 0x00}),                                 // level 1
        B({0x00, 0x00}),                                             // ownerPlayfabId absent
    });
    EXPECT_EQ(MustEncode(std::optional<CharacterData>(hero)), expected);
}

// A card carries no flag of its own; its item does, and the item ends with the four Item fields.
TEST(WireCodecTest, CardWithItemIsWrittenByteForByte) {
    // Fields follow one another without names, tags or padding, so order and width alone give them
    // meaning. The four flags of the effect are a byte each: 01 00 00 00 there means one true and
    // three false, not the integer 1. The texts in the hero list are prefixed like the others,
    // "Mage" with 4 + 1 = 5.
    const Bytes expected = Join({
        B({0x02, 0x00, 'A'}),        // cardName
        B({0x00, 0x00}),             // cardDesc absent
        B({0x01, 0x00}),             // cardIcon empty
        B({0x02, 0x00, 0x00, 0x00}), // cardTier Gold
        B({0x07, 0x00, 0x00, 0x00}), // cardValue
        B({0x01, 0x00, 0x00, 0x00}), // herosNames: one
        B({0x05, 0x00, 'M', 'a', 'g', 'e'}),
        B({0x01}),                   // inventoryItem present
        B({0x03, 0x00, 'w', '1'}),   // itemId
        B({0x00, 0x00}),             // uniqueId absent
        B({0x07, 0x00, 0x00, 0x00}), // itemClass Mage
        B({0x01}),                   // passiveEffect present
        B({0x05, 0x00, 'B', 'u', 'r', 'n'}),
        B({0x02, 0x00, 0x00, 0x00}), // subEffectDuration
        B({0x03, 0x00, 0x00, 0x00}), // duration
        B({0x0A, 0x00, 0x00, 0x00}), // power
        B({0x00, 0x00, 0x00, 0x00}), // percentage
        B({0x01, 0x00, 0x00, 0x00}), // priority
        B({0x01, 0x00, 0x00, 0x00}), // incremental, sameUnitStackable, differentUnitStackable, refreshable
        B({0x00}),                   // range absent
        B({0x01, 0x00, 0x00, 0x00}), // prestige
        B({0x05, 0x00, 0x00, 0x00}), // attack
        B({0x00, 0x00, 0x00, 0x00}), // defence
        B({0x00, 0x00, 0x00, 0x00}), // health
        B({0x00, 0x00}),             // skillIcon absent
        B({0x01, 0x00, 0x00, 0x00}), // itemCategory Weapons
        B({0x03, 0x00, 0x00, 0x00}), // itemRarity Epic
        B({0x00}),                   // transferable
        B({0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), // type, cryptoId, mergeItemId absent
        B({0x00}),                               // isCrypto
        B({0x04, 0x00, 0x00, 0x00}),             // skillPower
        B({0x04, 0x00, 'A', 'x', 'e'}),          // itemName
        B({0x00, 0x00}),                         // desc absent
        B({0x01, 0x00, 0x00, 0x00}),             // count
        B({0x00, 0x00}),                         // iconName absent
    });
    EXPECT_EQ(MustEncode(Card()), expected);
}

TEST(WireCodecTest, ProfileIsWrittenByteForByte) {
    ProfileData profile;
    profile.playerName = "R";
    profile.level = 2;
    profile.color = {1.0f, 0.0f, 0.5f, 1.0f};
    profile.emotes = std::vector<Text>{"E", std::nullopt};
    // The colour is four little-endian floats in the order r, g, b, a: 1.0 is 0x3F800000, written
    // 00 00 80 3F, and 0.5 is 0x3F000000. The emotes are the count 2, then "E" as 02 00 45, then
    // the absent element as 00 00; an absent element still takes up its place in the list.
    const Bytes expected = Join({
        B({0x02, 0x00, 'R'}), B({0x02, 0x00, 0x00, 0x00}), B({0x01, 0x00}), // title "" by default
        B({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F}),
        B({0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), // image, frame, playerId absent
        B({0x00, 0x00, 0x00, 0x00}),             // trophies
        B({0x00, 0x00}),                         // guildName absent
        B({0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 'E', 0x00, 0x00}), B({0x00, 0x00}), // lastOnline absent
    });
    EXPECT_EQ(MustEncode(profile), expected);
}

TEST(WireCodecTest, CallPayloadsAreTheArgumentsInOrder) {
    struct Case {
        const char* label;
        // Holds the result rather than bare bytes, so an encoding that fails is reported under its
        // label in the loop.
        engine::Result<Bytes> payload;
        Bytes expected;
    };
    // A payload holds the arguments alone; nothing in it says which call it belongs to, and a call
    // without arguments has an empty one. In the highlight case, the count 1 is followed by x 2.0
    // as 00 00 00 40, y 1.0 as 00 00 80 3F and the enumeration value 4.
    const Case cases[] = {
        {"cell clicked", NetworkAgentCommands::kServerCellClicked.Encode(3, 7),
         B({0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00})},
        {"ready", NetworkAgentCommands::kPlayerReady.Encode("tk"), B({0x03, 0x00, 't', 'k'})},
        {"empty password", NetworkAgentCommands::kCreateRoom.Encode(""), B({0x01, 0x00})},
        {"join without a room", NetworkAgentCommands::kJoinRoom.Encode("", "pw"),
         B({0x01, 0x00, 0x03, 0x00, 'p', 'w'})},
        {"advert failed", NetworkAgentCommands::kFinishAD.Encode(false), B({0x00})},
        {"no arguments", NetworkAgentCommands::kServerEndTurn.Encode(), B({})},
        {"highlight",
         NetworkAgentTargetCalls::kClientHighlightCells.Encode(std::vector<Vector2>{{2.0f, 1.0f}},
                                                               CellHighlight::Attack),
         B({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x3F, 0x04, 0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // This stands in the test body itself, so a failed encoding ends the whole test and leaves
        // the later cases unchecked.
        ASSERT_TRUE(c.payload.ok()) << c.payload.error();
        EXPECT_EQ(c.payload.value(), c.expected);
    }
}

TEST(WireCodecTest, CallArgumentsRoundTripThroughApply) {
    const auto& call = NetworkHubTargetCalls::kClientSpawnCharacterView;
    const auto payload = call.Encode("Units", "g-7", FullHero(), 4, 2, Direction::Left, "Rin");
    ASSERT_TRUE(payload.ok()) << payload.error();
    // The checks on the arguments sit inside the handler. Without this flag, a call that never
    // reached the handler would skip them all and still pass.
    bool applied = false;
    // Apply decodes the payload and hands the typed arguments to the handler in the order they
    // were encoded. It returns a refusal text, or nullopt when the call went through.
    const auto refusal = call.Apply(
        payload.value(), [&](Text unitType, Text guid, std::optional<CharacterData> hero, std::int32_t row,
                             std::int32_t column, Direction direction, Text playerName) {
            applied = true;
            EXPECT_EQ(unitType, Text("Units"));
            EXPECT_EQ(guid, Text("g-7"));
            // Leaves only the handler when it fails, and guards the dereference on the next line.
            ASSERT_TRUE(hero.has_value());
            EXPECT_TRUE(*hero == FullHero());
            EXPECT_EQ(row, 4);
            EXPECT_EQ(column, 2);
            EXPECT_EQ(direction, Direction::Left);
            EXPECT_EQ(playerName, Text("Rin"));
        });
    EXPECT_EQ(refusal, std::nullopt);
    EXPECT_TRUE(applied);
}

TEST(WireCodecTest, ReadingTakesAnyNonZeroBoolAndAnyNegativeCount) {
    EXPECT_TRUE(Decode<bool>(B({0x7F})).value());
    EXPECT_FALSE(Decode<bool>(B({0x00})).value());
    // FE FF FF FF is -2. The writer uses -1 for an absent list, but the reader treats this
    // negative count the same way.
    EXPECT_EQ(Decode<List<std::int32_t>>(B({0xFE, 0xFF, 0xFF, 0xFF})).value(), std::nullopt);
    // A presence flag is a bool too.
    auto skill = Decode<std::optional<SkillData>>(B({0x02, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
    // The bytes are the flag 2, two absent texts of two bytes each, the integers 1 and 2, and an
    // absent icon: 1 + 4 + 8 + 2 = 15 bytes. A successful read means that they were used up
    // exactly, as left-over bytes are refused.
    ASSERT_TRUE(skill.ok()) << skill.error();
    EXPECT_TRUE(skill.value().has_value());
}

} // namespace
} // namespace protocol
