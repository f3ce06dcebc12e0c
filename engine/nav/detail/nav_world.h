// The navigation world: the placed mesh instances with their Detour meshes and queries, the
// area flags and costs, the obstacles' carves and the step that moves every agent. Detour
// works in each instance's own frame; everything leaving the world is in world space.
#pragma once
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/nav/detail/recast_build.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_settings.h"

namespace engine {
class NavMeshAgent;
class NavMeshData;
class NavMeshObstacle;
}  // namespace engine

namespace engine::detail {

constexpr int kMaxPathPolys = 1024;
/// Targets and path ends are put on the mesh within this box.
constexpr float kTargetExtents[3] = {4.0f, 2.0f, 4.0f};

inline bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
/// Equal to the bit, unlike Vector3's ==.
inline bool Same(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

struct FreeNavMesh {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct FreeQuery {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

/// One placed mesh.
struct Instance {
    int32_t id = 0;
    const NavMeshData* data = nullptr;  // for matching only; the data may be gone
    std::shared_ptr<const BakedMesh> mesh;
    int32_t agentTypeID = 0;
    Vector3 position;
    Quaternion rotation = Quaternion::Identity;
    bool identity = true;
    Ref<Object> owner;
    std::unique_ptr<dtNavMesh, FreeNavMesh> nav;
    std::unique_ptr<dtNavMeshQuery, FreeQuery> query;
    /// Counts changes of the tiles, so that agents find their polygons again.
    uint32_t version = 0;
    std::vector<uint8_t> dirty;  // per tile: to be rebuilt with the carves over it
    bool anyDirty = false;

    void ToLocal(const Vector3& world, float* out) const;
    Vector3 ToWorld(const float* local) const;
    Vector3 DirectionToLocal(const Vector3& world) const;
    Vector3 DirectionToWorld(const Vector3& local) const;
};

/// What the world keeps of an agent.
struct AgentState {
    AgentState();
    Instance* instance = nullptr;  // the mesh the agent stands on; null while off the meshes
    dtPolyRef ref = 0;
    float pos[3] = {};  // on the mesh, in the instance's frame
    dtPathCorridor corridor;
    bool hasPath = false;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    Vector3 requested;  // the destination as asked, for new paths after changes
    Vector3 velocity;   // world space
    Vector3 written;    // where the agent last put (or found) its transform
    bool placedOnce = false;
    uint32_t instanceVersion = 0;
    uint32_t worldVersion = 0;  // meshes seen when the agent last tried to get on one
    dtQueryFilter filter;
    int32_t filterMask = 0;
    uint32_t filterVersion = 0;
};

/// What the world keeps of an obstacle.
struct ObstacleState {
    bool carved = false;
    bool shapeChanged = true;
    float stationaryTime = 0.0f;
    Vector3 anchorPosition;  // the pose the obstacle was carved at, or last moved to
    Quaternion anchorRotation = Quaternion::Identity;
    struct Cut {
        int32_t instance;
        Carve carve;
    };
    std::vector<Cut> cuts;
};

class NavWorld {
public:
    static NavWorld& Get();

    // Instances.
    /// Places `data`; returns the new instance's id.
    int32_t Add(const Ref<NavMeshData>& data, const Vector3& position, const Quaternion& rotation);
    void Remove(int32_t id);
    void RemoveAll();
    Instance* Find(int32_t id);
    /// The instances of `data` take its new bake.
    void DataChanged(const NavMeshData& data);
    void DataDestroyed(const NavMeshData& data);
    /// Refuses (NotSupportedException) a new bake of placed `data` whose areas the world's
    /// flags cannot take; nothing changes then.
    void DataChanging(const NavMeshData& data, const BakedMesh& mesh);

    // Queries.
    bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance,
                        int32_t areaMask);
    bool CalculatePath(const Vector3& source, const Vector3& target, int32_t areaMask,
                       NavMeshPath& path);

    // Settings and areas.
    const std::vector<NavMeshBuildSettings>& AgentTypes() const { return _agentTypes; }
    const std::vector<NavMeshAreaType>& Areas() const { return _areas; }
    void SetSettings(const Ref<NavigationSettings>& settings);
    const Ref<NavigationSettings>& SettingsAsset() const { return _settingsAsset; }
    float AreaCost(int32_t area) const { return _costs[static_cast<size_t>(area)]; }
    void SetAreaCost(int32_t area, float cost);
    /// A filter passing the areas of `areaMask` at the current costs.
    void MakeFilter(int32_t areaMask, dtQueryFilter& filter) const;
    uint32_t FilterVersion() const { return _filterVersion; }

    // Agents.
    void AgentEnabled(NavMeshAgent& agent);
    void AgentDisabled(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const Vector3& target);
    void ResetPath(AgentState& state);
    bool Warp(NavMeshAgent& agent, const Vector3& position);
    void FillPath(const AgentState& state, NavMeshPath& path);
    float RemainingDistance(const AgentState& state);
    void AreaMaskChanged(NavMeshAgent& agent);

    // Obstacles.
    void ObstacleDisabled(ObstacleState& state);

    /// Rebuilds the tiles that carves changed.
    void Flush();
    /// One frame: obstacles, then every agent in creation order.
    void Step(float dt);
    /// Back to no meshes and the built-in settings.
    void Reset();

private:
    NavWorld();
    void BuildNav(Instance& instance);
    void AddTile(Instance& instance, int x, int z, const std::vector<uint8_t>& data);
    /// Flags for every area of `areas`, or NotSupportedException with none given.
    void ReserveFlags(uint32_t areas);
    uint16_t FlagFor(int32_t area);
    void CutInto(ObstacleState& state, const NavMeshObstacle& obstacle, Instance& instance);
    void Uncut(ObstacleState& state);
    void MarkDirty(Instance& instance, const Carve& carve);
    void RebuildDirty(Instance& instance);
    void StepObstacles(float dt);

    /// The corners of the rest of the agent's path into the scratch list; how many.
    int StraightPath(const AgentState& state);
    void RefreshFilter(NavMeshAgent& agent);
    bool Place(NavMeshAgent& agent, const Vector3& world, const float* halfExtents);
    bool Place(NavMeshAgent& agent, const Vector3& world);
    void Detach(AgentState& state);
    bool Plan(NavMeshAgent& agent, const Vector3& target);
    void Follow(NavMeshAgent& agent);
    void Revalidate(NavMeshAgent& agent);
    void Move(NavMeshAgent& agent, float dt);
    void MoveOnPath(NavMeshAgent& agent, float dt);
    void MoveFree(NavMeshAgent& agent, float dt);
    void Write(NavMeshAgent& agent);
    /// The instance (of `agentTypeID`, or of any type for -1) with the polygon nearest to
    /// `world` within `halfExtents` of it; null when none has one.
    Instance* Nearest(const Vector3& world, const float* halfExtents, const dtQueryFilter& filter,
                      int32_t agentTypeID, dtPolyRef& ref, float* local);
    bool NearestOn(const Instance& instance, const Vector3& world, const float* halfExtents,
                   const dtQueryFilter& filter, dtPolyRef& ref, float* local) const;

    std::vector<std::unique_ptr<Instance>> _instances;  // in the order they were added
    int32_t _nextId = 1;
    uint32_t _worldVersion = 1;
    std::vector<NavMeshBuildSettings> _agentTypes;
    std::vector<NavMeshAreaType> _areas;
    Ref<NavigationSettings> _settingsAsset;
    float _costs[kMaxAreas] = {};
    uint16_t _flags[kMaxAreas] = {};
    int _flagsUsed = 0;
    uint32_t _filterVersion = 1;
    std::vector<dtPolyRef> _path;  // scratch of path searches
    std::vector<float> _straight;  // scratch of corner lists
};

}  // namespace engine::detail
