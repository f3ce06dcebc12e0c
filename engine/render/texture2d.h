// Texture2D: a readable 2D image held as texels on the processor side. Nothing is uploaded;
// Apply only counts, so tests can tell how often a texture was pushed.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/array.h"
#include "engine/math/color.h"
#include "engine/render/texture.h"

namespace engine {

/// RGBA32 keeps 8 bits a channel (written colours are clamped to 0..1 and rounded to the
/// nearest of 256 steps); RGBAFloat keeps the floats as given.
enum class TextureFormat : int32_t { RGBA32 = 4, RGBAFloat = 20 };

class Texture2D : public Texture {
public:
    /// A texture of `width` x `height` texels (1 to 16384 each), all clear (0, 0, 0, 0).
    Texture2D(int32_t width, int32_t height, TextureFormat format = TextureFormat::RGBA32,
              bool mipChain = true);

    TextureFormat Format() const { return _format; }
    /// 1 without a mip chain; otherwise one level per halving of the larger side, down to 1.
    int32_t MipmapCount() const { return _mipmapCount; }

    // Texel access. Coordinates run from (0, 0) at the bottom-left; a coordinate outside the
    // texture is an argument-out-of-range error. Arrays run row by row from the bottom row.
    // After Apply(..., true) the texels are no longer readable: every access throws
    // InvalidOperationException.
    Color GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, const Color& color);
    Array<Color> GetPixels() const;
    Array<Color32> GetPixels32() const;
    /// Replaces every texel; the input must hold exactly width x height colours.
    void SetPixels(std::span<const Color> colors);
    void SetPixels32(std::span<const Color32> colors);

    /// Pushes the texels (counted); `makeNoLongerReadable` drops the readable copy.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int32_t ApplyCount() const { return _applyCount; }
    bool IsReadable() const { return _readable; }

private:
    size_t TexelIndex(int32_t x, int32_t y) const;
    Color Stored(const Color& color) const;
    void CheckReadable() const;
    void CheckLength(size_t length) const;

    TextureFormat _format;
    int32_t _mipmapCount = 1;
    std::vector<Color> _texels;
    int32_t _applyCount = 0;
    bool _readable = true;
};

}  // namespace engine
