/*
 * Moves a placed item in a repeating cycle of walking and pausing. While the state is Moving, each
 * frame asks the agent for a destination until one is accepted, then polls the agent until it has
 * come to rest near the goal. Arrival switches the state to Waiting, and a coroutine switches it
 * back. Nothing moves before OnPlaced sets _canMove.
 */
#include "game/cargo/movable_item.h"

#include "engine/nav/nav_mesh.h"

REFLECT_DEFINE(MovableItem)
REFLECT_DEFINE(MovableItem::RandomModule)
REFLECT_DEFINE(MovableItem::FollowPathModule)
REFLECT_DEFINE(MovableItem::WaitingStateInfo)

namespace {

// Draws of a point inside the unit ball before the centre is taken instead.
constexpr int32_t kMovableBallDraws = 16;

// Draws from the enclosing cube and rejects the corners, which keeps the points evenly spread over
// the ball. About 52 percent of draws land inside, so all 16 miss only about 7 times in a million.
engine::Vector3 MovableInsideUnitSphere(engine::RandomGenerator& random) {
    for (int32_t i = 0; i < kMovableBallDraws; ++i) {
        const engine::Vector3 p(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                                random.Range(-1.0f, 1.0f));
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
    return engine::Vector3::Zero;
}

}  // namespace

void MovableItem::Awake() {
    CargoItem::Awake();
    // Items made from one template each get their own sequence.
    _random.InitState(GetTransform()->GetInstanceID());
    if (navMeshAgent) navMeshAgent->SetEnabled(false);
    CurrentState = AIState::Moving;
}

void MovableItem::OnPlaced(const engine::Ref<LevelPlayer>& player) {
    CargoItem::OnPlaced(player);
    _canMove = true;
    _startPos = GetTransform()->Position();
    if (navMeshAgent) navMeshAgent->SetEnabled(true);
}

void MovableItem::Update() {
    if (_canMove && CurrentState == AIState::Moving) UpdateMovement();
}

bool MovableItem::SetDestination(const engine::Vector3& position) {
    // A refusal here or below leaves the previous target and _hasTarget as they were.
    if (!navMeshAgent || !navMeshAgent->IsActiveAndEnabled()) return false;
    if (!navMeshAgent->SetDestination(position)) return false;
    _targetPosition = position;
    _hasTarget = true;
    return true;
}

void MovableItem::SetPath(engine::List<engine::Vector3> path) {
    followPathModule->_path = std::move(path);
    followPathModule->_currentIndex = 0;
    // Dropping the target makes the next walking frame draw from the new path. MovementMode is not
    // changed, so the points are used only in FollowPath mode.
    _hasTarget = false;
}

void MovableItem::SetLocalPath(engine::List<engine::Vector3>& path) {
    const engine::Ref<engine::Transform> frame =
        navMeshAgent ? navMeshAgent->GetTransform() : GetTransform();
    // The caller's list is overwritten, so passing the same list again would transform its points
    // twice.
    if (!path.IsNull())
        for (int32_t i = 0; i < path.Count(); ++i) path[i] = frame->TransformPoint(path[i]);
    SetPath(path);
}

engine::Vector3 MovableItem::RandomPoint() {
    const float radius = randomModule ? randomModule->moveStepDistance : 0.0f;
    const bool aroundStart = !randomModule || randomModule->moveBasedStartPosition;
    const engine::Vector3 centre = aroundStart ? _startPos : GetTransform()->Position();
    const engine::Vector3 point = centre + MovableInsideUnitSphere(_random) * radius;
    engine::NavMeshHit hit;
    const int32_t mask = randomModule ? randomModule->rayLayerMask : -1;
    // The mesh search reuses the step radius, so with a radius of 3 the result can lie up to 6
    // from the centre.
    if (engine::NavMesh::SamplePosition(point, hit, radius, mask)) return hit.position;
    return engine::Vector3::Zero;
}

bool MovableItem::NextCandidate(engine::Vector3& candidate) {
    switch (MovementMode) {
        case MoveMode::FollowPath: {
            const engine::List<engine::Vector3>& path = followPathModule->_path;
            if (path.IsNull() || path.Count() <= 1) return false;
            int32_t& index = followPathModule->_currentIndex;
            // The stored index may not fit the current path, so it restarts at the first point.
            if (index < 0 || index >= path.Count()) index = 0;
            candidate = path[index];
            // The index advances even if the agent then refuses the point, so the next attempt
            // tries the following one. Three points give 0, 1, 2, 0.
            index = (index + 1) % path.Count();
            return true;
        }
        case MoveMode::Random:
            candidate = RandomPoint();
            return true;
        case MoveMode::None:
            break;
    }
    return false;
}

void MovableItem::UpdateMovement() {
    if (!navMeshAgent) return;
    engine::Vector3 candidate;
    // An accepted request sets _hasTarget, which ends the loop; a target still being walked to
    // skips it.
    for (int32_t attempt = 0; !_hasTarget && attempt < kMaxDestinationAttempts; ++attempt) {
        if (!NextCandidate(candidate)) break;
        (void)SetDestination(candidate);
    }
    // The remaining distance describes the new route only once the path has been computed.
    if (!navMeshAgent->IsActiveAndEnabled() || navMeshAgent->PathPending()) return;
    if (navMeshAgent->RemainingDistance() > navMeshAgent->StoppingDistance()) return;
    // Being within stopping distance is not enough: an agent that still has a path and speed is
    // let roll to a halt first.
    if (navMeshAgent->HasPath() && navMeshAgent->Velocity().SqrMagnitude() != 0.0f) return;
    AIReachedToGoal();
    _hasTarget = false;
    navMeshAgent->SetVelocity(engine::Vector3::Zero);
}

void MovableItem::AIReachedToGoal() {
    CurrentState = AIState::Waiting;
    (void)StartCoroutine(
        CancelWaiting(_random.Range(waitingStateInfo.minWaitTime, waitingStateInfo.maxWaitTime)));
}

engine::Coroutine MovableItem::CancelWaiting(float waitTime) {
    co_yield engine::WaitForSeconds(waitTime);
    CurrentState = AIState::Moving;
}

// Cancelling a wait also cancels its switch back to Moving, so the caller must set the state or
// the item stays in Waiting.
void MovableItem::ResetMovement() { StopAllCoroutines(); }
