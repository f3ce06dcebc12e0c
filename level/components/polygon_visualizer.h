// The polygon visualizer of the level: each polygon of a shape becomes part of one flat mesh,
// triangulated from its corners in clockwise order, with edge normals bent out of the plane.
// The visualizer reuses one mesh builder and the shared triangulator: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/geometry/triangulator.h"
#include "level/components/polygon_model.h"

class BasicPolygonVisualizer : public engine::Object, public IPolygonVisualizer {
public:
    /// The lists a mesh is built from, handed over and emptied by Flush.
    struct MeshBuilder {
        engine::List<engine::Vector3> _vertices;
        engine::List<int32_t> _triangles;
        engine::List<engine::Vector3> _normals;
        engine::List<engine::Vector2> _uvs;

        static MeshBuilder New() { return {}; }
        int32_t CurrentVertexCount() const { return _vertices.Count(); }
        engine::List<engine::Vector3>& Normals() { return _normals; }
        /// Appends (x, y, 0) per point.
        void AddVertices(const ExposedList<engine::Vector2>& points);
        /// Appends each index plus `startingOffset`.
        void AddTriangles(const ExposedList<int32_t>& indices, int32_t startingOffset);
        /// Writes the lists into `mesh` (made when none), then empties them.
        void Flush(engine::Ref<engine::Mesh>& mesh);
    };

    /// Tilts 2D edge normals toward -z by `z`.
    struct NormalBender {
        float z = 0.0f;
        float _xyMult = 1.0f;

        void Initialize();
        engine::Vector3 Bend(const engine::Vector2& n) const {
            return {n.x * _xyMult, n.y * _xyMult, -z};
        }

        REFLECT_STRUCT(BasicPolygonVisualizer::NormalBender, z)
    };

    /// The visualizer's object.
    class Renderer : public IPolygonRenderer {
    public:
        explicit Renderer(engine::Ref<engine::Transform> transform)
            : _trasform(std::move(transform)) {}
        engine::Ref<engine::Transform> Transform() const override { return _trasform; }
        void SetColor(const engine::Color& color) override {}

    private:
        engine::Ref<engine::Transform> _trasform;
    };

    engine::Ref<engine::Material> material;
    float uvScale = 1.0f;
    float uvAngle = 0.0f;
    NormalBender edgeNormals;
    Triangulator::Mode triangulationMode = Triangulator::Mode::Simple;

    /// A "polygon" object under `parent` at local `offset` and `rotation` with a mesh renderer
    /// and filter showing `polygons`; `final` and `color` are not used.
    std::shared_ptr<IPolygonRenderer> Visualize(engine::Array<Polygon>& polygons,
                                                const engine::Vector3& offset,
                                                const engine::Quaternion& rotation, bool final,
                                                const engine::Ref<engine::Transform>& parent,
                                                const engine::Color& color) override;
    /// Redraws into `obj`'s mesh renderer and filter when it has both.
    virtual void UpdateVisuals(const engine::Ref<engine::Object>& obj,
                               engine::Array<Polygon>& polygons);
    /// Meshes every polygon of three corners or more into `mf`'s mesh (missing corner arrays
    /// become empty ones in `polygons`).
    void UpdateVisuals(const engine::Ref<engine::MeshRenderer>& mr,
                       const engine::Ref<engine::MeshFilter>& mf, engine::Array<Polygon>& polygons);
    /// The polygon's corners in clockwise order.
    void UpdateCorners(const Polygon& polygon);
    /// Appends the bent outward normals of a closed outline.
    void AddEdgeNormals(const ExposedList<engine::Vector2>& edgePoints);
    /// Pads the normals with (0, 0, -1) to the vertex count and blends the normals of points the
    /// triangulation added on edges, counted from the polygon's first vertex `offset`.
    void AddExtraNormals(const ExposedList<Triangulator::ExtraEdgeDetails>& details,
                         int32_t offset);
    const ExposedList<Corner>& Corners() const { return _corners; }
    /// A loaded visualizer starts with a new builder.
    void OnAfterDeserialize() { _builder = MeshBuilder::New(); }

private:
    MeshBuilder _builder;
    ExposedList<Corner> _corners;

    REFLECT_DERIVED(BasicPolygonVisualizer, engine::Object, material, uvScale, uvAngle, edgeNormals,
                    triangulationMode)
};
