/*
 * Checks and stores an agent's movement settings, and hands path, placement and enable calls to
 * the NavWorld, which works on the agent's AgentState. That state's instance pointer is null while
 * the agent is off the meshes, so the getters test it before they turn stored mesh positions into
 * world space. Changes of area mask or agent type are passed to the world at once; the other
 * setters just change a field.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/tick_list.h"
#include "engine/core/transform.h"
#include "engine/nav/detail/nav_world.h"

REFLECT_DEFINE(engine::NavMeshAgent)

namespace engine {

namespace {
detail::NavWorld& World() { return detail::NavWorld::Get(); }
}  // namespace

NavMeshAgent::NavMeshAgent() : _state(std::make_unique<detail::AgentState>()) {
    World();  // the world's loop system runs from the first agent on
    TickListOf<NavMeshAgent>().Add(this);
}

// The tick list was given a plain pointer, so the agent must leave it before its memory goes.
NavMeshAgent::~NavMeshAgent() { TickListOf<NavMeshAgent>().Remove(this); }

void NavMeshAgent::EngineEnable() {
    // The base is enabled first and, in EngineDisable, disabled last, so the world meets the agent
    // in its enabled state both times.
    Behaviour::EngineEnable();
    World().AgentEnabled(*this);
}

void NavMeshAgent::EngineDisable() {
    World().AgentDisabled(*this);
    Behaviour::EngineDisable();
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    return World().SetDestination(*this, target);
}

Vector3 NavMeshAgent::Destination() const {
    // The corridor's target is in the instance's frame, so both a path and an instance are needed
    // to give it in world space.
    if (_state->hasPath && _state->instance)
        return _state->instance->ToWorld(_state->corridor.getTarget());
    return NextPosition();
}

bool NavMeshAgent::HasPath() const { return _state->hasPath; }

NavMeshPathStatus NavMeshAgent::PathStatus() const { return _state->status; }

void NavMeshAgent::ResetPath() { World().ResetPath(*_state); }

NavMeshPath NavMeshAgent::Path() const {
    NavMeshPath path;
    World().FillPath(*_state, path);
    return path;
}

float NavMeshAgent::RemainingDistance() const { return World().RemainingDistance(*_state); }

Vector3 NavMeshAgent::Velocity() const { return _state->velocity; }

void NavMeshAgent::SetVelocity(const Vector3& velocity) {
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
        ThrowArgumentOutOfRange("velocity");
    // Off the meshes the value is dropped without an error.
    if (_state->instance) _state->velocity = velocity;
}

bool NavMeshAgent::IsOnNavMesh() const { return IsLive() && _state->instance != nullptr; }

bool NavMeshAgent::Warp(const Vector3& position) { return World().Warp(*this, position); }

Vector3 NavMeshAgent::NextPosition() const {
    if (_state->instance) return _state->instance->ToWorld(_state->pos);
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    return t ? t->Position() : Vector3::Zero;
}

bool NavMeshAgent::IsStopped() const { return _isStopped; }

void NavMeshAgent::SetIsStopped(bool stopped) { _isStopped = stopped; }

void NavMeshAgent::SetSpeed(float speed) {
    detail::CheckAmount(speed, "speed");
    _speed = speed;
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    detail::CheckAmount(degreesPerSecond, "degreesPerSecond");
    _angularSpeed = degreesPerSecond;
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    detail::CheckAmount(acceleration, "acceleration");
    _acceleration = acceleration;
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    detail::CheckAmount(distance, "distance");
    _stoppingDistance = distance;
}

void NavMeshAgent::SetRadius(float radius) {
    detail::CheckAmount(radius, "radius");
    _radius = radius;
}

void NavMeshAgent::SetHeight(float height) {
    detail::CheckAmount(height, "height");
    _height = height;
}

void NavMeshAgent::SetBaseOffset(float offset) {
    // Unlike the amounts above, an offset may be negative, which sets the transform below the
    // mesh.
    if (!std::isfinite(offset)) ThrowArgumentOutOfRange("offset");
    _baseOffset = offset;
}

void NavMeshAgent::SetAreaMask(int32_t mask) {
    // An unchanged mask returns early and spares the world the work on the current path.
    if (_areaMask == mask) return;
    _areaMask = mask;
    World().AreaMaskChanged(*this);
}

void NavMeshAgent::SetAgentTypeID(int32_t agentTypeID) {
    if (_agentTypeID == agentTypeID) return;
    _agentTypeID = agentTypeID;
    // An agent that is not live just keeps the new type; EngineEnable registers it later.
    if (!IsLive()) return;
    // Leaving and entering again makes the world place the agent anew under the new type.
    World().AgentDisabled(*this);
    World().AgentEnabled(*this);
}

// Reading writes the fields directly, past the setters' checks, so a bad stored value throws here.
// The area mask and agent type have no range to check, and their setters would return early on an
// equal value.
void NavMeshAgent::OnAfterDeserialize() {
    SetSpeed(_speed);
    SetAngularSpeed(_angularSpeed);
    SetAcceleration(_acceleration);
    SetStoppingDistance(_stoppingDistance);
    SetRadius(_radius);
    SetHeight(_height);
    SetBaseOffset(_baseOffset);
}

}  // namespace engine
