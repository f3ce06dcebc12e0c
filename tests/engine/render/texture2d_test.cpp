/*
 * Checks how a texture stores colours, how its pixel arrays are laid out and when its texels can
 * be read. A format decides whether a written colour is rounded to bytes or kept as floats. Writes
 * are refused as a whole when the array length or a coordinate does not fit, and reads fail once
 * Apply has dropped the readable copy. The mip chain follows from the size given at creation.
 */
#include "engine/render/texture2d.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/test_world.h"

using engine::Color;
using engine::Texture2D;
using engine::TextureFormat;

namespace {

class Texture2DTest : public ::testing::Test {
protected:
    engine::TestWorld world;
};

}  // namespace

TEST_F(Texture2DTest, EightBitTexelsClampAndRoundWhileFloatTexelsKeepTheirValue) {
    // As bytes, 0.5 x 255 = 127.5 rounds up to 128 and 0.2 x 255 gives 51, while 1.5 and -0.25 are
    // clamped to 255 and 0.
    const Color written(0.5f, 1.5f, -0.25f, 0.2f);
    auto bytes = engine::Object::Create<Texture2D>(2, 1, TextureFormat::RGBA32, false);
    auto floats = engine::Object::Create<Texture2D>(2, 1, TextureFormat::RGBAFloat, false);
    // The list holds copies of the references, not of the textures, so the writes reach the two
    // objects checked below.
    for (auto& t : {bytes, floats}) t->SetPixel(1, 0, written);
    EXPECT_TRUE(bytes->GetPixel(1, 0).Equals(Color(128 / 255.0f, 1.0f, 0.0f, 51 / 255.0f)));
    EXPECT_TRUE(floats->GetPixel(1, 0).Equals(written));
    EXPECT_TRUE(bytes->GetPixel(0, 0).Equals(Color::Clear));
    EXPECT_EQ(bytes->GetPixels32()[1], engine::Color32(128, 255, 0, 51));
}

TEST_F(Texture2DTest, PixelArraysRunRowByRowFromTheBottomAndMustFillTheTexture) {
    auto t = engine::Object::Create<Texture2D>(2, 2, TextureFormat::RGBAFloat, false);
    const std::vector<Color> colors = {Color::Red, Color::Green, Color::Blue, Color::White};
    t->SetPixels(colors);
    // Row 1 of a texture two texels wide starts at index 2, the third colour.
    EXPECT_EQ(t->GetPixel(0, 1), Color::Blue);
    EXPECT_EQ(t->GetPixels()[3], Color::White);
    EXPECT_THROW(t->SetPixels(std::vector<Color>(3)), engine::ArgumentException);
    EXPECT_THROW(t->SetPixels(std::vector<Color>(5)), engine::ArgumentException);
    // Neither the short nor the long array may write part of its data before it is refused.
    EXPECT_EQ(t->GetPixel(0, 0), Color::Red);
    for (auto [x, y] : {std::pair{2, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        EXPECT_THROW(t->GetPixel(x, y), engine::ArgumentOutOfRangeException) << x << "," << y;
        EXPECT_THROW(t->SetPixel(x, y, Color::Red), engine::ArgumentOutOfRangeException);
    }
}

TEST_F(Texture2DTest, ApplyCountsAndCanDropTheReadableCopy) {
    auto t = engine::Object::Create<Texture2D>(4, 4);
    EXPECT_EQ(t->ApplyCount(), 0);
    t->Apply();
    // The second argument gives up the readable copy. The call still counts as an apply, but later
    // reads throw.
    t->Apply(false, true);
    EXPECT_EQ(t->ApplyCount(), 2);
    EXPECT_FALSE(t->IsReadable());
    EXPECT_THROW(t->GetPixel(0, 0), engine::InvalidOperationException);
    EXPECT_THROW(t->GetPixels(), engine::InvalidOperationException);
}

TEST_F(Texture2DTest, SizesAndMipChains) {
    EXPECT_EQ(engine::Object::Create<Texture2D>(512, 512)->MipmapCount(), 10);
    // The chain halves the longer side, rounding down, until it reaches 1: 5, 2, 1 makes three
    // levels, and 512 takes ten.
    EXPECT_EQ(engine::Object::Create<Texture2D>(5, 3)->MipmapCount(), 3);
    EXPECT_EQ(
        engine::Object::Create<Texture2D>(512, 512, TextureFormat::RGBA32, false)->MipmapCount(),
        1);
    // Each pair has one valid side, so one bad side is enough for a refusal, whether it is zero,
    // negative or too large.
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {16385, 1}})
        EXPECT_THROW(engine::Object::Create<Texture2D>(w, h), engine::ArgumentException);
}
