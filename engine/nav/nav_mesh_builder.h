// Baking navigation meshes at run time: sources are gathered from the colliders (or the render
// meshes) below a root transform, then voxelised within a box given in the data's frame.
// Surface steeper than the agent's slope, lower than its height under a ceiling, or closer than
// its radius to an edge or a wall is left out.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh_settings.h"

namespace engine {

class Component;
class NavMeshData;
class Transform;

/// Mesh: triangles of a mesh collider (`component`) or of a Mesh (`sourceObject`) under
/// `transform`. Box, Sphere, Capsule: the shape of full size `size` around the origin of
/// `transform` (a capsule stands along local y; `size.x` is its diameter, `size.y` its height).
/// ModifierBox: gives the surface inside the box of `size` area `area`. Terrain is not
/// supported.
enum class NavMeshBuildSourceShape {
    Mesh = 0,
    Terrain = 1,
    Box = 2,
    Sphere = 3,
    Capsule = 4,
    ModifierBox = 5
};

enum class NavMeshCollectGeometry { RenderMeshes = 0, PhysicsColliders = 1 };

/// One piece of geometry of a bake, in world space.
struct NavMeshBuildSource {
    Matrix4x4 transform = Matrix4x4::Identity;
    Vector3 size;
    NavMeshBuildSourceShape shape = NavMeshBuildSourceShape::Mesh;
    /// The area type of the surface it makes (1, "Not Walkable": solid but never walkable).
    int32_t area = 0;
    /// The Mesh of a mesh source, when it has one.
    Ref<Object> sourceObject;
    /// The collider or mesh filter it came from.
    Ref<Component> component;
};

/// Changes what CollectSources takes from the objects at and below `root`.
struct NavMeshBuildMarkup {
    bool overrideArea = false;
    int32_t area = 0;
    bool ignoreFromBuild = false;
    Ref<Transform> root;
};

class NavMeshBuilder {
public:
    /// Replaces `results` with a source for every enabled collider that is not a trigger (or
    /// every mesh filter with a mesh and an enabled renderer) on an active object at or below
    /// `root` (every loaded scene for none) whose layer is in `includedLayerMask`, in hierarchy
    /// order, with area `defaultArea`. The markup of the nearest marked object above (or on)
    /// a source's object applies to it.
    static void CollectSources(const Ref<Transform>& root, int32_t includedLayerMask,
                               NavMeshCollectGeometry geometry, int32_t defaultArea,
                               const std::vector<NavMeshBuildMarkup>& markups,
                               std::vector<NavMeshBuildSource>& results);

    /// Bakes `sources` within `localBounds` (in `data`'s frame) into `data` with `settings`;
    /// the placed instances of `data` take the new surface. False when `data` is none;
    /// settings that cannot bake, bounds that are not finite, sources of an unsupported
    /// shape or an area outside 0 to 31 are argument errors; placed data whose new areas
    /// would make more than 16 area types with surface is not supported. Data that fails
    /// keeps what it had.
    static bool UpdateNavMeshData(const Ref<NavMeshData>& data,
                                  const NavMeshBuildSettings& settings,
                                  const std::vector<NavMeshBuildSource>& sources,
                                  const Bounds& localBounds);
    /// New data in the frame of `position` and `rotation`, baked as UpdateNavMeshData does.
    static Ref<NavMeshData> BuildNavMeshData(const NavMeshBuildSettings& settings,
                                             const std::vector<NavMeshBuildSource>& sources,
                                             const Bounds& localBounds, const Vector3& position,
                                             const Quaternion& rotation);
};

}  // namespace engine
