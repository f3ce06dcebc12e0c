/*
 * Computes the world box anew from the current transform on each call, so no cached bounds can go
 * stale.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/math/matrix4x4.h"

REFLECT_DEFINE(engine::SkinnedMeshRenderer)

namespace engine {

Bounds SkinnedMeshRenderer::Bounds() const {
    const Ref<Transform> space = _rootBone ? _rootBone : GetTransform();
    const Matrix4x4 toWorld = space->LocalToWorldMatrix();
    const Vector3 min = _localBounds.Min();
    const Vector3 max = _localBounds.Max();
    engine::Bounds world(toWorld.MultiplyPoint3x4(min), Vector3::Zero);
    // Bits 0, 1 and 2 of `corner` pick max over min for x, y and z, so 5 is (max.x, min.y, max.z);
    // corner 0 already seeded the box.
    for (int corner = 1; corner < 8; ++corner)
        world.Encapsulate(toWorld.MultiplyPoint3x4(
            {corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z}));
    return world;
}

}  // namespace engine
