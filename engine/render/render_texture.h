// RenderTexture: a texture that the processor-side compute kernels draw into. Its texels are
// four floats each, held on the processor side so that tests can read what was drawn. Kernels may
// write it only when random write was switched on before it was created.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/texture.h"

namespace engine {

/// Texel formats of render textures; ARGBFloat keeps four 32-bit floats a texel.
enum class RenderTextureFormat : int32_t { ARGBFloat = 11 };

/// "ARGBFloat".
const char* ToString(RenderTextureFormat format);

class RenderTexture : public Texture {
public:
    /// A texture of `width` x `height` texels (1 to 16384 each) with a depth buffer of `depth`
    /// bits (0, 16, 24 or 32; ArgumentException otherwise), not yet created.
    RenderTexture(int32_t width, int32_t height, int32_t depth,
                  RenderTextureFormat format = RenderTextureFormat::ARGBFloat);

    int32_t Depth() const { return _depth; }
    RenderTextureFormat Format() const { return _format; }
    bool EnableRandomWrite() const { return _randomWrite; }
    /// Allows kernels to write the texels; InvalidOperationException once the texture is created.
    void SetEnableRandomWrite(bool enable);

    /// Makes the texels, all clear (0, 0, 0, 0); true, and nothing changes, when already made.
    bool Create();
    bool IsCreated() const { return !_texels.empty(); }
    /// Drops the texels; Create makes them again.
    void Release();

    /// The texel at (x, y), (0, 0) bottom-left; InvalidOperationException before Create, an
    /// argument-out-of-range error outside the texture.
    Color GetPixel(int32_t x, int32_t y) const;
    /// Every texel, row by row from the bottom; empty before Create.
    std::span<Color> Texels() { return _texels; }
    std::span<const Color> Texels() const { return _texels; }

private:
    int32_t _depth;
    RenderTextureFormat _format;
    bool _randomWrite = false;
    std::vector<Color> _texels;
};

}  // namespace engine
