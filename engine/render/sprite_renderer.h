// SpriteRenderer: shows a sprite on its object's transform with a tint and flips. Nothing is
// drawn; tests read what it would show.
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
    /// The tint laid over the sprite; white by default.
    const engine::Color& Color() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }
    /// Mirrors the sprite about its pivot along x or y.
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool flip) { _flipX = flip; }
    bool FlipY() const { return _flipY; }
    void SetFlipY(bool flip) { _flipY = flip; }
    bool ReceiveShadows() const { return _receiveShadows; }
    void SetReceiveShadows(bool receive) { _receiveShadows = receive; }

    /// The world box around the sprite as the object's transform places it (flips included);
    /// a point at the object's position without a sprite.
    engine::Bounds Bounds() const override;

private:
    Ref<engine::Sprite> _sprite;
    engine::Color _color = engine::Color::White;
    bool _flipX = false;
    bool _flipY = false;
    bool _receiveShadows = false;

    REFLECT_DERIVED(SpriteRenderer, Renderer, SERIALIZED(_sprite), SERIALIZED(_color),
                    SERIALIZED(_flipX), SERIALIZED(_flipY), SERIALIZED(_receiveShadows))
};

}  // namespace engine
