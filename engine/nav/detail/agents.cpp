// The agents' part of the navigation world: getting on the meshes, paths, and the frame step
// that moves them.
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/tick_list.h"
#include "engine/core/transform.h"
#include "engine/nav/detail/nav_world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/common/hierarchy.h"

namespace engine::detail {

namespace {

// MoveOnPath looks this many corners ahead. When the end of the path lies beyond them, the
// distance left is taken as unbounded, so the agent neither brakes for it nor arrives.
constexpr int kMaxCorners = 8;
constexpr int kMaxVisited = 16;
/// How near an agent must come to the point it stops at to have arrived.
constexpr float kArrived = 1e-3f;

/// The agent's box for finding its place on a mesh.
void AgentExtents(const NavMeshAgent& agent, float* out) {
    out[0] = out[2] = std::max(agent.Radius() * 2.0f, 0.1f);
    out[1] = std::max(agent.Height(), 0.1f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Agents: getting on the meshes.

void NavWorld::RefreshFilter(NavMeshAgent& agent) {
    AgentState& s = agent.State();
    // The filter depends on the agent's mask and on the world's costs and flag bits, whose changes
    // raise _filterVersion. Comparing both makes this cheap enough to call before a query.
    if (s.filterMask == agent.AreaMask() && s.filterVersion == _filterVersion) return;
    MakeFilter(agent.AreaMask(), s.filter);
    s.filterMask = agent.AreaMask();
    s.filterVersion = _filterVersion;
}

bool NavWorld::Place(NavMeshAgent& agent, const Vector3& world) {
    float extents[3];
    AgentExtents(agent, extents);
    return Place(agent, world, extents);
}

bool NavWorld::Place(NavMeshAgent& agent, const Vector3& world, const float* halfExtents) {
    if (!Finite(world)) return false;
    RefreshFilter(agent);
    AgentState& s = agent.State();
    dtPolyRef ref = 0;
    float pos[3] = {};
    Instance* on = Nearest(world, halfExtents, s.filter, agent.AgentTypeID(), ref, pos);
    // On failure the agent's instance, polygon and path stay as they were; the caller decides
    // whether that means Detach, as in Follow, or nothing, as in Warp.
    if (!on) return false;
    if (s.instance != on) s.hasPath = false;
    s.instance = on;
    s.ref = ref;
    dtVcopy(s.pos, pos);
    s.instanceVersion = on->version;
    // This shrinks the corridor to one polygon even where hasPath stays true, so a caller that
    // wants to keep the path must run Plan again.
    s.corridor.reset(ref, pos);
    return true;
}

// placedOnce and written are kept, so Follow does not search again for a resting agent until
// _worldVersion moves on.
void NavWorld::Detach(AgentState& state) {
    state.instance = nullptr;
    state.ref = 0;
    state.hasPath = false;
    state.velocity = Vector3::Zero;
}

void NavWorld::AgentEnabled(NavMeshAgent& agent) {
    AgentState& s = agent.State();
    s.placedOnce = false;
    s.velocity = Vector3::Zero;
    Follow(agent);
}

void NavWorld::AgentDisabled(NavMeshAgent& agent) { Detach(agent.State()); }

void NavWorld::Follow(NavMeshAgent& agent) {
    AgentState& s = agent.State();
    const Transform* t = TransformOf(agent);
    if (!t) return;
    const Vector3 p = t->Position();
    // written is what the agent last put in its transform, so a difference means other code moved
    // it. With UpdatePosition off, Write leaves the transform alone, and it is read just for the
    // first placement.
    const bool moved = !s.placedOnce || (agent.UpdatePosition() && !Same(p, s.written));
    if (!moved) {
        // An agent off the meshes tries once per world version rather than in each frame.
        if (!s.instance && s.worldVersion != _worldVersion) {
            s.worldVersion = _worldVersion;
            Place(agent, p);
        }
        return;
    }
    // Put here by hand (or just enabled): the agent goes where its transform is, keeping its
    // destination.
    s.placedOnce = true;
    s.written = p;
    s.worldVersion = _worldVersion;
    // Taken before Place, which clears hasPath when the agent lands on another instance; the
    // destination is then planned anew from there.
    const bool hadPath = s.hasPath;
    if (!Place(agent, p)) {
        Detach(s);
        return;
    }
    if (hadPath && !Plan(agent, s.requested)) ResetPath(s);
}

void NavWorld::Revalidate(NavMeshAgent& agent) {
    AgentState& s = agent.State();
    // The caller must have checked that s.instance is set. RebuildDirty and BuildNav raise the
    // version, after which stored polygon references may be stale.
    if (s.instance->version == s.instanceVersion) return;
    // The tiles changed under the agent: find its polygon again, and its path.
    const bool hadPath = s.hasPath;
    // Searches from the stored mesh position rather than the transform, which may differ by the
    // base offset or not be followed at all.
    if (!Place(agent, s.instance->ToWorld(s.pos), kTargetExtents)) {
        Detach(s);
        return;
    }
    if (hadPath && !Plan(agent, s.requested)) ResetPath(s);
}

// ---------------------------------------------------------------------------------------------
// Agents: paths.

bool NavWorld::Plan(NavMeshAgent& agent, const Vector3& target) {
    AgentState& s = agent.State();
    // s.instance must be set and s.ref must belong to its current tiles. The failing returns come
    // before the corridor is changed, so a destination that cannot be planned leaves the old path
    // running.
    if (!Finite(target)) return false;
    RefreshFilter(agent);
    dtPolyRef endRef = 0;
    float end[3];
    if (!NearestOn(*s.instance, target, kTargetExtents, s.filter, endRef, end)) return false;
    int count = 0;
    const dtStatus status = s.instance->query->findPath(s.ref, endRef, s.pos, end, &s.filter,
                                                        _path.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    const dtPolyRef last = _path[static_cast<size_t>(count - 1)];
    // An unreachable target gives a path to the nearest polygon found, so the end is pulled onto
    // that last polygon.
    if (last != endRef) s.instance->query->closestPointOnPoly(last, end, end, nullptr);
    s.corridor.reset(s.ref, s.pos);
    s.corridor.setCorridor(end, _path.data(), count);
    s.hasPath = true;
    s.status = dtStatusDetail(status, DT_PARTIAL_RESULT) || last != endRef
                   ? NavMeshPathStatus::PathPartial
                   : NavMeshPathStatus::PathComplete;
    // The unclamped world target is kept, so a later plan can reach it in full once the mesh
    // allows.
    s.requested = target;
    return true;
}

bool NavWorld::SetDestination(NavMeshAgent& agent, const Vector3& target) {
    if (!agent.IsLive()) return false;
    // The order matters: pending tile rebuilds first, then a transform moved by hand, then
    // Revalidate for references the rebuild made stale.
    Flush();
    Follow(agent);
    AgentState& s = agent.State();
    if (s.instance) Revalidate(agent);
    return s.instance && Plan(agent, target);
}

void NavWorld::ResetPath(AgentState& state) {
    state.hasPath = false;
    if (state.instance) state.corridor.reset(state.ref, state.pos);
}

bool NavWorld::Warp(NavMeshAgent& agent, const Vector3& position) {
    if (!agent.IsLive()) return false;
    Flush();
    if (!Place(agent, position)) return false;
    AgentState& s = agent.State();
    s.hasPath = false;
    s.velocity = Vector3::Zero;
    // Keeps the next Follow from taking the warp for a first placement; Write then records the new
    // position as the agent's own.
    s.placedOnce = true;
    Write(agent);
    return true;
}

int NavWorld::StraightPath(const AgentState& state) {
    if (!state.hasPath || !state.instance) return 0;
    int corners = 0;
    // The corners land in the shared _straight buffer, three floats each and starting with the
    // agent's position, so they must be read before the next path query.
    state.instance->query->findStraightPath(
        state.corridor.getPos(), state.corridor.getTarget(), state.corridor.getPath(),
        state.corridor.getPathCount(), _straight.data(), nullptr, nullptr, &corners, kMaxPathPolys);
    return corners;
}

void NavWorld::FillPath(const AgentState& state, NavMeshPath& path) {
    path.ClearCorners();
    const int corners = StraightPath(state);
    if (corners == 0) return;
    for (int i = 0; i < corners; ++i)
        path._corners.push_back(state.instance->ToWorld(&_straight[static_cast<size_t>(i) * 3]));
    path._status = state.status;
}

float NavWorld::RemainingDistance(const AgentState& state) {
    const int corners = StraightPath(state);
    // Summed in the instance's frame, which is turned and shifted but not scaled, so lengths equal
    // those in the world. No path gives 0.
    float length = 0.0f;
    for (int i = 1; i < corners; ++i)
        length += dtVdist(&_straight[static_cast<size_t>(i - 1) * 3],
                          &_straight[static_cast<size_t>(i) * 3]);
    return length;
}

void NavWorld::AreaMaskChanged(NavMeshAgent& agent) {
    AgentState& s = agent.State();
    if (!s.instance) return;
    RefreshFilter(agent);
    if (s.hasPath && !Plan(agent, s.requested)) ResetPath(s);
}

// ---------------------------------------------------------------------------------------------
// Agents: moving.

void NavWorld::Step(float dt) {
    // Obstacles mark tiles and Flush rebuilds them before an agent moves, so the agents in this
    // step see the same mesh.
    StepObstacles(dt);
    Flush();
    TickListOf<NavMeshAgent>().ForEach([&](NavMeshAgent& agent) {
        if (!agent.IsLive()) return;
        Follow(agent);
        AgentState& s = agent.State();
        if (!s.instance) return;
        Revalidate(agent);
        if (!s.instance) return;
        RefreshFilter(agent);
        if (dt > 0.0f) Move(agent, dt);
        Write(agent);
    });
}

void NavWorld::Move(NavMeshAgent& agent, float dt) {
    AgentState& s = agent.State();
    if (s.hasPath) {
        MoveOnPath(agent, dt);
    } else {
        MoveFree(agent, dt);
    }
}

void NavWorld::MoveOnPath(NavMeshAgent& agent, float dt) {
    AgentState& s = agent.State();
    Instance& instance = *s.instance;
    dtNavMeshQuery* query = instance.query.get();
    Vector3 velocity = instance.DirectionToLocal(s.velocity);
    const float step = agent.Acceleration() * dt;
    float target[3];

    if (agent.IsStopped()) {
        velocity = Vector3::MoveTowards(velocity, Vector3::Zero, step);
        dtVmad(target, s.pos, &velocity.x, dt);
        s.corridor.movePosition(target, query, &s.filter);
        dtVcopy(s.pos, s.corridor.getPos());
        s.ref = s.corridor.getFirstPoly();
        s.velocity = instance.DirectionToWorld(velocity);
        return;
    }

    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int n = s.corridor.findCorners(corners, flags, polys, kMaxCorners, query, &s.filter);
    if (n > 0) {
        // Cut corners that are in sight, as far as thirty radii ahead.
        s.corridor.optimizePathVisibility(&corners[std::min(1, n - 1) * 3], agent.Radius() * 30.0f,
                                          query, &s.filter);
        // The optimization may have replaced polygons at the front of the corridor, so the corners
        // are found afresh.
        n = s.corridor.findCorners(corners, flags, polys, kMaxCorners, query, &s.filter);
    }
    const float stopping = agent.StoppingDistance();
    // findCorners drops corners right at the agent, so none left means it stands at the end.
    const bool endInSight = n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
    float along = 0.0f;
    for (int i = 0; i < n; ++i)
        along += dtVdist(i == 0 ? s.pos : &corners[(i - 1) * 3], &corners[i * 3]);
    // With corners 3 and then 4 apart and a stopping distance of 2, along is 7 and toStop is 5.
    const float toStop = endInSight ? along - stopping : std::numeric_limits<float>::max();
    if (toStop <= kArrived) {
        s.velocity = Vector3::Zero;
        // With a larger stopping distance the path is kept, so RemainingDistance still gives the
        // part not walked.
        if (stopping <= kArrived) s.hasPath = false;
        return;
    }

    // Steering is horizontal in the mesh's frame; movePosition brings the height back to the
    // surface.
    Vector3 direction(corners[0] - s.pos[0], 0.0f, corners[2] - s.pos[2]);
    const float length = direction.Magnitude();
    direction = length > 0.0f ? direction / length : Vector3::Zero;
    float speed = agent.Speed();
    // Braking from speed v takes v * v / (2 * acceleration): with an acceleration of 8 and 1 left
    // to go, the speed is held to sqrt(16) = 4, which can just be shed in that distance.
    if (agent.AutoBraking() && endInSight)
        speed = std::min(speed, std::sqrt(2.0f * agent.Acceleration() * toStop));
    velocity = Vector3::MoveTowards(velocity, direction * speed, step);

    const bool arrives = endInSight && velocity.Magnitude() * dt >= toStop;
    if (arrives) {
        // Walk the corners to the stopping point exactly.
        float left = toStop;
        dtVcopy(target, s.pos);
        // With 5 left and corners 3 and then 4 apart, the first is taken whole, and the rest is 2
        // / 4, half way to the second. The division is reached just when d exceeds left, so d is
        // above zero there.
        for (int i = 0; i < n && left > 0.0f; ++i) {
            const float d = dtVdist(target, &corners[i * 3]);
            if (d <= left) {
                dtVcopy(target, &corners[i * 3]);
                left -= d;
            } else {
                dtVlerp(target, target, &corners[i * 3], left / d);
                left = 0.0f;
            }
        }
    } else {
        dtVmad(target, s.pos, &velocity.x, dt);
    }
    s.corridor.movePosition(target, query, &s.filter);
    dtVcopy(s.pos, s.corridor.getPos());
    s.ref = s.corridor.getFirstPoly();
    if (arrives) {
        s.velocity = Vector3::Zero;
        if (stopping <= kArrived) s.hasPath = false;
    } else {
        s.velocity = instance.DirectionToWorld(velocity);
    }

    if (agent.UpdateRotation() && length > 0.0f) {
        if (Transform* t = TransformOf(agent)) {
            const Quaternion facing = Quaternion::LookRotation(
                instance.DirectionToWorld(direction), instance.DirectionToWorld(Vector3::Up));
            t->SetRotation(
                Quaternion::RotateTowards(t->Rotation(), facing, agent.AngularSpeed() * dt));
        }
    }
}

void NavWorld::MoveFree(NavMeshAgent& agent, float dt) {
    AgentState& s = agent.State();
    if (s.velocity.SqrMagnitude() == 0.0f) return;
    Instance& instance = *s.instance;
    const Vector3 velocity = instance.DirectionToLocal(s.velocity);
    // Moved once with the velocity given, the agent then brakes unless it is given one again.
    s.velocity = Vector3::MoveTowards(s.velocity, Vector3::Zero, agent.Acceleration() * dt);
    float target[3], result[3];
    dtVmad(target, s.pos, &velocity.x, dt);
    dtPolyRef visited[kMaxVisited];
    int count = 0;
    if (dtStatusFailed(instance.query->moveAlongSurface(s.ref, s.pos, target, &s.filter, result,
                                                        visited, &count, kMaxVisited)) ||
        count == 0)
        return;
    // The last polygon visited is the one stood on now. The corridor is not updated, as Plan
    // resets it from s.ref and s.pos.
    s.ref = visited[count - 1];
    float height = result[1];
    // moveAlongSurface does not fit the height to the surface, so it is looked up; on failure its
    // own height stays.
    if (dtStatusSucceed(instance.query->getPolyHeight(s.ref, result, &height))) result[1] = height;
    dtVcopy(s.pos, result);
}

void NavWorld::Write(NavMeshAgent& agent) {
    AgentState& s = agent.State();
    if (!agent.UpdatePosition() || !s.instance) return;
    Transform* t = TransformOf(agent);
    if (!t) return;
    t->SetPosition(s.instance->ToWorld(s.pos) +
                   s.instance->DirectionToWorld(Vector3::Up) * agent.BaseOffset());
    // Read back instead of using the computed value, so Follow compares with exactly what the
    // transform reports.
    s.written = t->Position();
}

}  // namespace engine::detail
