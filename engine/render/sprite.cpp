/*
 * Builds sprites and derives their quad, texture coordinates and box on demand from the rect,
 * pivot and density, storing none of the results. Vertices and UV must list the corners in the
 * same order, since Triangles indexes both.
 */
#include "engine/render/sprite.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/render/texture.h"

REFLECT_DEFINE(engine::Sprite)

namespace engine {

Ref<Sprite> Sprite::Create(const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                           const Ref<Object>& texture) {
    auto sprite = Object::Create<Sprite>();
    sprite->_rect = rect;
    sprite->_pivot = pivot;
    sprite->_pixelsPerUnit = pixelsPerUnit;
    sprite->_texture = texture;
    sprite->OnAfterDeserialize();
    return sprite;
}

void Sprite::OnAfterDeserialize() {
    // The negated test also refuses NaN, which a plain check for 0 or less would let through; the
    // divisions by the density rely on it.
    if (!(_pixelsPerUnit > 0.0f))
        throw ArgumentException("Sprite pixels per unit must be greater than 0.");
}

std::array<Vector2, 4> Sprite::Vertices() const {
    // A 200 x 100 rect with a centred pivot at 100 pixels per unit runs from (-1, -0.5) to (1,
    // 0.5).
    const Vector2 min = -Pivot() / _pixelsPerUnit;
    const Vector2 max = min + WorldSize();
    return {Vector2(min.x, min.y), Vector2(min.x, max.y), Vector2(max.x, max.y),
            Vector2(max.x, min.y)};
}

std::array<Vector2, 4> Sprite::UV() const {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (const Ref<engine::Texture> texture = _texture.As<engine::Texture>()) {
        const auto w = static_cast<float>(texture->Width());
        const auto h = static_cast<float>(texture->Height());
        u0 = _rect.x / w;
        v0 = _rect.y / h;
        u1 = (_rect.x + _rect.width) / w;
        v1 = (_rect.y + _rect.height) / h;
    }
    return {Vector2(u0, v0), Vector2(u0, v1), Vector2(u1, v1), Vector2(u1, v0)};
}

engine::Bounds Sprite::Bounds() const {
    const std::array<Vector2, 4> corners = Vertices();
    const Vector2 center = (corners[0] + corners[2]) * 0.5f;
    const Vector2 size = WorldSize();
    // A rect of negative width or height gives a negative size, so the box takes absolute values.
    return engine::Bounds(Vector3(center.x, center.y, 0),
                          Vector3(std::fabs(size.x), std::fabs(size.y), 0));
}

}  // namespace engine
