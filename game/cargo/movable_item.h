// MovableItem: a furniture piece that, once placed, wanders on the navigation mesh (an animal,
// a robot). It walks to random points around where it was placed, or along a path, and waits a
// random while at each goal. Each item draws from its own random generator, so that its walks
// change no other user's draws.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/coroutine.h"
#include "engine/core/list.h"
#include "engine/core/random.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/reflect.h"
#include "game/cargo/cargo_item.h"

class MovableItem : public CargoItem {
public:
    enum class MoveMode : int32_t { Random = 0, FollowPath = 1, None = 2 };
    enum class AIState : int32_t { Moving = 0, Waiting = 1, None = 2 };

    /// Destination requests that the agent may refuse within one frame; the next frame tries
    /// again, so an item that gets none accepted stays where it is.
    static constexpr int32_t kMaxDestinationAttempts = 8;

    /// Random steps around the start or the current position.
    class RandomModule {
    public:
        /// Wander around the position where the item was placed (else around where it is).
        bool moveBasedStartPosition = true;
        /// Radius of the random step and of the mesh search, in metres.
        float moveStepDistance = 0.0f;
        /// Navigation area mask of the mesh search.
        int32_t rayLayerMask = -1;

        REFLECT(MovableItem::RandomModule, moveBasedStartPosition, moveStepDistance, rayLayerMask)
    };

    /// A closed walk through world points.
    class FollowPathModule {
    public:
        engine::List<engine::Vector3> _path = nullptr;
        int32_t _currentIndex = 0;

        REFLECT(MovableItem::FollowPathModule, SERIALIZED(_path), SERIALIZED(_currentIndex))
    };

    /// The random pause at each goal, in seconds.
    struct WaitingStateInfo {
        float minWaitTime = 1.0f;
        float maxWaitTime = 3.0f;

        REFLECT_STRUCT(MovableItem::WaitingStateInfo, minWaitTime, maxWaitTime)
    };

    /// Disabled until the item is placed.
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    MoveMode MovementMode = MoveMode::Random;
    std::shared_ptr<RandomModule> randomModule = std::make_shared<RandomModule>();
    std::shared_ptr<FollowPathModule> followPathModule = std::make_shared<FollowPathModule>();
    WaitingStateInfo waitingStateInfo;
    AIState CurrentState = AIState::Moving;

    /// The accepted destination; meaningful while HasTarget.
    const engine::Vector3& TargetPosition() const { return _targetPosition; }
    bool HasTarget() const { return _hasTarget; }
    bool CanMove() const { return _canMove; }
    const engine::Vector3& StartPosition() const { return _startPos; }
    /// The item's own generator.
    engine::RandomGenerator& Generator() { return _random; }

    /// The placed look, then the item may move from where it stands, its agent enabled.
    void OnPlaced(const engine::Ref<LevelPlayer>& player) override;
    /// Asks the agent for `position`; when accepted it becomes the target.
    [[nodiscard]] bool SetDestination(const engine::Vector3& position);
    /// Walks `path` (world points) from its first point on.
    void SetPath(engine::List<engine::Vector3> path);
    /// Turns `path` (points local to the agent's transform) into world points, in place, and
    /// walks it.
    void SetLocalPath(engine::List<engine::Vector3>& path);
    /// One frame of walking: a new target when there is none (at most kMaxDestinationAttempts
    /// requests), and the goal's arrival.
    void UpdateMovement();
    /// Arrival at a goal: waits a random time, then moves on.
    virtual void AIReachedToGoal();
    /// Waits `waitTime` seconds, then the state is Moving.
    engine::Coroutine CancelWaiting(float waitTime);
    /// Stops every routine of the item (a pending wait ends without resuming).
    void ResetMovement();

    /// The base creation; the agent is disabled and the state is Moving.
    void Awake() override;
    /// Walks while it may move and is in state Moving.
    void Update() override;

protected:
    /// The next path point, or a random point, as the next candidate destination; false when
    /// the mode offers none.
    virtual bool NextCandidate(engine::Vector3& candidate);
    engine::Vector3 RandomPoint();

    engine::Vector3 _targetPosition;
    bool _hasTarget = false;
    bool _canMove = false;
    engine::Vector3 _startPos;
    engine::RandomGenerator _random;

    REFLECT_MEMBER_ENUM(MoveMode, Random, FollowPath, None)
    REFLECT_MEMBER_ENUM(AIState, Moving, Waiting, None)
    REFLECT_DERIVED(MovableItem, CargoItem, navMeshAgent, MovementMode, randomModule,
                    followPathModule, waitingStateInfo, CurrentState, PRIVATE(_targetPosition),
                    PRIVATE(_hasTarget), PRIVATE(_canMove), PRIVATE(_startPos))
};
