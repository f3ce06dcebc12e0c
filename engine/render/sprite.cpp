#include "engine/render/sprite.h"

#include "engine/base/errors.h"

namespace engine {

Ref<Sprite> Sprite::Create(const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                           const Ref<Object>& texture) {
    if (!(pixelsPerUnit > 0.0f))
        throw ArgumentException("Sprite pixels per unit must be greater than 0.");
    auto sprite = Object::Create<Sprite>();
    sprite->_rect = rect;
    sprite->_pivot = pivot;
    sprite->_pixelsPerUnit = pixelsPerUnit;
    sprite->_texture = texture;
    return sprite;
}

}  // namespace engine
