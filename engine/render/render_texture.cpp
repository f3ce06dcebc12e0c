/*
 * Keeps a render texture's texels in processor memory. Create fills that storage with clear texels
 * and Release empties it, and whether it is empty is the only record of the texture being created.
 * Pixel reads need it filled, while the random write switch can change only when it is empty.
 */
#include "engine/render/render_texture.h"

#include "engine/base/errors.h"

namespace engine {

const char* ToString(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::ARGBFloat:
            return "ARGBFloat";
    }
    return "Unknown";
}

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth,
                             RenderTextureFormat format)
    : Texture(width, height), _depth(depth), _format(format) {
    if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
        throw ArgumentException("A render texture's depth buffer has 0, 16, 24 or 32 bits.");
    if (format != RenderTextureFormat::ARGBFloat)
        throw ArgumentException("The render texture format is not supported.");
}

void RenderTexture::SetEnableRandomWrite(bool enable) {
    // After Release the texture no longer counts as created, so the switch can be changed again
    // before the next Create.
    if (IsCreated())
        throw InvalidOperationException(
            "Random write cannot be switched once the render texture is created.");
    _randomWrite = enable;
}

bool RenderTexture::Create() {
    if (!IsCreated())
        _texels.assign(static_cast<size_t>(Width()) * static_cast<size_t>(Height()), Color());
    return true;
}

void RenderTexture::Release() { _texels = {}; }

Color RenderTexture::GetPixel(int32_t x, int32_t y) const {
    if (!IsCreated()) throw InvalidOperationException("The render texture is not created.");
    if (x < 0 || x >= Width()) ThrowArgumentOutOfRange("x");
    if (y < 0 || y >= Height()) ThrowArgumentOutOfRange("y");
    // Rows are stored one after another: in a texture 4 wide, (1, 2) is texel 2 * 4 + 1 = 9.
    return _texels[static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x)];
}

}  // namespace engine
