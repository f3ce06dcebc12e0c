#include "modules/runner/runner_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "foundation/relays/math_extensions.h"

REFLECT_DEFINE(RunnerController::MoveData)
REFLECT_DEFINE(RunnerController::MoveModule)
REFLECT_DEFINE(RunnerController::GroundModule)
REFLECT_DEFINE(RunnerController::OverridableAnimation)
REFLECT_DEFINE(RunnerController::AnimationModule::JumpModule)
REFLECT_DEFINE(RunnerController::AnimationModule)
REFLECT_DEFINE(RunnerController)
REFLECT_DEFINE(RunnerRamp::Configuration::Range)
REFLECT_DEFINE(RunnerRamp::Configuration)
REFLECT_DEFINE(RunnerRamp)
LEVEL_COMPONENT_DEFINE(RunnerRampComponent)
REFLECT_DEFINE(FlyingRunnerMode)

using engine::Pose;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

// ---- RunnerController --------------------------------------------------------------------------

bool RunnerController::TryGet(const Ref<engine::Collider>& collider,
                              Ref<RunnerController>& runner) {
    runner = nullptr;
    if (!collider || !collider->GetGameObject()->CompareTag(c_tag)) return false;
    runner = collider->GetGameObject()->GetComponent<RunnerController>();
    return static_cast<bool>(runner);
}

void RunnerController::Awake() {
    GetGameObject()->SetTag(c_tag);
    input = CharacterInput();
    moveModule.controller = GetComponent<engine::CharacterController>();
    animationModule->Bind(this);
    _modifierManager = ModifierManager();
}

void RunnerController::SetTracker(const Ref<LevelPlayer>& player, const RoadTracker& tracker,
                                  const Pose& localOffset) {
    _player = player;
    _roadTracker = tracker;
    moveModule._sideOffset = localOffset.position.x;
    moveModule._roadUpDirection = tracker.roadGenerator->rotation * Vector3::Up;
    if (!_routine.IsFinished()) return;
    _routine = player->RoutineManager().DoRoutine(
        RoutineManager::RoutineUpdate::BindWeak(
            std::static_pointer_cast<RunnerController>(shared_from_this()),
            &RunnerController::MoveUpdate),
        -1.0f);
}

void RunnerController::SetRoadParameters(int32_t pieceIndex, float percentage) {
    _roadTracker.Update(_roadTracker.roadGenerator, pieceIndex, percentage);
}

bool RunnerController::AddModifier(IModifier* modifier) { return _modifierManager.Add(modifier); }

void RunnerController::DisableGround(float time) {
    groundModule._disableGroundUntil =
        std::max(engine::Time::TimeSeconds() + time, groundModule._disableGroundUntil);
}

bool RunnerController::OnGround() const {
    return !groundModule.IsDisabled() && groundModule._onGround;
}

float RunnerController::Time() const { return engine::Time::TimeSeconds(); }

float RunnerController::DeltaTime() const { return engine::Time::DeltaTime(); }

Vector3 RunnerController::Velocity() const {
    return moveModule.controller ? moveModule.controller->Velocity() : Vector3::Zero;
}

void RunnerController::MoveUpdate(float, const engine::Any&) {
    if (IsDestroyed() || !Enabled() || !_roadTracker.IsValid()) return;
    const float dt = DeltaTime();
    moveModule.moveData = moveData;
    const Ref<engine::Transform> transform = GetTransform();
    Pose pose(transform->Position(), transform->Rotation());
    const Quaternion before = pose.rotation;
    _modifierManager.Update(pose, *this);
    if (!(pose.rotation == before)) transform->SetRotation(pose.rotation);
    (void)moveModule.Update(*this, pose.position, input.MoveInput.x, input.MoveInput.y, dt);
    groundModule.Update(*this);
    input.Consumed();
    animationModule->Update();
}

// ---- Modifiers ---------------------------------------------------------------------------------

bool RunnerController::ModifierManager::Add(IModifier* modifier) {
    for (const ModifierReference& listed : _modifiers)
        if (listed.modifier == modifier) return false;
    _modifiers.push_back({modifier, engine::Time::TimeSeconds()});
    return true;
}

void RunnerController::ModifierManager::Update(Pose& pose, RunnerController& runner) {
    const float now = engine::Time::TimeSeconds();
    for (size_t i = 0; i < _modifiers.size();) {
        const ModifierReference listed = _modifiers[i];
        if (listed.modifier->Modify(now - listed.startTime, runner.moveModule.moveData, pose,
                                    runner))
            ++i;
        else
            _modifiers.erase(_modifiers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// ---- Moving ------------------------------------------------------------------------------------

Vector3 RunnerController::MoveModule::FlatForward(const Pose& anchor) const {
    const Vector3 forward = anchor.Forward();
    return (forward - _roadUpDirection * Vector3::Dot(forward, _roadUpDirection)).Normalized();
}

void RunnerController::MoveModule::UpdateCurrentValues(RoadTracker& tracker, const Vector3& q) {
    Pose a = tracker.Current();
    float d = Vector3::Dot(a.position - q, a.Forward());
    if (upOffsetMode == UpOffsetMode::AllignToRoadRoot) {
        const Vector3 f = FlatForward(a);
        d = Vector3::Dot(a.position - q, f) / Vector3::Dot(f, a.Forward());
    }
    if (d < -0.001f)
        (void)tracker.MoveForwardSmallAmount(-d);
    else if (d > 0.001f)
        (void)tracker.MoveBackwardSmallAmount(d);
    a = tracker.Current();
    _sideOffset = Vector3::Dot(q - a.position, a.Right());
}

void RunnerController::MoveModule::ApplyInput(RoadTracker& tracker, float x, float y, float dt) {
    float s = y * dt * moveData.speed;
    if (s != 0.0f) {
        if (upOffsetMode == UpOffsetMode::AllignToRoadRoot) {
            const Pose a = tracker.Current();
            s /= Vector3::Dot(FlatForward(a), a.Forward());
        }
        if (s > 0.0f)
            (void)tracker.MoveForwardSmallAmount(s);
        else
            (void)tracker.MoveBackwardSmallAmount(-s);
    }
    _sideOffset = engine::Mathf::Clamp(_sideOffset + x * moveData.sideSpeed * dt,
                                       -moveData.maxSideLimit, moveData.maxSideLimit);
}

void RunnerController::MoveModule::ApplyGravity(RunnerController& runner, Vector3& motion,
                                                float dt) const {
    const Vector3 u = _anchorPose.Up();
    const float g = engine::Physics::Gravity().y * moveData.gravityScale;
    const bool grounded = controller->IsGrounded() && !runner.groundModule.IsDisabled();
    if (std::fabs(g) < 0.001f) return;
    const Vector3 v = controller->Velocity();
    const Vector3 n = runner.groundModule.GroundNormal;
    switch (moveData.gravityMode) {
        case GravityMode::Global:
            if (grounded) {
                const Vector3 flat(v.x, 0.0f, v.z);
                motion.y = std::min(motion.y, -Vector3::Dot(flat, n) * dt);
            } else {
                motion.y = (g * dt + v.y) * dt;
            }
            break;
        case GravityMode::LocalToRoad:
            motion -= u * Vector3::Dot(motion, u);
            if (grounded)
                motion -= n * (Vector3::Dot(n, v) * dt);
            else
                motion += u * ((g * dt + Vector3::Dot(u, v)) * dt);
            break;
        case GravityMode::None:
            break;
    }
}

void RunnerController::MoveModule::UpdateRotation(RunnerController& runner, float x, float y,
                                                  float dt) const {
    const Vector3 forward = _anchorPose.Forward(), right = _anchorPose.Right();
    const bool hasInput = x * x + y * y > 0.001f;
    Vector3 direction;
    switch (moveData.rotatoinMode) {
        case RotationUpdateMode::LookForward:
            direction = forward;
            break;
        case RotationUpdateMode::InputDirection:
            if (hasInput) direction = forward * y + right * x;
            break;
        case RotationUpdateMode::InputBySpeed:
            if (hasInput)
                direction = forward * (y * moveData.speed) + right * (x * moveData.sideSpeed);
            break;
        case RotationUpdateMode::None:
            return;
    }
    if (dt == 0.0f || direction.SqrMagnitude() <= 0.0001f) return;
    Quaternion target = Quaternion::LookRotation(direction, _anchorPose.Up());
    const Ref<engine::Transform> transform = runner.GetTransform();
    if (moveData.rotationLerpAmount != 0.0f)
        target = Quaternion::LerpUnclamped(
            transform->Rotation(), target,
            MathExtensions::CalculateLerpAmount(moveData.rotationLerpAmount, dt));
    transform->SetRotation(target);
}

engine::CollisionFlags RunnerController::MoveModule::Update(RunnerController& runner,
                                                            const Vector3& q, float x, float y,
                                                            float dt) {
    RoadTracker& tracker = runner._roadTracker;
    UpdateCurrentValues(tracker, q);
    ApplyInput(tracker, x, y, dt);
    _anchorPose = tracker.Current();
    if (upOffsetMode == UpOffsetMode::AllignToRoadRoot)
        _anchorPose.rotation = Quaternion::LookRotation(FlatForward(_anchorPose), _roadUpDirection);
    const Vector3 u = _anchorPose.Up(), r = _anchorPose.Right();
    _upOffset = Vector3::Dot(q - _anchorPose.position, u);
    const Vector3 target = _anchorPose.position + u * _upOffset + r * _sideOffset;
    Vector3 motion = target - runner.GetTransform()->Position();
    if (!controller) return engine::CollisionFlags::None;
    ApplyGravity(runner, motion, dt);
    const engine::CollisionFlags flags = controller->Move(motion);
    UpdateRotation(runner, x, y, dt);
    return flags;
}

// ---- Ground ------------------------------------------------------------------------------------

bool RunnerController::GroundModule::IsDisabled() const {
    return engine::Time::TimeSeconds() < _disableGroundUntil;
}

void RunnerController::GroundModule::Update(const RunnerController& runner) {
    GroundNormal = Vector3::Up;
    _onGround = false;
    if (IsDisabled()) return;
    const Ref<engine::Transform> transform = runner.GetTransform();
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(transform->Position(), transform->Rotation() * Vector3::Down, hit,
                                 groundCheckHeight, 1, engine::QueryTriggerInteraction::Ignore)) {
        _onGround = true;
        GroundNormal = hit.normal;
    }
}

// ---- Animation ---------------------------------------------------------------------------------

void RunnerController::AnimationModule::StateInfo::SetCurrent(int32_t state) {
    if (state == _current) return;
    _current = state;
    _startTime = engine::Time::TimeSeconds();
}

float RunnerController::AnimationModule::StateInfo::PassedTime() const {
    return engine::Time::TimeSeconds() - _startTime;
}

void RunnerController::AnimationModule::Bind(RunnerController* controller) {
    _controller = controller;
    _currentStates = ExposedList<StateInfo>();
}

RunnerController::AnimationModule::StateInfo& RunnerController::AnimationModule::Layer(
    int32_t layer) {
    while (_currentStates.Count() <= layer) _currentStates.Add(StateInfo());
    return _currentStates.array[layer];
}

int32_t RunnerController::AnimationModule::CurrentState(int32_t layer) const {
    return layer < _currentStates.Count() ? _currentStates.array[layer]._current : 0;
}

void RunnerController::AnimationModule::Play(int32_t state, int32_t layer) {
    StateInfo& info = Layer(layer);
    if (info._current == state) return;
    info.SetCurrent(state);
    if (animator->IsInitialized())
        animator->CrossFadeInFixedTime(state, 0.07f, layer);
    else
        _waitingToInitialize = true;
}

void RunnerController::AnimationModule::PlayFrom(int32_t state, float normalizedTime,
                                                 int32_t layer) {
    StateInfo& info = Layer(layer);
    info.SetCurrent(state);
    if (animator->IsInitialized())
        animator->CrossFade(state, 0.07f, layer, normalizedTime, std::min(info.PassedTime(), 1.0f));
}

void RunnerController::AnimationModule::FlushWaiting() {
    if (!_waitingToInitialize || !animator->IsInitialized()) return;
    _waitingToInitialize = false;
    for (int32_t layer = 0; layer < _currentStates.Count(); ++layer)
        if (_currentStates.array[layer]._current != 0)
            animator->CrossFadeInFixedTime(_currentStates.array[layer]._current, 0.07f, layer);
}

void RunnerController::AnimationModule::Update() {
    if (!animator || engine::Time::TimeSeconds() < _disabledUntil) return;
    const bool onGround = _controller->OnGround();
    if (onGround || !jumpModule.enabled) {
        const bool running = std::fabs(_controller->input.MoveInput.y) > 0.05f;
        Play(running ? runAnim.CurrentAnimation() : idleAnim.CurrentAnimation(), 0);
    } else {
        jumpModule.Update(*this, _onGround);
    }
    _onGround = onGround;
    FlushWaiting();
}

void RunnerController::AnimationModule::JumpModule::Update(AnimationModule& module,
                                                           bool firstAirborneUpdate) {
    if (!enabled) return;
    const float vertical = module._controller->Velocity().y;
    if (firstAirborneUpdate) {
        _jumpStartTime = engine::Time::TimeSeconds();
        minAcceptedJumpSpeed = std::max(minAcceptedJumpSpeed, 0.2f);
        _jumpSpeed = std::max(minAcceptedJumpSpeed, vertical);
    }
    const float scrub =
        engine::Mathf::Clamp((vertical - _jumpSpeed) / (-2.0f * _jumpSpeed), 0.0f, 0.99f);
    module.PlayFrom(anim.CurrentAnimation(), scrub, 0);
}

// ---- RunnerRamp --------------------------------------------------------------------------------

float RunnerRamp::Configuration::Range::Clamp(float value) const {
    return engine::Mathf::Clamp(value, min, max);
}

float RunnerRamp::Configuration::TotalDistance() {
    heightByDistance.EnsureInit();
    return heightByDistance.TotalTime() * curveDistanceMultiplayer;
}

float RunnerRamp::Configuration::EvaluateHeight(float distance) {
    return heightByDistance.Evaluate(distance / curveDistanceMultiplayer) * curveHeightMultiplayer;
}

void RunnerRamp::Awake() {
    _jumpProgresses.clear();
    if (!trigger) return;
    const auto relay = trigger->GetGameObject()->AddComponent<TriggerCallbacks>();
    relay->listener = std::static_pointer_cast<RunnerRamp>(shared_from_this());
}

void RunnerRamp::OnTriggerEnter(const Ref<TriggerCallbacks>& sender,
                                const Ref<engine::Collider>& collider) {
    Ref<RunnerController> runner;
    if (!RunnerController::TryGet(collider, runner)) return;
    if (!runner->AddModifier(this)) return;
    runner->DisableGround(0.15f);
    _jumpProgresses[runner.Get()].lastDistance = 0.0f;
}

bool RunnerRamp::Modify(float modifierTime, RunnerController::MoveData& data, Pose& pose,
                        RunnerController& controller) {
    JumpProgress& progress = _jumpProgresses[&controller];
    const float dt = controller.DeltaTime();
    const Vector3 forward = GetTransform()->Forward();
    // Speed is the runner's velocity per frame time; a step of no time moves nothing.
    const float step = dt > 0.0f ? dt * configuration->accurateForSpeeds.Clamp(
                                            Vector3::Dot(controller.Velocity(), forward) / dt)
                                 : 0.0f;
    const float distance = progress.lastDistance + step;
    if (distance > configuration->TotalDistance()) {
        _jumpProgresses.erase(&controller);
        return false;
    }
    progress.lastDistance = distance;
    data.gravityMode = RunnerController::GravityMode::None;
    pose.position.y = configuration->EvaluateHeight(distance) + GetTransform()->Position().y;
    return true;
}
