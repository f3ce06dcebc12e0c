// Line3D: a reference mesh repeated end to end along a Bezier path and bent so that its long
// axis follows the path, its up axis the path normal and its right axis their cross product. The
// result goes into the object's own mesh (and into a mesh collider on the object, when there is
// one); the reference mesh is never changed.
//
// Rebuilding is lazy: a setter marks the line dirty and enables the behaviour, whose next Update
// rebuilds once and disables it again. Every line shares one set of scratch builders and lists:
// main thread only, and a rebuild started inside another throws InvalidOperationException.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/physics/mesh_collider.h"
#include "engine/reflect/reflect.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/geometry/bezier_path3d.h"
#include "foundation/geometry/mesh_builder.h"
#include "foundation/relays/axis.h"

class Line3D : public engine::Behaviour {
public:
    enum class Mode : int32_t { Tile = 0, Stretch = 1 };
    /// The reference mesh's axis that runs along the path.
    enum class Direction : int32_t { X = 0, Y = 1, Z = 2 };

    /// Orders vertex indices by the x of the vertices in `vertices`.
    class Comparer {
    public:
        const engine::List<engine::Vector3>* vertices = nullptr;

        /// -1 when vertex a lies at a smaller x than vertex b, 1 at a greater, 0 at the same.
        int32_t Compare(int32_t a, int32_t b) const;
    };

    /// The walk of one rebuild through the working copy's vertices in x order, repetition after
    /// repetition.
    struct MeshEnumerator {
        int32_t _nextIndex = 0;
        float _lastX = 0.0f;
        float _xStart = 0.0f;
        engine::Bounds _meshBounds;
        engine::Vector3 _scale = engine::Vector3::One;
        /// How many output vertices triangles may reference.
        int32_t _lastValidCount = 0;
        /// The scaled x distance from the previous vertex to the one just appended.
        float CurrentDistance = 0.0f;

        MeshEnumerator(const engine::Bounds& bounds, const engine::Vector3& scale);
        /// Appends the next vertex in x order to `output` with its channels, at its scaled place
        /// before bending, and answers that place.
        engine::Vector3 AppendNext(const MeshBuilder& source, const ExposedList<int32_t>& order,
                                   MeshBuilder& output);
        /// Adds the triangles of the current repetition whose three vertices were all placed,
        /// sub-mesh by sub-mesh.
        void AddTriangles(const MeshBuilder& source, const ExposedList<int32_t>& reverseMap,
                          MeshBuilder& output) const;
        /// Back to the first vertex of the x order for the next repetition.
        void Restart();
    };

    /// The path; fewer than 2 points leave nothing to draw.
    std::shared_ptr<BezierPath3D> path;
    /// Rebuild when the behaviour is created.
    bool reconstructOnAwake = true;

    /// Caches the object's mesh renderer and mesh filter, adding either when it is missing.
    void EnsureInitialization();
    engine::Ref<engine::MeshRenderer> Renderer();
    engine::Ref<engine::MeshFilter> MeshFilter();

    /// The reference mesh.
    const engine::Ref<engine::Mesh>& Mesh() const { return _mesh; }
    /// Another mesh is stored, marks the line dirty and enables it; the same mesh does nothing.
    void SetMesh(const engine::Ref<engine::Mesh>& mesh);
    const engine::Vector3& MeshScale() const { return _meshScale; }
    /// Each component is raised to at least 0.01; a changed value marks dirty and enables.
    void SetMeshScale(const engine::Vector3& scale);
    Mode TileMode() const { return _mode; }
    /// Both modes tile. A changed value marks dirty and enables.
    void SetTileMode(Mode mode);
    Direction TileDirection() const { return _direction; }
    /// A changed value marks dirty and enables.
    void SetTileDirection(Direction direction);
    /// Marks a rebuild pending without enabling the behaviour.
    void SetDirty() { _isDirty = true; }
    bool IsDirty() const { return _isDirty; }

    /// Rebuilds when dirty, then disables the behaviour.
    void Update() override;
    void ReconstructImmediate() { Update(); }
    /// Rebuilds now. A path of fewer than 2 points hides the renderer; a missing reference mesh
    /// or one without length along the chosen axis leaves the output as it was.
    void Reconstruct();
    /// Levels the controls of the path's first and last points to their point's height; marks
    /// nothing dirty.
    void AlignEndPoints();
    /// a.right x local.z + a.up x local.y + a.forward x local.x.
    static engine::Vector3 LocalToWorld(const Axis& a, const engine::Vector3& local);

    void Awake() override;

private:
    /// The scratch every line shares.
    struct Scratch;
    static Scratch& Shared();
    /// Turns the working copy so that the chosen axis becomes x.
    static void Swizzle(MeshBuilder& data, Direction direction);
    /// Fills the x order of the working copy's vertices and its reverse map.
    static void BuildVertexOrder(Scratch& scratch);
    /// Walks the path with the working copy; false when the vertex budget cut it short.
    [[nodiscard]] bool Bend(Scratch& scratch, const engine::Bounds& bounds) const;
    /// Writes the built vertices into the filter's mesh (made when none) and the collider.
    void WriteOutput(const MeshBuilder& built);

    engine::Ref<engine::MeshCollider> _collider;
    engine::Ref<engine::MeshRenderer> _mr;
    engine::Ref<engine::MeshFilter> _mf;
    engine::Ref<engine::Mesh> _mesh;
    engine::Vector3 _meshScale = engine::Vector3::One;
    Mode _mode = Mode::Tile;
    Direction _direction = Direction::X;
    bool _isDirty = true;

    REFLECT_DERIVED(Line3D, engine::Behaviour, path, SERIALIZED(_mesh), SERIALIZED(_meshScale),
                    SERIALIZED(_mode), SERIALIZED(_direction), SERIALIZED(_isDirty),
                    reconstructOnAwake)
    REFLECT_MEMBER_ENUM(Mode, Tile, Stretch)
    REFLECT_MEMBER_ENUM(Direction, X, Y, Z)
};
