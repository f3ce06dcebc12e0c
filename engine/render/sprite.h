// Sprite: a rectangle of a texture with a pivot and a pixel density, as images and sprite
// renderers show it. The texture is optional (headless tests often have none).
#pragma once
#include "engine/core/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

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

private:
    Rect _rect;
    Vector2 _pivot{0.5f, 0.5f};
    float _pixelsPerUnit = 100.0f;
    Ref<Object> _texture;
};

}  // namespace engine
