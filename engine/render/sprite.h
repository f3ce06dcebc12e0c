// Sprite: a rectangle of a texture with a pivot and a pixel density, as images and sprite
// renderers show it. The texture is optional (headless tests often have none). Content may hold
// a sprite as an asset ({"$type": "Sprite", "rect": [x, y, width, height], ...}).
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/bounds.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace engine {

class Sprite : public Object {
public:
    /// A sprite of `rect` (pixels of the texture), `pivot` normalised over the rect and
    /// `pixelsPerUnit` (above 0; argument error otherwise).
    static Ref<Sprite> Create(const Rect& rect, const Vector2& pivot = {0.5f, 0.5f},
                              float pixelsPerUnit = 100.0f, const Ref<Object>& texture = nullptr);

    const Rect& GetRect() const { return _rect; }
    /// The pivot in pixels from the rect's bottom-left corner.
    Vector2 Pivot() const { return Vector2::Scale(_pivot, _rect.Size()); }
    /// The pivot normalised over the rect.
    const Vector2& NormalizedPivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    /// The texture the sprite cuts from; none when it has none.
    const Ref<Object>& Texture() const { return _texture; }
    /// Size in world units: the rect size over pixels per unit.
    Vector2 WorldSize() const { return _rect.Size() / _pixelsPerUnit; }

    // The sprite's mesh: one quad over the whole rect, in world units around the pivot.
    /// The four corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> Vertices() const;
    /// Two clockwise triangles over the corners.
    static constexpr std::array<int32_t, 6> Triangles() { return {0, 1, 2, 2, 3, 0}; }
    /// The texture coordinates of the corners: the rect over the texture's size, or the unit
    /// square without a texture.
    std::array<Vector2, 4> UV() const;
    /// The box of the mesh in the sprite's space (no depth).
    engine::Bounds Bounds() const;

    /// Refuses stored pixel densities of 0 or less (argument error).
    void OnAfterDeserialize();

private:
    Rect _rect;
    Vector2 _pivot{0.5f, 0.5f};
    float _pixelsPerUnit = 100.0f;
    Ref<Object> _texture;

    REFLECT_DERIVED(Sprite, Object, SERIALIZED(_rect), SERIALIZED(_pivot),
                    SERIALIZED(_pixelsPerUnit), SERIALIZED(_texture))
};

}  // namespace engine
