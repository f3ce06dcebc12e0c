/*
 * Shares control of a character between its navigation agent and hand steering. Each frame
 * compares the agent's path state with the one remembered from the frame before, and applies the
 * stored input only when no path, pending path or grace window is in the way. Input may be set at
 * any time, but it has no effect until then and is kept meanwhile.
 */
#include "idle/navigation/nav_mesh_move_module.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(NavMeshMoveModule)

namespace {

// Velocities closer than this (squared) to what the agent already has are not written again.
constexpr float kVelocityTolerance = 0.0001f;

}  // namespace

void NavMeshMoveModule::Awake() { _navMeshAgent = GetComponent<engine::NavMeshAgent>(); }

engine::NavMeshAgent& NavMeshMoveModule::Agent() const { return *_navMeshAgent; }

void NavMeshMoveModule::Navigate(const engine::Vector3& worldTarget) {
    // A target the agent cannot head for keeps its current path; the grace window still opens,
    // so a move toward it ends once the window has passed.
    (void)Agent().SetDestination(worldTarget);
    OpenGraceWindow();
}

void NavMeshMoveModule::StopNavigating() { Agent().ResetPath(); }

bool NavMeshMoveModule::IsNavigating() const {
    return _navigating || engine::Time::FixedTime() <= _navigatingEnabledTime;
}

void NavMeshMoveModule::OpenGraceWindow() {
    // With a 0.02 s step the window lasts 0.03 s: it is still open at the next fixed step and
    // closed at the one after.
    _navigatingEnabledTime =
        engine::Time::FixedTime() + kGraceSteps * engine::Time::FixedDeltaTime();
}

void NavMeshMoveModule::SetWorldInput(const engine::Vector3& input) {
    // The length is not clamped, so an input longer than 1 asks for more than the agent's speed.
    _input = engine::Vector2(CalculateTurnInput(input), input.Magnitude());
}

void NavMeshMoveModule::Turn(const engine::Vector3& worldDirection) {
    _input.x = CalculateTurnInput(worldDirection);
}

void NavMeshMoveModule::Teleport(const engine::Pose& pose) {
    const engine::Ref<engine::Transform> transform = GetTransform();
    // Warp moves the agent along with the object; setting the position alone is left for an agent
    // that is off the mesh.
    if (Agent().IsOnNavMesh()) {
        (void)Agent().Warp(pose.position);
    } else {
        transform->SetPosition(pose.position);
    }
    transform->SetRotation(pose.rotation);
}

float NavMeshMoveModule::TurnAmount(const engine::Vector3& forward,
                                    const engine::Vector3& direction) {
    // For horizontal unit vectors this is the sine of the angle: forward (0, 0, 1) and direction
    // (0.6, 0, 0.8) give 0.6, a turn to the right.
    float amount = direction.x * forward.z - direction.z * forward.x;
    // Behind the character the sine shrinks again toward 180 degrees, so the turn is forced to
    // full. A direction exactly opposite gives 0 and takes the -1 branch, which keeps the
    // character from getting stuck facing away.
    if (direction.x * forward.x + direction.z * forward.z < 0.0f)
        amount = amount > 0.0f ? 1.0f : -1.0f;
    return amount;
}

float NavMeshMoveModule::CalculateTurnInput(const engine::Vector3& direction) const {
    return engine::Mathf::Clamp(TurnAmount(GetTransform()->Forward(), direction), -1.0f, 1.0f);
}

void NavMeshMoveModule::Update() {
    engine::NavMeshAgent& agent = Agent();
    // A path still being computed counts as navigating, so hand steering cannot push the agent
    // meanwhile. If no path comes of it, the change check below opens a grace window.
    if (agent.PathPending()) {
        _navigating = true;
        return;
    }
    const bool hasPath = agent.HasPath();
    if (hasPath != _navigating) {
        _navigating = hasPath;
        if (hasPath) return;
        OpenGraceWindow();  // arrived, or the path was lost
    }
    if (_navigating || _navigatingEnabledTime >= engine::Time::FixedTime()) return;
    SteerByInput();
}

void NavMeshMoveModule::SteerByInput() {
    engine::NavMeshAgent& agent = Agent();
    const engine::Ref<engine::Transform> transform = GetTransform();
    transform->Rotate(engine::Vector3::Up,
                      engine::Time::DeltaTime() * agent.AngularSpeed() * _input.x,
                      engine::Space::World);
    const engine::Vector3 desired = transform->Forward() * (agent.Speed() * _input.y);
    if ((agent.Velocity() - desired).SqrMagnitude() > kVelocityTolerance)
        agent.SetVelocity(desired);
}
