/*
 * Covers the layer that turns C++ structs into JSON text and back. The records below declare their
 * fields through RECORD_JSON or RECORD_JSON_DERIVED; WriteRecord and ReadRecord then work on whole
 * records, ParseJson and DumpJson on plain JSON values. FullItem and kFullItemText are the same
 * record as object and as text, and the write, read and failure tests all lean on that pair.
 * Reading is lenient about absent, null and unknown members but strict about types and ranges, and
 * a failed read has to leave an existing target unchanged.
 */
#include "engine/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace records {

// The values have gaps, so a number written for an enumerator cannot be mistaken for its position
// in the list: Epic is 7, not 2.
enum class Rarity : int { Common = 0, Rare = 3, Epic = 7 };

struct Stats {
    // Non-zero defaults make it visible whether a read kept a default or overwrote it with zero.
    int health = 10;
    float speed = 1.5f;
    // Item's own defaulted comparison needs this one, for stats and for the elements of levels.
    bool operator==(const Stats&) const = default;
};
RECORD_JSON(Stats, health, speed)

// Members are declared out of alphabetical order on purpose.
struct Item {
    std::string name;
    int zeta = 0;
    int alpha = 0;
    Rarity rarity = Rarity::Common;
    float weight = 0.0f;
    double price = 0.0;
    bool tradable = false;
    // A byte-sized integer must be written as a number and not as a character, and it accepts only
    // 0 to 255 when read.
    std::uint8_t charges = 0;
    Stats stats;
    std::vector<int> tags;
    std::vector<Stats> levels;
    // Holds JSON of any shape. Its default is null, and it is written as null, not left out.
    engine::Json extra;
    bool operator==(const Item&) const = default;
};
// The order of this list is the order of the written members, so moving a name here changes the
// text that kFullItemText expects.
RECORD_JSON(Item, name, zeta, alpha, rarity, weight, price, tradable, charges, stats, tags, levels, extra)

struct Unit {
    int id = 0;
    std::string name;
};
RECORD_JSON(Unit, id, name)

struct Hero : Unit {
    int level = 1;
};
// Names the direct base and then only the fields that Hero adds; id and name come from the
// registration of Unit.
RECORD_JSON_DERIVED(Hero, Unit, level)

struct Champion : Hero {
    std::string title = "none";
};
// A second level of derivation: the fields of Unit have to arrive here through Hero.
RECORD_JSON_DERIVED(Champion, Hero, title)

struct Empty {};
RECORD_JSON(Empty)

// clang-format off
struct Wide {
    // Each field's default equals its own number, so a field that is skipped or swapped shows up
    // in the written text.
    int f1 = 1, f2 = 2, f3 = 3, f4 = 4, f5 = 5, f6 = 6, f7 = 7, f8 = 8, f9 = 9, f10 = 10, f11 = 11, f12 = 12,
        f13 = 13, f14 = 14, f15 = 15, f16 = 16, f17 = 17, f18 = 18, f19 = 19, f20 = 20, f21 = 21, f22 = 22,
        f23 = 23, f24 = 24, f25 = 25, f26 = 26, f27 = 27, f28 = 28, f29 = 29, f30 = 30, f31 = 31, f32 = 32,
        f33 = 33, f34 = 34, f35 = 35, f36 = 36, f37 = 37, f38 = 38, f39 = 39, f40 = 40, f41 = 41, f42 = 42,
        f43 = 43, f44 = 44, f45 = 45, f46 = 46, f47 = 47, f48 = 48, f49 = 49, f50 = 50, f51 = 51, f52 = 52,
        f53 = 53, f54 = 54, f55 = 55, f56 = 56, f57 = 57, f58 = 58, f59 = 59, f60 = 60, f61 = 61, f62 = 62,
        f63 = 63, f64 = 64;
};
RECORD_JSON(Wide, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20,
            f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39,
            f40, f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58,
            f59, f60, f61, f62, f63, f64)
// clang-format on

} // namespace records

namespace engine {
namespace {

using records::Champion;
using records::Hero;
using records::Item;
using records::Rarity;
using records::Stats;
using testing::HasSubstr;

// Gives every member a value that differs from its default, so a member lost on the way in or out
// makes a comparison fail.
Item FullItem() {
    Item item;
    item.name = "Sword";
    item.zeta = 2;
    item.alpha = -1;
    item.rarity = Rarity::Epic;
    item.weight = 0.1f;
    item.price = 2.5;
    item.tradable = true;
    item.charges = 255;
    item.stats = {3, 0.3f};
    item.tags = {4, 5};
    item.levels = {{1, 0.25f}, {2, 1.0f}};
    item.extra = Json::parse(R"({"z":1,"a":[true,null]})");
    return item;
}

// The exact text of FullItem, without spaces. It has to be changed together with that function,
// since tests compare the two in both directions.
constexpr const char* kFullItemText =
    R"({"name":"Sword","zeta":2,"alpha":-1,"rarity":7,"weight":0.1,"price":2.5,"tradable":true,)"
    R"("charges":255,"stats":{"health":3,"speed":0.3},"tags":[4,5],)"
    R"("levels":[{"health":1,"speed":0.25},{"health":2,"speed":1.0}],"extra":{"z":1,"a":[true,null]}})";

TEST(JsonRecordWrite, FieldsInDeclarationOrderCompact) {
    EXPECT_EQ(WriteRecord(FullItem()), kFullItemText);
    // Defaults are written as well; the float 0 keeps its decimal point as 0.0, unlike the integer
    // 0.
    EXPECT_EQ(WriteRecord(Item{}),
              R"({"name":"","zeta":0,"alpha":0,"rarity":0,"weight":0.0,"price":0.0,"tradable":false,)"
              R"("charges":0,"stats":{"health":10,"speed":1.5},"tags":[],"levels":[],"extra":null})");
    EXPECT_EQ(WriteRecord(records::Empty{}), "{}");
}

TEST(JsonRecordWrite, FloatsInShortestForm) {
    struct Case {
        float value;
        const char* text;
    };
    // The digits are the fewest that still read back as the same float. Widened to double, 0.1f
    // would need 0.10000000149011612 instead of 0.1. An infinity has no JSON form and becomes
    // null, which a later read treats as a value to leave alone, so it does not survive a round
    // trip.
    const Case cases[] = {
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {1.1f, "1.1"},
        {-2.75f, "-2.75"},
        {1.0f, "1.0"},
        {16777216.0f, "16777216.0"},
        {1e-45f, "1e-45"},
        {3.4028235e38f, "3.4028235e+38"},
        {-0.0f, "-0.0"},
        {std::numeric_limits<float>::infinity(), "null"},
        // nlohmann's dump (Grisu2) would write 8.353186000000001 and 6.337000000000001e-42.
        {8.353186f, "8.353186"},
        {6.337e-42f, "6.337e-42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpJson(ToJsonValue(c.value)), c.text) << c.text;
    // The elements of a vector need the same float treatment as a single value.
    EXPECT_EQ(DumpJson(ToJsonValue(std::vector<float>{0.1f, 0.7f})), "[0.1,0.7]");
    EXPECT_EQ(DumpJson(ToJsonValue(0.1)), "0.1");
}

TEST(JsonRecordWrite, DerivedWritesBaseFieldsFirst) {
    Champion champion;
    champion.id = 5;
    champion.name = "Ayla";
    champion.level = 3;
    champion.title = "Warden";
    EXPECT_EQ(WriteRecord(champion), R"({"id":5,"name":"Ayla","level":3,"title":"Warden"})");

    // The members come in a different order from the fields, and base and derived ones are mixed:
    // reading goes by name, not by position.
    const auto read = ReadRecord<Champion>(R"({"title":"Seer","level":9,"id":2,"name":"Bo"})");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->id, 2);
    EXPECT_EQ(read->name, "Bo");
    EXPECT_EQ(read->level, 9);
    EXPECT_EQ(read->title, "Seer");
}

TEST(JsonRecordWrite, SixtyFourFields) {
    // Builds {"f1":1,"f2":2, and so on up to "f64":64}, with a comma before each member but the
    // first.
    std::string expected = "{";
    for (int i = 1; i <= 64; ++i)
        expected += (i > 1 ? ",\"f" : "\"f") + std::to_string(i) + "\":" + std::to_string(i);
    expected += "}";
    EXPECT_EQ(WriteRecord(records::Wide{}), expected);

    // Only the first and last fields are given, so f33 must still hold its default of 33.
    const auto read = ReadRecord<records::Wide>(R"({"f1":-1,"f64":-64})");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->f1, -1);
    EXPECT_EQ(read->f33, 33);
    EXPECT_EQ(read->f64, -64);
}

TEST(JsonRecordWrite, NlohmannConversionsUseTheRecordFunctions) {
    // The assignment converts the Item implicitly, and get builds a new Item from the value, so
    // both directions run through nlohmann's own interface and not through WriteRecord and
    // ReadRecord.
    const Json json = FullItem();
    EXPECT_EQ(DumpJson(json), kFullItemText);
    EXPECT_EQ(json.get<Item>(), FullItem());
}

TEST(JsonRecordRead, RoundTripsWrittenText) {
    const auto read = ReadRecord<Item>(kFullItemText);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), FullItem());
    // Writing the result again also checks that the order inside extra was kept.
    EXPECT_EQ(WriteRecord(read.value()), kFullItemText);
}

TEST(JsonRecordRead, IsLenient) {
    // Unknown members anywhere, missing members, and nulls keep the defaults.
    const auto read =
        ReadRecord<Item>(R"({"unknown":{"deep":[1]},"name":null,"alpha":4,"stats":{"speed":null,"extra":1},)"
                         R"("levels":[null,{}]})");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->name, "");
    EXPECT_EQ(read->alpha, 4);
    EXPECT_EQ(read->stats, (Stats{10, 1.5f}));
    // A null element still counts as an element, so two entries give two default Stats.
    EXPECT_EQ(read->levels, (std::vector<Stats>{{}, {}}));
    EXPECT_TRUE(read->extra.is_null());

    const auto empty = ReadRecord<Stats>("{}");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_EQ(empty.value(), (Stats{10, 1.5f}));
}

TEST(JsonRecordRead, NullAndMissingKeepTheTargetsValues) {
    // Here the target is already filled, so what must be kept are its current values and not the
    // defaults of the type: stats.health stays 3, not 10.
    Item target = FullItem();
    Json::parse(R"({"alpha":9,"name":null,"stats":{"health":null}})").get_to(target);
    Item expected = FullItem();
    expected.alpha = 9;
    EXPECT_EQ(target, expected);
}

TEST(JsonRecordRead, NumbersConvertBetweenKinds) {
    const auto read =
        ReadRecord<Item>(R"({"zeta":3.9,"alpha":-3.9,"rarity":42,"weight":2,"price":-7,"charges":200.0,)"
                         R"("stats":{"health":1e2}})");
    ASSERT_TRUE(read.ok()) << read.error();
    // Fractions are cut toward zero: -3.9 becomes -3, where rounding down would give -4.
    EXPECT_EQ(read->zeta, 3);
    EXPECT_EQ(read->alpha, -3);
    // No enumerator has the value 42. The number is checked against the range of the underlying
    // int, not against the named values.
    EXPECT_EQ(static_cast<int>(read->rarity), 42);
    EXPECT_EQ(read->weight, 2.0f);
    EXPECT_EQ(read->price, -7.0);
    // 200.0 is written as a fraction but fits the byte, so it is accepted.
    EXPECT_EQ(read->charges, 200);
    EXPECT_EQ(read->stats.health, 100);

    const auto negativeEnum = ReadRecord<Item>(R"({"rarity":-1})");
    ASSERT_TRUE(negativeEnum.ok()) << negativeEnum.error();
    EXPECT_EQ(static_cast<int>(negativeEnum->rarity), -1);
}

TEST(JsonRecordRead, WrongTypesFailTheWholeRead) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Messages give the path, then the problem. The range cases sit just past a limit where they
    // can: 2147483648 is one more than the largest int, and 256 one more than the largest byte. A
    // null is fine for a member but not for the document itself, as the last case shows.
    const Case cases[] = {
        {R"({"alpha":1,"zeta":"ten"})", "zeta: expected a number, got string"},
        {R"({"name":5})", "name: expected a string, got number"},
        {R"({"tradable":1})", "tradable: expected a boolean, got number"},
        {R"({"alpha":true})", "alpha: expected a number, got boolean"},
        {R"({"rarity":"Rare"})", "rarity: expected a number, got string"},
        {R"({"stats":[1]})", "stats: expected an object, got array"},
        {R"({"stats":5})", "stats: expected an object, got number"},
        {R"({"stats":{"speed":"fast"}})", "stats.speed: expected a number, got string"},
        {R"({"tags":{"a":1}})", "tags: expected an array, got object"},
        {R"({"tags":[1,"x"]})", "tags[1]: expected a number, got string"},
        {R"({"levels":[{},{"health":false}]})", "levels[1].health: expected a number, got boolean"},
        {R"({"alpha":2147483648})", "alpha: the number 2147483648 is out of range"},
        {R"({"alpha":-1e300})", "alpha: the number -1e+300 is out of range"},
        {R"({"charges":256})", "charges: the number 256 is out of range"},
        {R"({"charges":-1})", "charges: the number -1 is out of range"},
        {R"({"weight":1e39})", "weight: the number 1e+39 is out of range"},
        {R"({"rarity":3000000000})", "rarity: the number 3000000000 is out of range"},
        {"[]", "expected an object, got array"},
        {"5", "expected an object, got number"},
        {R"("text")", "expected an object, got string"},
        {"null", "expected an object, got null"},
    };
    for (const auto& c : cases) {
        const auto read = ReadRecord<Item>(c.text);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error(), c.error) << c.text;

        // The same document read through nlohmann into an existing object leaves it as it was, even
        // where members before the bad one were good.
        Item target = FullItem();
        EXPECT_THROW(Json::parse(c.text).get_to(target), std::exception) << c.text;
        // In the first case alpha is a perfectly good 1, but the target must still hold -1 after
        // zeta has failed.
        EXPECT_EQ(target, FullItem()) << c.text;
    }
}

TEST(JsonRecordRead, MalformedTextIsAnError) {
    // Besides broken syntax, the parser turns down a number too large for a double (1e400) and a
    // string that is not valid UTF-8. These fail before any field is looked at, so the message
    // carries no member path.
    const char* texts[] = {
        "",
        "   \n",
        "{",
        R"({"alpha":)",
        R"({"alpha":1,"na)",
        R"({"alpha":1} x)",
        "{'alpha':1}",
        R"({"alpha":01})",
        R"({"alpha":1,})",
        R"({"alpha":1e400})",
        "\"\xff\"",
    };
    for (const char* text : texts) {
        const auto read = ReadRecord<Item>(text);
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_THAT(read.error(), HasSubstr("malformed JSON")) << text;
    }
    EXPECT_EQ(ReadRecord<Item>("").error(), "malformed JSON: the text is empty");
    // The object before the x is complete, so this fails only because the parser insists on
    // reaching the end of the text.
    EXPECT_THAT(ReadRecord<Item>(R"({"a":1} x)").error(), HasSubstr("expected end of input"));
}

TEST(ParseJson, KeepsMemberOrderThroughDump) {
    // The names are out of alphabetical order at each level that has several; a container that
    // sorts its keys would put alpha before zulu.
    const std::string text = R"({"zulu":1,"alpha":{"yak":2,"bee":[{"q":1,"c":2}]},"mike":"m"})";
    const auto json = ParseJson(text);
    ASSERT_TRUE(json.ok()) << json.error();
    EXPECT_EQ(DumpJson(json.value()), text);

    // Also when the object sits in a record's Json member.
    const auto item = ReadRecord<Item>(R"({"extra":)" + text + "}");
    ASSERT_TRUE(item.ok()) << item.error();
    EXPECT_EQ(DumpJson(item->extra), text);
}

TEST(ParseJson, RefusesDeepNesting) {
    // Exactly kMaxJsonDepth open brackets are still allowed; the limit itself is included.
    const std::string deepest(kMaxJsonDepth, '[');
    const auto allowed = ParseJson(deepest + std::string(kMaxJsonDepth, ']'));
    EXPECT_TRUE(allowed.ok()) << allowed.error();

    // One more bracket on each side makes the depth kMaxJsonDepth + 1, the smallest that must be
    // refused.
    const auto refused = ParseJson("[" + deepest + std::string(kMaxJsonDepth + 1, ']'));
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.error(), HasSubstr("nested deeper"));

    // Brackets inside strings do not count.
    const auto quoted = ParseJson("[\"" + std::string(2 * kMaxJsonDepth, '[') + "\\\"\"]");
    EXPECT_TRUE(quoted.ok()) << quoted.error();
}

TEST(DumpJson, LaysOutLikeNlohmann) {
    // Values whose Grisu2 digits are already the shortest, so nlohmann's own dump is the reference.
    const Json json = Json::parse(
        R"({"n":null,"t":true,"f":false,"i":-42,"u":18446744073709551615,"o":{"z":{},"a":[]},)"
        R"("d":[0.0,-0.0,1.0,100.0,0.5,-0.001,0.0001,1e-05,123456789012345.0,1e+16,1.5e+300,-2.5e-300],)"
        R"("s":"q\"b\\s/\b\f\n\r\t\u0001\u001f\u007f é 😀"})");
    // The numbers include both sides of the switch to exponents, 0.0001 against 1e-05, and the
    // largest unsigned 64-bit integer. The string mixes escaped characters with UTF-8 that passes
    // through as it is.
    EXPECT_EQ(DumpJson(json), json.dump());
}

TEST(DumpJson, ReplacesInvalidUtf8LikeNlohmann) {
    // Sequences cut short, overlong forms, an encoded surrogate, a value past U+10FFFF and stray
    // continuation bytes. They differ in how many replacement characters they give, so nlohmann's
    // result serves as the reference.
    const char* texts[] = {
        "bad\xff",  "\xc3",         "a\xe2\x82z",       "\xf0\x9f\x98", "\xe0\x80\x80",
        "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80\x80",     "\xf5\xc3\xa9",
    };
    for (const char* text : texts) {
        const Json json = std::string(text);
        // Without the replace handler, nlohmann's dump throws on such strings.
        EXPECT_EQ(DumpJson(json), json.dump(-1, ' ', false, Json::error_handler_t::replace)) << text;
    }

    Hero hero;
    hero.name = "bad\xff";
    // The three bytes after bad are U+FFFD in UTF-8: a damaged name is repaired in the output and
    // does not make the write fail.
    EXPECT_EQ(WriteRecord(hero), "{\"id\":0,\"name\":\"bad\xEF\xBF\xBD\",\"level\":1}");
}

} // namespace
} // namespace engine
