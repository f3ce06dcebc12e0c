// NavMeshMoveModule: the mover of a navigation character. It wraps the navigation agent on its
// own object: while the agent follows a path the agent steers; without a path the module steers
// by hand from a two-axis input, x turning (positive: clockwise seen from above) and y the
// forward speed as a fraction of the agent's speed. A path that ends leaves the module counting
// as navigating for a grace window of 1.5 fixed steps, and hand steering waits for it.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/reflect.h"

class NavMeshMoveModule : public engine::Behaviour {
public:
    /// The fixed steps a grace window lasts.
    static constexpr float kGraceSteps = 1.5f;

    /// Gives the agent `worldTarget` as its destination and opens a grace window, so that the
    /// module counts as navigating at once, before the agent reports a path.
    void Navigate(const engine::Vector3& worldTarget);
    /// Drops the agent's path.
    void StopNavigating();
    /// Whether the agent had a path at the module's last frame, or a grace window is open (the
    /// fixed-step time is not past its end).
    bool IsNavigating() const;

    engine::Vector3 CurrentVelocity() const { return Agent().Velocity(); }
    bool IsOnNavMesh() const { return Agent().IsOnNavMesh(); }
    float Speed() const { return Agent().Speed(); }
    void SetSpeed(float speed) { Agent().SetSpeed(speed); }
    /// Degrees per second.
    float TurnSpeed() const { return Agent().AngularSpeed(); }
    void SetTurnSpeed(float degreesPerSecond) { Agent().SetAngularSpeed(degreesPerSecond); }
    int32_t AreaMask() const { return Agent().AreaMask(); }
    void SetAreaMask(int32_t mask) { Agent().SetAreaMask(mask); }
    /// The agent's enabled flag.
    bool NavigationEnabled() const { return Agent().Enabled(); }
    void SetNavigationEnabled(bool enabled) { Agent().SetEnabled(enabled); }

    /// The hand-steering input: x turns, y moves forward.
    const engine::Vector2& Input() const { return _input; }
    void SetInput(const engine::Vector2& input) { _input = input; }
    /// Input = (turn toward `input`, length of `input`).
    void SetWorldInput(const engine::Vector3& input);
    /// Sets only the turn input, toward `worldDirection`; the forward input stays.
    void Turn(const engine::Vector3& worldDirection);
    /// Puts the object at the pose: through the agent while it stands on the mesh, else by
    /// moving the object; the rotation is set directly.
    void Teleport(const engine::Pose& pose);

    /// The turn input toward `direction` for the object's forward axis, in [-1, 1]: the vertical
    /// part of forward x direction (so a short direction ahead turns weakly), or a full turn to
    /// its side when the direction lies behind.
    float CalculateTurnInput(const engine::Vector3& direction) const;
    /// That turn amount before clamping, for a forward axis `forward`.
    static float TurnAmount(const engine::Vector3& forward, const engine::Vector3& direction);

    void Awake() override;
    /// Follows the agent's path state and steers by hand when neither a path nor a grace window
    /// holds it back.
    void Update() override;

private:
    engine::NavMeshAgent& Agent() const;
    void OpenGraceWindow();
    void SteerByInput();

    engine::Ref<engine::NavMeshAgent> _navMeshAgent;
    engine::Vector2 _input;
    float _navigatingEnabledTime = 0.0f;
    bool _navigating = false;

    REFLECT_DERIVED(NavMeshMoveModule, engine::Behaviour)
};
