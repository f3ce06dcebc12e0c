/*
 * Records timed matrices of a moving mesh and redraws the mesh at evenly spaced moments of that
 * past. The renderer component resolves mesh and material once in Awake, then passes its target's
 * matrix on in LateUpdate. Each update stores the new matrix, drops what has aged out of the queue
 * and walks it backwards to place the ghosts.
 */
#include "effects/physics/mesh_trail.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_filter.h"

REFLECT_DEFINE(MeshTrail)
REFLECT_DEFINE(MeshRendererTrail)

// ---- Trail -------------------------------------------------------------------------------------

void MeshTrail::Initialize(const engine::Ref<engine::Mesh>& mesh,
                           const engine::Ref<engine::Material>& material) {
    _mesh = mesh;
    _material = material;
    _block = engine::MaterialPropertyBlock();
}

engine::Matrix4x4 MeshTrail::MatrixLerp(const engine::Matrix4x4& from, const engine::Matrix4x4& to,
                                        float t) {
    engine::Matrix4x4 out;
    // Entries 2 and 6 at t = 0.25 give 3; a t above 1 runs on past `to`.
    for (int i = 0; i < 16; ++i) out[i] = from[i] + (to[i] - from[i]) * t;
    return out;
}

void MeshTrail::Update(const engine::Matrix4x4& matrix) {
    const float now = engine::Time::TimeSeconds();
    // While game time stands still the moments would pile up at one time.
    if (_positions.Count() > 0 && _positions.array[_positions.TailIndex()].time == now)
        _positions.array[_positions.TailIndex()].m = matrix;
    else
        _positions.Enqueue({matrix, now});
    while (_positions.Count() >= 2 && _positions.Peek().time < now - time) _positions.Dequeue();
    while (_positions.Count() > kMaxSamples) _positions.Dequeue();

    const int32_t n = shadowCount;
    // The matrix is already recorded here, so the history stays current even while nothing can be
    // drawn.
    if (n <= 0 || !_mesh || !_material) return;
    // A single ghost would divide by zero; it takes the colour at 0 whatever the step. Five ghosts
    // step by 0.25.
    const float colorStep = n == 1 ? 1.0f : 1.0f / static_cast<float>(n - 1);
    // One cursor from the newest moment to the oldest, carried from ghost to ghost.
    int32_t cursor = _positions.Count() - 1;
    int32_t newer = cursor;
    for (int32_t i = 0; i < n; ++i) {
        // With a trail of 1 second and 4 ghosts these moments lie 0.25, 0.5, 0.75 and 1 second
        // back.
        const float t = now - static_cast<float>(i + 1) * time / static_cast<float>(n);
        while (cursor > 0 && _positions.array[_positions.ToArrayIndex(cursor)].time > t) --cursor;
        const Element& e = _positions.array[_positions.ToArrayIndex(cursor)];
        // The newer side is where the previous ghost stopped, not necessarily the neighbouring
        // moment. If the cursor has not moved since, the recorded matrix is used unblended, which
        // also avoids a division by zero.
        const Element& b = _positions.array[_positions.ToArrayIndex(newer)];
        const engine::Matrix4x4 ghost =
            cursor == newer || e.time == b.time
                ? e.m
                : MatrixLerp(b.m, e.m, (t - b.time) / (e.time - b.time));
        _block.SetColor("_Color", color.Evaluate(colorStep * static_cast<float>(i)));
        engine::Graphics::DrawMesh(_mesh, ghost, _material, 0, {}, 0, &_block);
        newer = cursor;
    }
}

// ---- Renderer trail ----------------------------------------------------------------------------

void MeshRendererTrail::Awake() {
    const auto filter = target ? target->GetComponent<engine::MeshFilter>() : nullptr;
    const engine::Ref<engine::Mesh> mesh = filter ? filter->SharedMesh() : nullptr;
    const engine::Ref<engine::Material> material =
        materialOverride ? materialOverride
                         : (target ? target->SharedMaterial() : engine::Ref<engine::Material>());
    // The target is tested first because the mesh, and the material without an override, come from
    // it; the log names the first thing missing.
    const char* fault = !target     ? "has no target"
                        : !mesh     ? "has no mesh to draw (the target's mesh filter)"
                        : !material ? "has no material to draw with"
                                    : nullptr;
    if (fault) {
        engine::Debug::LogError("MeshRendererTrail \"" + Name() + "\" " + fault +
                                ": it draws nothing.");
        SetEnabled(false);
        return;
    }
    _renderData.Initialize(mesh, material);
}

void MeshRendererTrail::LateUpdate() {
    if (target) _renderData.Update(target->GetTransform()->LocalToWorldMatrix());
}
