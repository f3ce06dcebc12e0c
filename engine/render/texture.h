// Texture: the base of every image asset that materials refer to; it knows its size in texels.
#pragma once
#include <cstdint>

#include "engine/core/object.h"

namespace engine {

class Texture : public Object {
public:
    int32_t Width() const { return _width; }
    int32_t Height() const { return _height; }

protected:
    /// Sides of 1 to 16384 texels; others throw ArgumentException.
    Texture(int32_t width, int32_t height);

private:
    int32_t _width;
    int32_t _height;
};

}  // namespace engine
