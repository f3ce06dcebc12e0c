// PolygonCalculator turns level polygons into the meshes of their sprite skin (polygon
// visualizers, polygon_skin_visualizer.h), and PolygonInstance is what it draws into: an object
// with one mesh renderer and filter per section, section 0 on the object itself and the others
// on child objects, or one renderer with a sub-mesh per section when the visualizer joins them.
//
// The calculator is process-wide and keeps one mesh builder and one edge module for every skin:
// main thread only, and a draw started inside another throws InvalidOperationException. Meshes
// are made once per filter and rebuilt in place.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "effects/meshes/polygon_edge_corner_module.h"
#include "effects/meshes/polygon_skin_visualizer.h"
#include "engine/core/array.h"
#include "engine/core/list.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "foundation/geometry/mesh_builder.h"
#include "foundation/geometry/scratch_guard.h"
#include "level/components/polygon_model.h"

/// The drawn skin of some polygons.
class PolygonInstance : public IPolygonRenderer {
public:
    /// One entry per section, or none.
    engine::Array<engine::Ref<engine::MeshRenderer>> meshRenderers = nullptr;
    engine::Array<engine::Ref<engine::MeshFilter>> meshFilters = nullptr;

    /// The object that carries section 0.
    engine::Ref<engine::Transform> Transform() const override { return _transform; }
    void SetTransform(const engine::Ref<engine::Transform>& transform) { _transform = transform; }
    /// The stored colour; clear until one is set.
    const engine::Color& Color() const { return _color; }
    /// A different colour is stored and replaces the vertex colours of every section's mesh;
    /// the same colour does nothing.
    void SetColor(const engine::Color& color) override;

private:
    engine::Ref<engine::Transform> _transform;
    engine::Color _color{0.0f, 0.0f, 0.0f, 0.0f};
};

class PolygonCalculator {
public:
    /// The calculator, made on first use.
    static PolygonCalculator& Instance();

    /// An instance on `existingTransform`'s object, or else on a new "PolygonInstance" object
    /// under `parent` at local `offset` and `rotation`, with its renderers ready.
    std::shared_ptr<PolygonInstance> CreatePolygonInstance(
        const PolygonVisualizer& visualizer, const engine::Ref<engine::Transform>& parent,
        const engine::Vector3& offset, const engine::Quaternion& rotation,
        const engine::Ref<engine::Transform>& existingTransform);
    /// 1 when the visualizer joins its sections, else its number of materials.
    static int32_t GetSectionCount(const PolygonVisualizer& visualizer);
    /// How many of the edge, wall and fill materials are set.
    static int32_t GetMaterialCount(const PolygonVisualizer& visualizer);
    /// Gives the instance one renderer and filter per section, each filter with a mesh, unless
    /// it has as many already; a change of count first clears the instance (Cleanup).
    void EnsureRendererArray(const PolygonVisualizer& visualizer, PolygonInstance& instance);
    /// Hands the present materials, in the order fill, wall, edge, to the renderers: all to
    /// renderer 0 when joined (sub-mesh i uses material i), else one each.
    void SetupMaterialsOfMeshRendererArray(const PolygonVisualizer& visualizer,
                                           PolygonInstance& instance);
    /// Draws the sections of every polygon into the instance's meshes, their vertices tinted
    /// with `color`. Nothing happens, and the meshes stay as they were, for no polygons or a
    /// first polygon of fewer than 2 corners.
    void DrawPolygons(const engine::Array<Polygon>& polygons, const PolygonVisualizer& visualizer,
                      PolygonInstance& instance, const engine::Color& color);
    /// Replaces the builder's colours with one copy of `color` per vertex.
    static void AddColorData(MeshBuilder& meshBuilder, const engine::Color& color);
    /// Destroys the section objects, section 0's renderer and filter and every child object of
    /// the instance, and forgets the renderers.
    static void Cleanup(PolygonInstance& instance);

private:
    PolygonCalculator() = default;
    /// Writes the builder into `filter`'s mesh with `color`, then recalculates what the
    /// visualizer asks.
    void WriteMesh(const PolygonVisualizer& visualizer,
                   const engine::Ref<engine::MeshFilter>& filter, const engine::Color& color);

    MeshBuilder _meshBuilder;
    PolygonCalculatorEdgeCornerModule _polygonCalculatorEdgeCornerModule =
        PolygonCalculatorEdgeCornerModule::New();
    std::array<engine::Ref<engine::Material>, 3> _materials;
    ScratchGuard _guard{"A polygon skin is already being drawn."};
};
