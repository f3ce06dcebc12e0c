#include "engine/render/sprite_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(engine::SpriteRenderer)

namespace engine {

engine::Bounds SpriteRenderer::Bounds() const {
    const GameObject* go = Owner();
    if (!go || !_sprite) return Renderer::Bounds();
    const Matrix4x4 toWorld = go->TransformRaw()->LocalToWorldMatrix();
    const std::array<Vector2, 4> corners = _sprite->Vertices();
    const auto place = [&](const Vector2& corner) {
        return toWorld.MultiplyPoint3x4(
            {_flipX ? -corner.x : corner.x, _flipY ? -corner.y : corner.y, 0.0f});
    };
    engine::Bounds world(place(corners[0]), Vector3::Zero);
    for (size_t i = 1; i < corners.size(); ++i) world.Encapsulate(place(corners[i]));
    return world;
}

}  // namespace engine
