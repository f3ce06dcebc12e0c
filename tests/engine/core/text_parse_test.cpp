// Numbers and truth values read from outside texts, in the invariant culture.
#include "engine/core/text_parse.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(TextParse, ReadsWholeValuesOnly) {
    // Each text is tried both as an int32 and as a float. 2147483648 is one past the int32 maximum
    // yet a valid float, while 1e39 exceeds the float maximum of about 3.4e38 and is refused
    // instead of becoming infinity. Surrounding white space is accepted, but an empty or blank
    // text is not a number.
    const struct {
        const char* text;
        bool isInt;
        int32_t integer;
        bool isFloat;
        float number;
    } cases[] = {
        {"42", true, 42, true, 42.0f},
        {" -7\t", true, -7, true, -7.0f},
        {"+8", true, 8, true, 8.0f},
        {"2147483647", true, 2147483647, true, 2147483647.0f},
        {"2147483648", false, 0, true, 2147483648.0f},
        {"1.5", false, 0, true, 1.5f},
        {"2e1", false, 0, true, 20.0f},
        {"1,5", false, 0, false, 0.0f},
        {"+-1", false, 0, false, 0.0f},
        {"", false, 0, false, 0.0f},
        {"  ", false, 0, false, 0.0f},
        {"12abc", false, 0, false, 0.0f},
        {"nan", false, 0, false, 0.0f},
        {"Infinity", false, 0, false, 0.0f},
        {"1e39", false, 0, false, 0.0f},
    };
    for (const auto& c : cases) {
        // No row holds -99, so finding it afterwards shows that a failed parse left the output
        // alone.
        int32_t integer = -99;
        float number = -99.0f;
        EXPECT_EQ(engine::TryParseInt32(c.text, integer), c.isInt) << c.text;
        EXPECT_EQ(integer, c.isInt ? c.integer : -99) << c.text;
        EXPECT_EQ(engine::TryParseFloat(c.text, number), c.isFloat) << c.text;
        EXPECT_EQ(number, c.isFloat ? c.number : -99.0f) << c.text;
    }
}

TEST(TextParse, ReadsTruthValuesInAnyLetterCase) {
    const struct {
        const char* text;
        bool parses;
        bool value;
    } cases[] = {{"true", true, true},  {" FALSE ", true, false}, {"True", true, true},
                 {"yes", false, false}, {"1", false, false},      {"", false, false}};
    for (const auto& c : cases) {
        // Starts as true so that a failed parse which wrote false would be noticed.
        bool value = true;
        EXPECT_EQ(engine::TryParseBool(c.text, value), c.parses) << c.text;
        EXPECT_EQ(value, c.parses ? c.value : true) << c.text;
    }
}
