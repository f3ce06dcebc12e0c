// Ghost trails of meshes. MeshTrail records a world matrix each frame and draws its mesh again
// at a fixed number of moments spread over the recent past, each ghost tinted from a colour
// gradient; MeshRendererTrail feeds it the matrix of a mesh renderer. The ghosts are drawn for
// one frame each and leave no objects behind.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/gradient.h"
#include "engine/math/matrix4x4.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "foundation/containers/exposed_queue.h"

struct MeshTrail {
    /// One recorded moment: the matrix and the game time it was recorded at.
    struct Element {
        engine::Matrix4x4 m;
        float time = 0.0f;
    };

    /// The most moments kept, however slowly game time runs.
    static constexpr int32_t kMaxSamples = 2048;

    /// Ghost i takes the colour at i / (shadowCount - 1): the first the start, the last the end.
    /// Set in code: the gradient is not part of the stored fields.
    engine::Gradient color;
    /// The trail's length in seconds.
    float time = 0.0f;
    /// The number of ghosts.
    int32_t shadowCount = 0;

    /// Keeps the mesh and material to draw (making the queue when there is none).
    void Initialize(const engine::Ref<engine::Mesh>& mesh,
                    const engine::Ref<engine::Material>& material);
    /// Records `matrix` at the current game time (a moment at the same time as the last one
    /// replaces it), forgets moments older than the trail, then draws the ghosts: ghost i at
    /// `time` x (i + 1) / shadowCount seconds back, between the moments around it.
    void Update(const engine::Matrix4x4& matrix);
    /// Every entry of the two matrices interpolated by `t`, unclamped.
    static engine::Matrix4x4 MatrixLerp(const engine::Matrix4x4& from, const engine::Matrix4x4& to,
                                        float t);

    const ExposedQueue<Element>& Positions() const { return _positions; }
    const engine::Ref<engine::Mesh>& Mesh() const { return _mesh; }
    const engine::Ref<engine::Material>& Material() const { return _material; }

private:
    engine::Ref<engine::Mesh> _mesh;
    engine::Ref<engine::Material> _material;
    ExposedQueue<Element> _positions;
    engine::MaterialPropertyBlock _block;

    REFLECT_STRUCT(MeshTrail, time, shadowCount, PRIVATE(_mesh), PRIVATE(_material))
};

/// Leaves a trail of ghosts of `target` behind its object.
class MeshRendererTrail : public engine::Behaviour {
public:
    engine::Ref<engine::MeshRenderer> target;
    /// Not read.
    float delayTime = 0.0f;
    /// Drawn with instead of the target's material when set.
    engine::Ref<engine::Material> materialOverride;

    MeshTrail& RenderData() { return _renderData; }

    /// Takes the target's mesh and material; without a target, a mesh or a material it is
    /// logged as an error and disabled.
    void Awake() override;
    /// Records and draws after the frame's updates.
    void LateUpdate() override;

private:
    MeshTrail _renderData;

    REFLECT_DERIVED(MeshRendererTrail, engine::Behaviour, target, delayTime, materialOverride,
                    SERIALIZED(_renderData))
};
