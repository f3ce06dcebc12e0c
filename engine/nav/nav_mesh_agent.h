// NavMeshAgent: a character that walks the navigation meshes of its agent type. Given a
// destination it follows the path there, accelerating up to its speed, turning its object
// toward where it goes and braking so that it stops at the end (or at its stopping distance
// before the end, where it keeps its path until given another). Without a path it moves with
// the velocity it is given, sliding along the mesh's edges, and brakes at its acceleration
// unless given one again; a dropped path leaves it braking too. It moves its object's transform
// after Update and the coroutines each frame, agents in the order they were made; moving the
// transform by hand moves the agent there (its destination kept), and Warp puts it somewhere
// without a path. Agents do not steer around one another.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh.h"
#include "engine/reflect/reflect.h"

namespace engine {

namespace detail {
struct AgentState;
class NavWorld;
}  // namespace detail

class NavMeshAgent : public Behaviour {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    /// Finds a path from the agent to `target` (put on the agent's mesh first, within 4 m
    /// across and 2 m up or down) and starts along it; a target it cannot reach gives a
    /// partial path to the nearest point it can. False, with the current path kept, when the
    /// agent is not on a mesh or no path leads toward the target. Paths are found at once, so
    /// PathPending is always false.
    bool SetDestination(const Vector3& target);
    /// The end of the current path; the agent's position without one.
    Vector3 Destination() const;
    bool HasPath() const;
    bool PathPending() const { return false; }
    NavMeshPathStatus PathStatus() const;
    /// Drops the path; the agent brakes from its velocity.
    void ResetPath();
    /// The corners of the rest of the path, from the agent's position.
    NavMeshPath Path() const;
    /// The length of the rest of the path; 0 without one.
    float RemainingDistance() const;

    /// The agent's velocity. Set while following a path it is where the agent accelerates
    /// from; set without a path the agent moves with it at the next step, then brakes.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);

    /// Whether the agent stands on a mesh (false while disabled).
    bool IsOnNavMesh() const;
    /// Puts the agent at the mesh point nearest to `position` (within its radius twice across
    /// and its height up or down), without a path and at rest. False, and nothing changes,
    /// when there is no such point or the agent is disabled.
    bool Warp(const Vector3& position);
    /// The agent's place on the mesh, or its transform's position while off the meshes.
    Vector3 NextPosition() const;

    /// Holds the agent on its path (it brakes to a stop) while set; the path stays.
    bool IsStopped() const;
    void SetIsStopped(bool stopped);

    // Movement settings. Negative or non-finite values are range errors.
    float Speed() const { return _speed; }
    void SetSpeed(float speed);
    /// Degrees per second.
    float AngularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond);
    float Acceleration() const { return _acceleration; }
    void SetAcceleration(float acceleration);
    float StoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float distance);
    /// Whether the agent slows down before the end of its path (else it stops there at once).
    bool AutoBraking() const { return _autoBraking; }
    void SetAutoBraking(bool autoBraking) { _autoBraking = autoBraking; }
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    /// How far above the mesh the transform stands.
    float BaseOffset() const { return _baseOffset; }
    void SetBaseOffset(float offset);
    /// The areas the agent may walk; a new mask gives the current path again.
    int32_t AreaMask() const { return _areaMask; }
    void SetAreaMask(int32_t mask);
    /// The meshes the agent walks; changing it takes the agent off its mesh until it is placed
    /// on one of the new type.
    int32_t AgentTypeID() const { return _agentTypeID; }
    void SetAgentTypeID(int32_t agentTypeID);
    /// Whether the agent writes its position, and its turning while on a path, to its transform.
    bool UpdatePosition() const { return _updatePosition; }
    void SetUpdatePosition(bool update) { _updatePosition = update; }
    bool UpdateRotation() const { return _updateRotation; }
    void SetUpdateRotation(bool update) { _updateRotation = update; }

    /// After the stored fields were read: passes them through their setters.
    void OnAfterDeserialize();

    /// Internal: the world's record of the agent.
    detail::AgentState& State() const { return *_state; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class detail::NavWorld;
    std::unique_ptr<detail::AgentState> _state;
    bool _isStopped = false;

    int32_t _agentTypeID = 0;
    float _baseOffset = 0.0f;
    float _speed = 3.5f;
    float _angularSpeed = 120.0f;
    float _acceleration = 8.0f;
    float _stoppingDistance = 0.0f;
    bool _autoBraking = true;
    float _radius = 0.5f;
    float _height = 2.0f;
    int32_t _areaMask = NavMesh::AllAreas;
    bool _updatePosition = true;
    bool _updateRotation = true;

    REFLECT_DERIVED(NavMeshAgent, Behaviour, SERIALIZED(_agentTypeID), SERIALIZED(_baseOffset),
                    SERIALIZED(_speed), SERIALIZED(_angularSpeed), SERIALIZED(_acceleration),
                    SERIALIZED(_stoppingDistance), SERIALIZED(_autoBraking), SERIALIZED(_radius),
                    SERIALIZED(_height), SERIALIZED(_areaMask), SERIALIZED(_updatePosition),
                    SERIALIZED(_updateRotation))
};

}  // namespace engine
