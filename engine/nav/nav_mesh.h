// The navigation system: the baked meshes placed in the world, and queries over them. Meshes
// are added as instances of NavMeshData at a pose; agents and queries see every instance of
// their agent type (queries: of any type). Area masks have one bit per area type (bit 0
// "Walkable"); a query passes only surface whose area's bit is set. Results come in world
// space. Main thread only.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh_settings.h"

namespace engine {

class NavMeshData;
namespace detail {
class NavWorld;
}

/// The answer of a position query.
struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0.0f;
    /// The area bit of the surface found (1 << area).
    int32_t mask = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

/// A path as its corners, from start to end. PathPartial: the target could not be reached and
/// the path ends at the reachable point nearest to it.
class NavMeshPath {
public:
    const std::vector<Vector3>& Corners() const { return _corners; }
    /// Copies as many corners as fit; returns how many.
    int32_t GetCornersNonAlloc(std::span<Vector3> results) const;
    NavMeshPathStatus Status() const { return _status; }
    /// Forgets the corners; the status becomes PathInvalid.
    void ClearCorners();

private:
    friend class detail::NavWorld;
    std::vector<Vector3> _corners;
    NavMeshPathStatus _status = NavMeshPathStatus::PathInvalid;
};

/// The handle of one mesh placed in the world. A default handle, and one whose mesh was
/// removed, is not valid.
class NavMeshDataInstance {
public:
    [[nodiscard]] bool Valid() const;
    /// Removes the mesh from the world (nothing when not valid).
    void Remove();
    /// The object that placed the mesh, for the caller's book-keeping; none when not valid.
    Ref<Object> Owner() const;
    /// Records the owner; an invalid handle is an invalid-operation error.
    void SetOwner(const Ref<Object>& owner);
    int32_t Id() const { return _id; }

    friend bool operator==(const NavMeshDataInstance& a, const NavMeshDataInstance& b) {
        return a._id == b._id;
    }

private:
    friend class NavMesh;
    int32_t _id = 0;
};

class NavMesh {
public:
    static constexpr int32_t AllAreas = -1;

    /// Places `data` at its own position and rotation. Data that is none or not baked is an
    /// argument error; data whose areas would make more than 16 area types with surface in
    /// the world is not supported.
    static NavMeshDataInstance AddNavMeshData(const Ref<NavMeshData>& data);
    /// Places `data` with its frame at `position` and `rotation` instead.
    static NavMeshDataInstance AddNavMeshData(const Ref<NavMeshData>& data, const Vector3& position,
                                              const Quaternion& rotation);
    static void RemoveNavMeshData(const NavMeshDataInstance& instance);
    /// Removes every placed mesh.
    static void RemoveAllNavMeshData();

    /// The point of the meshes nearest to `sourcePosition` within `maxDistance`, on surface of
    /// `areaMask`. False (and hit.hit false) when there is none.
    [[nodiscard]] static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit,
                                             float maxDistance, int32_t areaMask);
    /// The path from `sourcePosition` to `targetPosition` over surface of `areaMask`. Both are
    /// first put on the mesh (within 4 m across and 2 m up or down); false, with an invalid
    /// path, when either cannot be, or when they lie on meshes that do not meet.
    static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition,
                              int32_t areaMask, NavMeshPath& path);

    /// The cost per metre of area type `area` (0 to 31); other areas are a range error.
    static float GetAreaCost(int32_t area);
    /// Sets it; a cost below 1 or not finite is an argument error.
    static void SetAreaCost(int32_t area, float cost);
    /// The index of the area type of that name, or -1.
    static int32_t GetAreaFromName(const std::string& name);

    /// The bake settings of agent type `agentTypeID`; agentTypeID -1 in them when unknown.
    static NavMeshBuildSettings GetSettingsByID(int32_t agentTypeID);
    static int32_t GetSettingsCount();
    /// The settings of the agent type at `index`; a range error outside [0, GetSettingsCount()).
    static NavMeshBuildSettings GetSettingsByIndex(int32_t index);
    /// Installs `settings` (none restores the built-in ones); area costs follow its areas.
    /// Settings that cannot bake, repeated agent ids and more than 32 areas are argument errors
    /// and change nothing.
    static void SetSettings(const Ref<NavigationSettings>& settings);
    static Ref<NavigationSettings> Settings();
};

}  // namespace engine
