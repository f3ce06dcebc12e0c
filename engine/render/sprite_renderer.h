// SpriteRenderer: shows a sprite at its object's place, tinted by a colour.
#pragma once
#include "engine/math/color.h"
#include "engine/reflect/reflect.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    /// The sprite shown; none shows nothing.
    const Ref<engine::Sprite>& Sprite() const { return _sprite; }
    void SetSprite(const Ref<engine::Sprite>& sprite) { _sprite = sprite; }
    /// White at first.
    const engine::Color& Color() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }

private:
    Ref<engine::Sprite> _sprite;
    engine::Color _color = engine::Color::White;

    REFLECT_DERIVED(SpriteRenderer, Renderer, SERIALIZED(_sprite), SERIALIZED(_color))
};

}  // namespace engine
