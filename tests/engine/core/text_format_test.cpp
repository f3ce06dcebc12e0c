/*
 * Pins down the text made from numbers, strings and truth values, and the lower-casing of UTF-8
 * text. Format fills the items of a composite string, and the part after an item's colon takes
 * codes such as D2 or 0.#, which ToText accepts directly. The tables pair a value and a format
 * with the exact text, so rounding, signs and grouping are checked to the character.
 */
#include "engine/core/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/errors.h"

using engine::FormatArg;

TEST(TextFormat, CompositeFormatsPutEachArgumentInItsItem) {
    EXPECT_EQ(engine::Format("{0}", 5), "5");
    EXPECT_EQ(engine::Format("{0}/{1}", 3, 10), "3/10");
    EXPECT_EQ(engine::Format("{1}/{0}", 3, 10), "10/3");
    EXPECT_EQ(engine::Format("{0:D2}h:{1:D2}m:{2:D2}s", 5, 7, 30), "05h:07m:30s");
    EXPECT_EQ(engine::Format("{0}d:{1:D2}h", 12, 123), "12d:123h");
    EXPECT_EQ(engine::Format("store_tap_{0}", "skins"), "store_tap_skins");
    EXPECT_EQ(engine::Format("x {0}", 2.5f), "x 2.5");
    EXPECT_EQ(engine::Format("{0} {1}", true, false), "True False");
    // The percent sign stands outside the item and is plain text here; inside a number pattern it
    // is refused.
    EXPECT_EQ(engine::Format("{0:0.#}%", 12.34f), "12.3%");
    EXPECT_EQ(engine::Format("{{{0}}}", 1), "{1}");
    // Width 5 pads on the left and -5 on the right, while a width below the text's length does not
    // cut it.
    EXPECT_EQ(engine::Format("[{0,5}|{0,-5}|{0,1}]", 42), "[   42|42   |42]");
    EXPECT_EQ(engine::Format("no items"), "no items");
    EXPECT_EQ(engine::Format("{0} {0}", std::string("twice")), "twice twice");
}

TEST(TextFormat, MalformedCompositeFormatsAreFormatErrors) {
    // Only one argument is passed, so {1} and {99999999} point past it; the other entries break
    // the item syntax.
    for (const char* format :
         {"{1}", "{0", "{0:D2", "}", "{a}", "{ 0}", "{0,}", "{-1}", "{99999999}", "{0:{}"}) {
        EXPECT_THROW(engine::Format(format, 7), engine::FormatException) << format;
    }
    EXPECT_THROW(engine::Format("{0}"), engine::FormatException) << "no argument";
}

TEST(TextFormat, NumbersInTheDefaultAndStandardFormats) {
    const float inf = std::numeric_limits<float>::infinity();
    // In the F rows halves go to the even digit, so 0.5 gives 0 and 1.5 gives 2, and a value that
    // rounds to zero loses its sign. The default text keeps the sign of -0. As a float 123456789
    // is stored as 123456792, but eight digits are enough to read it back, so the ninth is printed
    // as 0.
    const struct {
        FormatArg value;
        const char* format;
        const char* text;
    } cases[] = {
        // integers
        {0, "", "0"},
        {-12, "", "-12"},
        {1000, "", "1000"},
        {INT64_MIN, "", "-9223372036854775808"},
        {UINT64_MAX, "", "18446744073709551615"},
        {5, "D2", "05"},
        {-5, "D2", "-05"},
        {123, "D2", "123"},
        {0, "D", "0"},
        {7u, "d3", "007"},
        {2, "F1", "2.0"},
        {1234567, "N0", "1,234,567"},
        {-1234, "N", "-1,234.00"},
        // floats: the shortest text that reads back, exponent form past 9 digits or below 1E-4
        {0.1f, "", "0.1"},
        {1.0f / 3.0f, "", "0.33333334"},
        {2.5f, "", "2.5"},
        {100.0f, "", "100"},
        {123456789.0f, "", "123456790"},
        {16777216.0f, "", "16777216"},
        {1e9f, "", "1E+09"},
        {1e20f, "", "1E+20"},
        {0.0001f, "", "0.0001"},
        {1e-5f, "", "1E-05"},
        {-1.5e-7f, "", "-1.5E-07"},
        {0.0f, "", "0"},
        {-0.0f, "", "-0"},
        {std::nanf(""), "", "NaN"},
        {inf, "", "Infinity"},
        {-inf, "", "-Infinity"},
        {inf, "0.#", "Infinity"},
        // doubles switch to the exponent form past 15 digits
        {0.1, "", "0.1"},
        {123456789012345.0, "", "123456789012345"},
        {1e15, "", "1E+15"},
        {3.14159f, "F2", "3.14"},
        {2.0f / 3.0f, "F3", "0.667"},
        {1234.5f, "N1", "1,234.5"},
        {-0.001f, "F2", "0.00"},
        {0.5, "F0", "0"},
        {1.5, "F0", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::ToText(c.value, c.format), c.text) << c.format << " -> " << c.text;
}

TEST(TextFormat, CustomPatterns) {
    // Unlike F0, these patterns round halves away from zero. A comma between digit places groups
    // thousands, but each comma at the end of the whole part divides by 1000: under 0,,.0 the
    // value 1234567 becomes 1.234567 and prints as 1.2.
    const struct {
        FormatArg value;
        const char* format;
        const char* text;
    } cases[] = {
        {1.25f, "0.#", "1.3"},  // seven digits, then halves away from zero
        {2.0f, "0.#", "2"},
        {1.96f, "0.#", "2"},
        {0.05f, "0.#", "0.1"},
        {-1.25f, "0.#", "-1.3"},
        {-0.01f, "0.#", "0"},  // rounds to zero: no sign
        {1234.56f, "0.#", "1234.6"},
        {3.14159f, "0.##", "3.14"},
        {0.005f, "0.##", "0.01"},  // 0.00499999988 at seven digits is 0.005000000
        {5.5f, "0.", "6"},
        {1234567, "#,0", "1,234,567"},
        {999.5f, "#,0", "1,000"},
        {1234.5f, "#,0", "1,235"},
        {12, "#,0", "12"},
        {0, "#,0", "0"},
        {-1234, "#,0", "-1,234"},
        {1234.5f, "#,##0.00", "1,234.50"},
        {1234567, "#,,", "1"},
        {1234567, "0,,.0", "1.2"},
        {7, "00", "07"},
        {0, "#", ""},
        {0.5f, "#.##", ".5"},
        {5, "'$'0", "$5"},
        {5, "\\#0", "#5"},
        {42, "0 pts", "42 pts"},
        {123456789012.0, "#,0", "123,456,789,012"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::ToText(c.value, c.format), c.text) << c.format << " -> " << c.text;

    EXPECT_THROW(engine::ToText(1.5f, "D2"), engine::FormatException) << "D takes integers";
    EXPECT_THROW(engine::ToText(1, "X4"), engine::FormatException);
    EXPECT_THROW(engine::ToText(1, "'open"), engine::FormatException);
    // Sections, percent, exponent and per mille have an error type of their own, which tells them
    // apart from a malformed format.
    for (const char* format : {"0;-0", "0%", "0.0E+0", "0\u2030"})
        EXPECT_THROW(engine::ToText(1, format), engine::NotSupportedException) << format;
    EXPECT_EQ(engine::ToText("text", "0.#"), "text") << "strings ignore the format";
}

TEST(TextFormat, LowerCaseCoversTheCommonScripts) {
    EXPECT_EQ(engine::ToLowerInvariant("Skins & HATS 42"), "skins & hats 42");
    // The sign × sits among the capitals at U+00D7 and must stay, since the usual step of 0x20
    // would turn it into ÷.
    EXPECT_EQ(engine::ToLowerInvariant("ÄÖÜ Straße ÀÉÎ Ÿ ×"), "äöü straße àéî ÿ ×");
    // Capitals have even codes in one part of this block (Ą is U+0104) and odd codes in another (Ĺ
    // is U+0139), so a single parity rule would not do.
    EXPECT_EQ(engine::ToLowerInvariant("ĄĆĘŁŃŚŹŻ ĹĽ İ"), "ąćęłńśźż ĺľ i");
    EXPECT_EQ(engine::ToLowerInvariant("ΑΒΓ Ω Ά"), "αβγ ω ά");
    EXPECT_EQ(engine::ToLowerInvariant("ПРИВЕТ Ё Ї"), "привет ё ї");
    EXPECT_EQ(engine::ToLowerInvariant("日本 🎁"), "日本 🎁");
    EXPECT_EQ(engine::ToLowerInvariant(std::string("\xC3", 1)), std::string("\xC3", 1))
        << "a cut sequence is copied";
}
