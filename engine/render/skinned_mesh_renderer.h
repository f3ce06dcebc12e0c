// SkinnedMeshRenderer: shows a mesh bent by a chain of bone transforms. The mesh's bone weights
// name bones by their index in Bones(), and its bind poses give each bone's rest placement. The
// renderer keeps its bounds in the root bone's space (its own transform's without one). Nothing
// is drawn.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/reflect/reflect.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

/// The most bones that may move one vertex; Auto leaves it to the quality settings.
enum class SkinQuality : int32_t { Auto = 0, Bone1 = 1, Bone2 = 2, Bone4 = 4 };
REFLECT_ENUM(SkinQuality, Auto, Bone1, Bone2, Bone4)

class SkinnedMeshRenderer : public Renderer {
public:
    /// The mesh as assigned, shared with whoever else uses it; none until one is set.
    const Ref<engine::Mesh>& SharedMesh() const { return _mesh; }
    void SetSharedMesh(const Ref<engine::Mesh>& mesh) { _mesh = mesh; }
    /// The bone transforms, by the indices the mesh's bone weights use; none until set.
    const Array<Ref<Transform>>& Bones() const { return _bones; }
    void SetBones(Array<Ref<Transform>> bones) { _bones = std::move(bones); }
    /// The transform whose space LocalBounds is in; none: the renderer's own.
    const Ref<Transform>& RootBone() const { return _rootBone; }
    void SetRootBone(const Ref<Transform>& bone) { _rootBone = bone; }
    SkinQuality Quality() const { return _quality; }
    void SetQuality(SkinQuality quality) { _quality = quality; }
    /// The box around the skinned mesh in the root bone's space.
    const engine::Bounds& LocalBounds() const { return _localBounds; }
    void SetLocalBounds(const engine::Bounds& bounds) { _localBounds = bounds; }
    /// LocalBounds carried into the world by the root bone (the own transform without one): the
    /// box around its eight turned corners.
    engine::Bounds Bounds() const;

private:
    Ref<engine::Mesh> _mesh;
    Array<Ref<Transform>> _bones;
    Ref<Transform> _rootBone;
    SkinQuality _quality = SkinQuality::Auto;
    engine::Bounds _localBounds;

    REFLECT_DERIVED(SkinnedMeshRenderer, Renderer, SERIALIZED(_mesh), SERIALIZED(_bones),
                    SERIALIZED(_rootBone), SERIALIZED(_quality), SERIALIZED(_localBounds))
};

}  // namespace engine
