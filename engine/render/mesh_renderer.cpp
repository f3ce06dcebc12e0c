/*
 * Computes a mesh's world-space box by transforming the eight corners of its local bounds and
 * growing a box around the results.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_filter.h"

REFLECT_DEFINE(engine::MeshRenderer)

namespace engine {

engine::Bounds MeshRenderer::Bounds() const {
    const GameObject* go = Owner();
    const Ref<MeshFilter> filter = go ? go->GetComponent<MeshFilter>() : Ref<MeshFilter>();
    if (!filter || !filter->SharedMesh()) return Renderer::Bounds();
    const engine::Bounds& local = filter->SharedMesh()->Bounds();
    const Matrix4x4 toWorld = go->TransformRaw()->LocalToWorldMatrix();
    const Vector3 min = local.Min(), max = local.Max();
    engine::Bounds world(toWorld.MultiplyPoint3x4(min), Vector3::Zero);
    // Bits 0, 1 and 2 choose max over min for x, y and z: corner 5 is (max.x, min.y, max.z).
    // Corner 0 already seeded the box.
    for (int corner = 1; corner < 8; ++corner) {
        world.Encapsulate(toWorld.MultiplyPoint3x4(
            {corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z}));
    }
    return world;
}

}  // namespace engine
