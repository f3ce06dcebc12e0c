/*
 * Checks colour conversion, arithmetic and text, and the evaluation of gradients. Color holds
 * float channels that may leave the range 0 to 1, while Color32 holds bytes, so the conversions
 * between them and their rounding get the closest look. Gradients keep colour keys and alpha keys
 * in separate lists; Evaluate looks up both at the same time and joins the results. Rounding
 * differs by operation: byte conversion, byte interpolation and text each have their own rule.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/errors.h"
#include "engine/math/color_utility.h"
#include "engine/math/format.h"
#include "engine/math/gradient.h"
#include "math_test_support.h"

using namespace engine;

TEST(Color, ConvertsToBytesByRoundingClampedChannels) {
    // With 255 steps, 0.3 and 0.7 land on 76.5 and 178.5, and both go down to the even byte. NaN
    // becomes 0, not an undefined byte.
    const struct {
        Color in;
        Color32 out;
    } cases[] = {
        {{0.5f, 1.2f, -0.1f, 1}, {128, 255, 0, 255}},  // 127.5 rounds to even
        {{0.3f, 0.7f, 0.0f, 0}, {76, 178, 0, 0}},
        {{NAN, 1, 1, 1}, {0, 255, 255, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(Color32(c.in), c.out) << c.in.ToString();
    EXPECT_TRUE(Color(Color32(255, 0, 51, 255)).Equals(Color(1, 0, 0.2f, 1)));
    // Every byte must survive the way to float and back, or repeated conversion would let colours
    // drift.
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        EXPECT_EQ(Color32(Color(Color32(b, b, b, b))), Color32(b, b, b, b)) << v;
    }
}

TEST(Color, HexTextIsTheUpperCaseBytesInChannelOrder) {
    // The channels become 128, 255, 0 and 51, which are 80, FF, 00 and 33 in hex.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(0.5f, 1.2f, 0.0f, 0.2f)), "80FF0033");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color::Clear), "00000000");
}

TEST(Color, LerpAndArithmetic) {
    EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(Color::Lerp(Color::Red, Color::Blue, 3), Color::Blue);
    EXPECT_EQ(Color::LerpUnclamped(Color::Clear, Color::White, 2), Color(2, 2, 2, 2));
    // Alpha is added like the other channels and is not clamped, hence the 2.
    EXPECT_EQ(Color::Red + Color::Green, Color(1, 1, 0, 2));
    EXPECT_EQ(Color::White * Color::Gray, Color::Gray);
    EXPECT_EQ(Color::White / 2, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(Color::White.Grayscale(), 1.0f);

    const Color32 from(0, 0, 0, 0), to(255, 255, 255, 255);
    EXPECT_EQ(Color32::Lerp(from, to, 0.5f), Color32(127, 127, 127, 127));  // truncated
    EXPECT_EQ(Color32::Lerp(from, to, 2), to);
    // 10 plus -2 times 10 is -10, which wraps around in a byte to 246.
    EXPECT_EQ(Color32::LerpUnclamped(Color32(0, 10, 0, 0), Color32(0, 20, 0, 0), -2),
              Color32(0, 246, 0, 0));
}

TEST(Color, Text) {
    EXPECT_EQ(Color::Red.ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
    EXPECT_EQ(Color::Yellow.ToString(), "RGBA(1.000, 0.922, 0.016, 1.000)");
    EXPECT_EQ(Color32(255, 0, 128, 7).ToString(), "RGBA(255, 0, 128, 7)");
    // Text rounds halves away from zero, unlike the conversion to bytes.
    EXPECT_EQ(FormatFixed(0.5f, 0), "1");
    EXPECT_EQ(FormatFixed(-2.5f, 0), "-3");
    EXPECT_EQ(FormatFixed(0.0001f, 5), "0.00010");
}

TEST(Gradient, DefaultIsOpaqueWhite) {
    const Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), Color::White);
    EXPECT_EQ(g.Mode(), GradientMode::Blend);
}

TEST(Gradient, BlendInterpolatesAndFixedSteps) {
    const std::vector<GradientColorKey> colors{
        {Color::Red, 0.25f}, {Color::Green, 0.5f}, {Color::Blue, 1.0f}};
    const std::vector<GradientAlphaKey> alphas{{1.0f, 0.0f}, {0.0f, 1.0f}};
    Gradient g;
    g.SetKeys(colors, alphas);
    // Blend holds the first colour before its key at 0.25 but already mixes alpha, so 0.1 gives
    // red with alpha 0.9. Fixed takes the first key at or after the time: 0.375 gives the green of
    // 0.5, and the alpha comes from the key at 1. Times outside 0 to 1 are clamped, and NaN counts
    // as the start.
    const struct {
        float t;
        Color blend, fixed;
    } cases[] = {
        {-1.0f, {1, 0, 0, 1}, {1, 0, 0, 1}},     {0.1f, {1, 0, 0, 0.9f}, {1, 0, 0, 0}},
        {0.25f, {1, 0, 0, 0.75f}, {1, 0, 0, 0}}, {0.375f, {0.5f, 0.5f, 0, 0.625f}, {0, 1, 0, 0}},
        {0.5f, {0, 1, 0, 0.5f}, {0, 1, 0, 0}},   {0.75f, {0, 0.5f, 0.5f, 0.25f}, {0, 0, 1, 0}},
        {2.0f, {0, 0, 1, 0}, {0, 0, 1, 0}},      {NAN, {1, 0, 0, 1}, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(g.Evaluate(c.t), c.blend) << c.t;
    g.SetMode(GradientMode::Fixed);
    for (const auto& c : cases) EXPECT_EQ(g.Evaluate(c.t), c.fixed) << c.t;
}

TEST(Gradient, KeysAreSortedAndLimited) {
    Gradient g;
    const std::vector<GradientColorKey> unsorted{{Color::Blue, 1.0f}, {Color::Red, 0.0f}};
    g.SetColorKeys(unsorted);
    EXPECT_EQ(g.ColorKeys().front().color, Color::Red);
    EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 1));

    // One more than the eight keys a list may hold.
    const std::vector<GradientAlphaKey> nine(9, GradientAlphaKey(1, 0.5f));
    EXPECT_THROW(g.SetAlphaKeys(nine), ArgumentException);
    EXPECT_THROW(g.SetColorKeys({}), ArgumentException);
    const std::vector<GradientAlphaKey> notANumber{{1, NAN}};
    EXPECT_THROW(g.SetAlphaKeys(notANumber), ArgumentException);
    // A refused list leaves the two default alpha keys in place.
    EXPECT_EQ(g.AlphaKeys().size(), 2u);  // unchanged
    // All eight keys share one time, so there is no span between them to interpolate over; the
    // alpha must still come out as 0.5.
    const std::vector<GradientAlphaKey> eight(8, GradientAlphaKey(0.5f, 0.5f));
    g.SetAlphaKeys(eight);
    EXPECT_FLOAT_EQ(g.Evaluate(0.9f).a, 0.5f);
}
