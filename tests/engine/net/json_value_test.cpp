/*
 * Checks reading JSON text into values and walking through them. Parse and Text wrap the two calls
 * that report failure by their return value, so a test can compare plain values. Reading something
 * that is absent gives a none value or an empty result instead of an error, which lets reads be
 * chained; faulty text is reported by TryParse through its error string.
 */
#include <gtest/gtest.h>

#include "engine/net/json_value.h"

using engine::JsonValue;
using Kind = engine::JsonValue::Kind;

namespace {

JsonValue Parse(const std::string& text) {
    JsonValue value;
    std::string error;
    // EXPECT and not ASSERT, which would need a function returning void. A failed parse is
    // recorded and the test goes on with a none value.
    EXPECT_TRUE(JsonValue::TryParse(text, value, error)) << text << ": " << error;
    return value;
}

std::string Text(const JsonValue& value) {
    std::string text;
    // Stands for having no text, as with null, arrays, objects and none, and keeps that apart from
    // an empty string.
    return value.TryGetText(text) ? text : "<none>";
}

}  // namespace

TEST(JsonValue, ReadsElementsMembersAndTexts) {
    const JsonValue root =
        Parse(R"({"b": [1, "2", -3.5, true, null, {"k": 7}], "a": "x", "b2": {}})");
    EXPECT_EQ(root.GetKind(), Kind::Object);
    ASSERT_EQ(root.Count(), 3u);
    EXPECT_EQ(root.KeyAt(0), "b") << "members keep the text's order";
    EXPECT_EQ(root.KeyAt(1), "a");
    EXPECT_EQ(Text(root.At(1)), "x");
    const JsonValue list = root.Get("b");
    EXPECT_EQ(list.GetKind(), Kind::Array);
    // The number 1 and the string "2" both read as plain text, so the kind is what tells them
    // apart.
    const struct {
        size_t index;
        Kind kind;
        const char* text;
    } cases[] = {
        {0, Kind::Number, "1"},     {1, Kind::String, "2"},    {2, Kind::Number, "-3.5"},
        {3, Kind::Boolean, "true"}, {4, Kind::Null, "<none>"}, {5, Kind::Object, "<none>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.At(c.index).GetKind(), c.kind) << c.index;
        EXPECT_EQ(Text(list.At(c.index)), c.text) << c.index;
    }
    EXPECT_EQ(Text(list.At(5).Get("k")), "7");
}

TEST(JsonValue, WhatAValueDoesNotHaveReadsAsNone) {
    const JsonValue root = Parse(R"([["1", "4", "7"], "text"])");
    EXPECT_TRUE(root.At(7).IsNone());
    EXPECT_TRUE(root.Get("key").IsNone()) << "an array has no members";
    EXPECT_TRUE(root.At(1).At(0).IsNone()) << "a string has no elements";
    EXPECT_TRUE(root.At(9).At(2).Get("x").IsNone()) << "reads go on from none";
    EXPECT_EQ(root.KeyAt(0), "");
    EXPECT_EQ(root.At(1).Count(), 0u);
    EXPECT_EQ(Text(root.At(0)), "<none>");
    EXPECT_EQ(Text(root.At(0).At(2)), "7");
    EXPECT_EQ(JsonValue().GetKind(), Kind::None);
    EXPECT_EQ(Text(Parse(R"({"k": 1, "k": 2})").Get("k")), "2") << "a repeated key: the last";
}

TEST(JsonValue, RefusesWhatIsNotOneValueWithinTheLimits) {
    // At most 64 bytes and three levels. The innermost empty object in the second nesting case
    // counts as the fourth level. The 65 spaces are one byte too many and hold no value either, so
    // the length has to be what is reported.
    const JsonValue::Limits limits{64, 3};
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "syntax error"},
        {"{\"a\": 1", "syntax error"},
        {"[1] 2", "syntax error"},
        {"nul", "syntax error"},
        {"\"\xFF\"", "invalid"},
        {"[[[[1]]]]", "deeper than 3"},
        {"{\"a\": {\"b\": {\"c\": {}}}}", "deeper than 3"},
        {std::string(65, ' '), "longer than 64 bytes"},
    };
    for (const auto& c : cases) {
        JsonValue value;
        std::string error;
        EXPECT_FALSE(JsonValue::TryParse(c.text, value, error, limits)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        EXPECT_TRUE(value.IsNone());
    }
    JsonValue value;
    std::string error;
    // Three real levels, just within the limit. The escaped quote does not end the string, so the
    // brackets after it must not count either.
    EXPECT_TRUE(JsonValue::TryParse(R"([[["[[[[\"]]]]"]]])", value, error, limits))
        << "brackets inside strings do not nest: " << error;
}
