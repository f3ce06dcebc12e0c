/*
 * Holds texels as float colours in one row-major vector whatever the format, so the format matters
 * only on writing. Each texel access runs CheckReadable first, directly or through TexelIndex or
 * CheckLength, because Apply may have emptied the vector.
 */
#include "engine/render/texture2d.h"

#include <algorithm>

#include "engine/base/errors.h"

namespace engine {

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain)
    : Texture(width, height),
      _format(format),
      _texels(static_cast<size_t>(width) * static_cast<size_t>(height)) {
    if (format != TextureFormat::RGBA32 && format != TextureFormat::RGBAFloat)
        throw ArgumentException("The texture format is not supported.");
    // The count starts at 1 for the last level: a larger side of 8 adds three (8, 4, 2) for 4
    // levels, and 5 adds two (5, 2) for 3.
    if (mipChain)
        for (int32_t side = std::max(width, height); side > 1; side /= 2) ++_mipmapCount;
}

size_t Texture2D::TexelIndex(int32_t x, int32_t y) const {
    CheckReadable();
    if (x < 0 || x >= Width()) ThrowArgumentOutOfRange("x");
    if (y < 0 || y >= Height()) ThrowArgumentOutOfRange("y");
    // In a texture 4 texels wide, (1, 2) is index 2 * 4 + 1 = 9.
    return static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x);
}

Color Texture2D::Stored(const Color& color) const {
    // The round trip through Color32 loses precision at write time, so a later read returns the
    // rounded colour, not the one passed in.
    return _format == TextureFormat::RGBA32 ? Color(Color32(color)) : color;
}

void Texture2D::CheckReadable() const {
    if (!_readable) throw InvalidOperationException("The texture's texels are not readable.");
}

void Texture2D::CheckLength(size_t length) const {
    CheckReadable();
    if (length != _texels.size())
        throw ArgumentException("The colours must number width x height of the texture.");
}

Color Texture2D::GetPixel(int32_t x, int32_t y) const { return _texels[TexelIndex(x, y)]; }

void Texture2D::SetPixel(int32_t x, int32_t y, const Color& color) {
    _texels[TexelIndex(x, y)] = Stored(color);
}

Array<Color> Texture2D::GetPixels() const {
    CheckReadable();
    return Array<Color>(_texels.begin(), _texels.end());
}

Array<Color32> Texture2D::GetPixels32() const {
    CheckReadable();
    return Array<Color32>(_texels.begin(), _texels.end());
}

void Texture2D::SetPixels(std::span<const Color> colors) {
    CheckLength(colors.size());
    std::transform(colors.begin(), colors.end(), _texels.begin(),
                   [this](const Color& c) { return Stored(c); });
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
    CheckLength(colors.size());
    // Stored is not needed here, as 8-bit colours already lie on the steps RGBA32 keeps.
    std::copy(colors.begin(), colors.end(), _texels.begin());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    CheckReadable();
    ++_applyCount;
    // This is final: nothing sets `_readable` back, and even a second Apply throws.
    if (makeNoLongerReadable) {
        _readable = false;
        _texels = {};
    }
}

}  // namespace engine
