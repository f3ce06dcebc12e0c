/*
 * Checks both sides at construction, so code that divides by Width or Height, as Sprite's UV does,
 * never meets zero.
 */
#include "engine/render/texture.h"

namespace engine {

namespace {

constexpr int32_t kMaxSide = 16384;

}  // namespace

Texture::Texture(int32_t width, int32_t height) : _width(width), _height(height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw ArgumentException("A texture's sides must be 1 to 16384 texels long.");
}

}  // namespace engine
