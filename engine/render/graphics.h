// Graphics: meshes drawn directly for one frame, without a renderer on a scene object. Nothing
// is drawn; the draws of the frame running now are kept, in the order they were asked for, for
// tests and tools to read. The first draw of a new frame starts the list afresh.
#pragma once
#include <cstdint>
#include <span>

#include "engine/math/matrix4x4.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"

namespace engine {

/// One mesh drawn for one frame.
struct MeshDraw {
    Ref<engine::Mesh> mesh;
    Matrix4x4 matrix;
    Ref<engine::Material> material;
    int32_t layer = 0;
    /// None: every camera.
    Ref<engine::Camera> camera;
    int32_t submeshIndex = 0;
    /// Laid over the material; empty when none was given.
    MaterialPropertyBlock properties;
};

class Graphics {
public:
    /// Draws sub-mesh `submeshIndex` of `mesh` placed by `matrix` with `material` in `layer` for
    /// this frame, seen by `camera` (every camera for none), with `properties` laid over the
    /// material. A missing mesh or material is an ArgumentNullException; a sub-mesh outside the
    /// mesh's count an ArgumentOutOfRangeException.
    static void DrawMesh(const Ref<engine::Mesh>& mesh, const Matrix4x4& matrix,
                         const Ref<engine::Material>& material, int32_t layer,
                         const Ref<engine::Camera>& camera = {}, int32_t submeshIndex = 0,
                         const MaterialPropertyBlock* properties = nullptr);
    /// The draws asked for in the current frame (the last one run, between frames).
    static std::span<const MeshDraw> FrameDraws();
};

}  // namespace engine
