/*
 * Checks the life cycle of a render texture: its size, depth and write access are set first, its
 * texels exist from Create until Release, and reading them outside that span throws. Write access
 * can change only while there are no texels. The constructor refuses bad sizes and depths by
 * itself.
 */
#include "engine/render/render_texture.h"

#include <gtest/gtest.h>

#include "engine/core/test_world.h"

using engine::RenderTexture;

namespace {

class RenderTextureTest : public ::testing::Test {
protected:
    engine::TestWorld world;
};

}  // namespace

TEST_F(RenderTextureTest, TexelsExistOnceCreatedAndRunRowByRowFromTheBottom) {
    auto texture = engine::Object::Create<RenderTexture>(3, 2, 24);
    EXPECT_EQ(texture->Depth(), 24);
    EXPECT_STREQ(engine::ToString(texture->Format()), "ARGBFloat");
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_TRUE(texture->Texels().empty());
    EXPECT_THROW((void)texture->GetPixel(0, 0), engine::InvalidOperationException);

    // Random write has to be chosen before Create; once the texels exist, changing it throws until
    // Release.
    texture->SetEnableRandomWrite(true);
    EXPECT_TRUE(texture->Create());
    ASSERT_EQ(texture->Texels().size(), 6u);
    // Row 1 of a texture three texels wide starts at index 3, so index 4 is the texel at (1, 1).
    texture->Texels()[4] = engine::Color(-0.9f, 2.5f, 0, 1);  // floats are kept as they are
    EXPECT_EQ(texture->GetPixel(1, 1), engine::Color(-0.9f, 2.5f, 0, 1));
    EXPECT_TRUE(texture->Create());  // already made: the texels stay
    EXPECT_EQ(texture->GetPixel(1, 1), engine::Color(-0.9f, 2.5f, 0, 1));
    EXPECT_THROW((void)texture->GetPixel(3, 0), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(texture->SetEnableRandomWrite(false), engine::InvalidOperationException);

    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    texture->SetEnableRandomWrite(false);
    EXPECT_FALSE(texture->EnableRandomWrite());
}

TEST_F(RenderTextureTest, RefusesDepthsOtherThanTheBufferSizes) {
    for (int32_t depth : {0, 16, 24, 32})
        EXPECT_NO_THROW(engine::Object::Create<RenderTexture>(1, 1, depth)) << depth;
    for (int32_t depth : {-1, 8, 64})
        EXPECT_THROW(engine::Object::Create<RenderTexture>(1, 1, depth), engine::ArgumentException)
            << depth;
    // The depth 0 is valid, so the refusal comes from the zero width.
    EXPECT_THROW(engine::Object::Create<RenderTexture>(0, 4, 0), engine::ArgumentException);
}
