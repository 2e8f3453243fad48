/*
 * Covers JsonHelper, which converts between a vector and JSON text holding an array under the
 * member Items. Writing produces the wrapped form, while reading also takes a bare array. The
 * element types tried are int, string and the small record Gear, whose fields go through the
 * conversions that RECORD_JSON sets up. FromJson reports failure through its result, so the tests
 * check ok() before they touch value() or error().
 */
#include "engine/JsonHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace helper_records {

enum class Slot : int { Head = 1, Hand = 2 };

struct Gear {
    // These defaults are part of the expectations: a member absent from the text, or a null
    // element, leaves them in place.
    int id = 0;
    Slot slot = Slot::Hand;
    float weight = 1.5f;
    std::string label;
    // Lets whole vectors of Gear be compared in the round trip.
    bool operator==(const Gear&) const = default;
};
RECORD_JSON(Gear, id, slot, weight, label)

} // namespace helper_records

namespace engine {
namespace {

using helper_records::Gear;
using helper_records::Slot;
using testing::HasSubstr;

TEST(JsonHelper, WritesItemsWrapped) {
    // The second element is a default Gear, so its defaults are written out in full and not left
    // out. The enum is written as its number, Head as 1.
    EXPECT_EQ(JsonHelper::ToJson(std::vector<Gear>{{7, Slot::Head, 0.1f, "cap"}, {}}),
              R"({"Items":[{"id":7,"slot":1,"weight":0.1,"label":"cap"},)"
              R"({"id":0,"slot":2,"weight":1.5,"label":""}]})");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<Gear>{}), R"({"Items":[]})");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{3, -1, 2}), R"({"Items":[3,-1,2]})");
    EXPECT_EQ(JsonHelper::ToJson(std::vector<std::string>{"b", ""}), R"({"Items":["b",""]})");
}

TEST(JsonHelper, ReadsWrappedOrBareArrays) {
    struct Case {
        const char* text;
        std::vector<int> items;
    };
    // An object without Items, or with a null there, reads as an empty list and is not an error.
    // 5.0 is accepted for an int.
    const Case cases[] = {
        {R"({"Items":[3,-1,2]})", {3, -1, 2}},
        {" [3, -1, 2] \n", {3, -1, 2}},
        {R"({"Items":[]})", {}},
        {"[]", {}},
        {"{}", {}},
        {R"({"Other":[1]})", {}},
        {R"({"Items":null})", {}},
        {R"({"Before":0,"Items":[5.0],"After":{}})", {5}},
    };
    for (const auto& c : cases) {
        const auto read = JsonHelper::FromJson<int>(c.text);
        ASSERT_TRUE(read.ok()) << c.text << ": " << read.error();
        EXPECT_EQ(read.value(), c.items) << c.text;
    }
}

TEST(JsonHelper, RecordsRoundTrip) {
    // Slot 9 has no enumerator, yet it must survive the trip because enums travel as plain
    // numbers.
    const std::vector<Gear> gear = {{1, Slot::Head, 0.7f, "helm"}, {2, static_cast<Slot>(9), 2.0f, "odd"}};
    const auto read = JsonHelper::FromJson<Gear>(JsonHelper::ToJson(gear));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), gear);

    // Elements are read as leniently as any record.
    const auto lenient = JsonHelper::FromJson<Gear>(R"([{"id":4,"new":true},null])");
    ASSERT_TRUE(lenient.ok()) << lenient.error();
    // The null element is not dropped: it takes its place in the list as a default Gear.
    EXPECT_EQ(lenient.value(), (std::vector<Gear>{{4, Slot::Hand, 1.5f, ""}, {}}));

    const auto texts = JsonHelper::FromJson<std::string>(R"({"Items":["a","b"]})");
    ASSERT_TRUE(texts.ok()) << texts.error();
    EXPECT_EQ(texts.value(), (std::vector<std::string>{"a", "b"}));
}

TEST(JsonHelper, ReadErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Element errors start with the path to the bad value, counted from zero. A bare array gets
    // the same Items[0] prefix as a wrapped one, while an error about the whole document has no
    // path.
    const Case cases[] = {
        {R"({"Items":[1,"x"]})", "Items[1]: expected a number, got string"},
        {R"(["x"])", "Items[0]: expected a number, got string"},
        {R"({"Items":{"a":1}})", "Items: expected an array, got object"},
        {R"({"Items":5})", "Items: expected an array, got number"},
        {"5", "expected an object with Items or an array, got number"},
        {R"("[1]")", "expected an object with Items or an array, got string"},
    };
    for (const auto& c : cases) {
        const auto read = JsonHelper::FromJson<int>(c.text);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error(), c.error) << c.text;
    }

    const auto record = JsonHelper::FromJson<Gear>(R"({"Items":[{"id":1},{"id":"2"}]})");
    ASSERT_FALSE(record.ok());
    // The path goes on into the record: element 1, then its member id.
    EXPECT_EQ(record.error(), "Items[1].id: expected a number, got string");
    EXPECT_EQ(JsonHelper::FromJson<Gear>("[5]").error(), "Items[0]: expected an object, got number");

    // Text that is empty, cut short, followed by a stray bracket or using an unquoted key fails in
    // the parser, before any element is looked at.
    for (const char* text : {"", "[1,", R"({"Items":[1]}])", "{Items:[]}"}) {
        const auto read = JsonHelper::FromJson<Gear>(text);
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_THAT(read.error(), HasSubstr("malformed JSON")) << text;
    }
}

} // namespace
} // namespace engine
