/*
 * Moves rigidbodies along curves or between poses, and spawns prefab instances that can join such
 * a motion. Each mover gives its body set-up to AfterStart, pulls its bodies through link 0 and
 * steps them from a routine on the player's fixed action manager. That routine stops itself once
 * no body needs it, so an input that starts motion has to ensure it again. Inputs act on a
 * selected body, or on the whole list while the selection is -1. The spawner prepares inactive
 * instances, switches them on later and hands their bodies to a movement module obtained through
 * output 0.
 */
#include "level/components/movement_components.h"

#include <string>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "level/runtime/prefab_spawner_component.h"

REFLECT_DEFINE(BaseMovementModule::PoseCurve)
REFLECT_DEFINE(BaseMovementModule::BaseData)
LEVEL_COMPONENT_DEFINE(MovementModule)
REFLECT_DEFINE(PhysicalMovementModule)
REFLECT_DEFINE(Movement3D::AnimationData)
REFLECT_DEFINE(Movement3D::AnimationVectorData)
REFLECT_DEFINE(Movement3D)
REFLECT_DEFINE(Movement3DComponent::Data::OffsetInfo)
LEVEL_COMPONENT_DEFINE(Movement3DComponent)
REFLECT_DEFINE(PoseToPoseMovementComponent::Pose)
REFLECT_DEFINE(PoseToPoseMovementComponent::SpeedModule)
LEVEL_COMPONENT_DEFINE(PoseToPoseMovementComponent)
REFLECT_DEFINE(MultiplePrefabSpawnerComponent::ObjectReference)
REFLECT_DEFINE(MultiplePrefabSpawnerComponent::SpawnModule)
REFLECT_DEFINE(MultiplePrefabSpawnerComponent::ConnectionMap)
LEVEL_COMPONENT_DEFINE(MultiplePrefabSpawnerComponent)

using engine::Mathf;
using engine::Ref;
using engine::Rigidbody2D;
using engine::Vector2;
using engine::Vector3;

namespace {

/// Keeps `routine` running `step` of `component` on the fixed action manager of `player`.
template <class T>
void KeepRunning(ActionManager::Routine& routine, ActionManager& manager, T* component,
                 void (T::*step)(float)) {
    routine.EnsureRunning(manager, BindComponent<ActionManager::RoutineStep>(component, step));
}

/// The motion of one input on the selected entry of `list`, or on all with `all`; a selection
/// outside the list does nothing.
template <class List, class F>
void ForSelection(List& list, int32_t count, int32_t selection, bool all, F&& change) {
    if (all) {
        for (int32_t i = 0; i < count; ++i) change(list[i]);
    } else if (selection >= 0 && selection < count) {
        change(list[selection]);
    }
}

// Accepts 0 to count - 1 and throws for the rest, so with an empty list no index passes.
void CheckIndex(int32_t index, int32_t count) {
    if (index < 0 || index >= count)
        throw engine::ArgumentOutOfRangeException("There is no moved body " +
                                                  std::to_string(index) + " among " +
                                                  std::to_string(count) + ".");
}

}  // namespace

// ---- BaseMovementModule ------------------------------------------------------------------------

float BaseMovementModule::ConvertToAngle(const engine::Quaternion& q) {
    // Turns the right axis by `q` and measures its direction in the xy plane, in degrees from -180
    // to 180. A quarter turn about z takes right to (0, 1), and Atan2(1, 0) in degrees is 90.
    const Vector3 right = q * Vector3::Right;
    return Mathf::Atan2(right.y, right.x) * 57.29578f;
}

// The angle is taken once here, while positions read `_rotation` on each call; a later change of
// `_rotation` would turn the path but not the body angles.
void BaseMovementModule::BaseData::Start(const InitArgs& initData) {
    _cachedAngle = ConvertToAngle(_rotation);
}

// ---- MovementModule ----------------------------------------------------------------------------

void MovementModule::Data::Start(const InitArgs& initData) {
    // Has to run before a body is added, because PoseAngle adds the angle cached here.
    BaseData::Start(initData);
    _player = initData.player;
    _components = initData.components;
    // Only x decides: if it is not valid, all three curves are replaced, including a y or angle
    // that was set.
    if (!poseCurve.x.IsValid()) {
        poseCurve.x = Curve::New();
        poseCurve.y = Curve::New();
        poseCurve.angle = Curve::New();
    }
    poseCurve.x.EnsureInit();
    poseCurve.y.EnsureInit();
    poseCurve.angle.EnsureInit();
    _objects = ExposedList<BaseMovementModule::MovingObject>();
    AfterStart(this, initData, &Data::SetUpBodies);
    // -1 stands for every body in ForSelected.
    _selectedIndex = -1;
}

// Adds each body answered through link 0 at time 0. An uncompleted set-up adds nothing and starts
// nothing, even with autoStart.
void MovementModule::Data::SetUpBodies(engine::Any data, bool completed) {
    if (!completed) return;
    for (auto pull = Pull(0); pull.MoveNext();)
        AddBody(ComponentInput::ReadAnswer<Ref<Rigidbody2D>>(*this, 0, pull.Current()), 0.0f);
    if (!autoStart) return;
    EnsureUpdater();
    // Velocity scales the fixed time step, so 1 plays the curve forward at its own speed, -1 plays
    // it backward and 0 holds the body.
    for (int32_t i = 0; i < _objects.Count(); ++i) _objects.array[i].velocity = 1.0f;
}

// The offset is added before the turn, so it lives in the curve's own space, where ContinueFromEnd
// builds it. With a quarter turn about z, a curve point (2, 0), offset (1, 0) and position (10,
// 5), the local point (3, 0) turns to (0, 3) and the result is (10, 8).
Vector2 MovementModule::Data::PosePosition(float time, const Vector2& offset) {
    const Vector3 local(poseCurve.x.Evaluate(time) + offset.x,
                        poseCurve.y.Evaluate(time) + offset.y, 0.0f);
    const Vector3 turned = _rotation * local;
    return {turned.x + position.x, turned.y + position.y};
}

float MovementModule::Data::PoseAngle(float time) {
    return poseCurve.angle.Evaluate(time) + _cachedAngle;
}

// Returns the body's place in the list, which serves as its id for SetSpeed and GetNormalizedTime;
// ids hold because bodies are only appended until Start makes a new list. `normalizedTime` is a
// share of the duration: 0.25 of a duration of 4 starts at time 1.
int32_t MovementModule::Data::AddBody(const Ref<Rigidbody2D>& body, float normalizedTime) {
    EnsureUpdater();
    BaseMovementModule::MovingObject object;
    object.time = poseCurve.duration * normalizedTime;
    object.body = body;
    // Without this placement the body stays where it is until its first moving step, whose
    // velocity then carries it to the curve within a single fixed step.
    if (startFromInitialPosition) {
        body->SetPosition(PosePosition(object.time, object.offset));
        if (poseCurve.hasAngle) body->SetRotation(PoseAngle(object.time));
    }
    _objects.Add(object);
    return _objects.Count() - 1;
}

const BaseMovementModule::MovingObject& MovementModule::Data::At(int32_t index) const {
    CheckIndex(index, _objects.Count());
    return _objects.array[index];
}

void MovementModule::Data::SetSpeed(int32_t index, float speed) {
    // Called for its range check alone, before the raw array is written. SetSpeed does not start
    // the updater; the spawner calls it right after AddBody, which does.
    At(index);
    _objects.array[index].velocity = speed;
}

float MovementModule::Data::GetNormalizedTime(int32_t id) const {
    // The inverse of the scaling in AddBody, so the duration must not be 0. The result can lie
    // slightly outside 0 to 1, since Step lets the time pass an end before it reacts: time 2.02 of
    // a duration of 2 gives 1.01.
    return At(id).time / poseCurve.duration;
}

void MovementModule::Data::EnsureUpdater() {
    KeepRunning(_routine, _player->FixedActionManager(), this, &Data::Update);
}

void MovementModule::Data::Update(float time) {
    bool moved = false;
    // `|=` does not short-circuit, so each body is stepped even after one has reported motion. The
    // count is read on every pass, so bodies added by a fired output are stepped in the same tick.
    for (int32_t i = 0; i < _objects.Count(); ++i) moved |= Step(i);
    if (!moved) _routine.Stop();
}

bool MovementModule::Data::Step(int32_t index) {
    BaseMovementModule::MovingObject& object = _objects.array[index];
    const float dt = engine::Time::FixedDeltaTime();
    const float v = object.velocity;
    if (v == 0.0f) {
        // `updated` marks a body that this class has driven. Its velocity is zeroed once after it
        // stops, and from then on the body is left to the physics and to other code.
        if (object.updated) {
            object.updated = false;
            object.body->SetVelocity(Vector2::Zero);
            if (poseCurve.hasAngle) object.body->SetAngularVelocity(0.0f);
        }
        return false;
    }
    object.updated = true;
    const float duration = poseCurve.duration;
    const float t0 = object.time;
    const float t1 = t0 + v * dt;
    // The ends are tested on the time before this step's advance.
    const bool pastEnd = v >= 0.0f && t0 > duration;
    // An end counts only in the direction of travel, so a body set to velocity -1 while slightly
    // beyond the duration runs back into range without wrapping or firing.
    const bool pastStart = v < 0.0f && t0 < 0.0f;
    if (pastEnd || pastStart) {
        // Added to the advanced time, the wrap keeps the overshoot. With duration 1, a step of
        // 0.02 and t0 at 1.01, t1 is 1.03 and the new time is 0.03.
        const float wrap = pastEnd ? -duration : duration;
        switch (Mode()) {
            case BaseMovementModule::Mode::Normal:
                // Velocity and time are written before Fire, since a target may restart this body
                // through an input or grow the list, which would leave `object` dangling. The code
                // after the switch still drives the body to the end pose.
                object.velocity = 0.0f;
                object.time = pastEnd ? duration : 0.0f;
                Fire(pastEnd ? 1 : 2, static_cast<float>(index));
                break;
            case BaseMovementModule::Mode::Loop:
                object.time = t1 + wrap;
                break;
            case BaseMovementModule::Mode::ContinueFromEnd: {
                const Vector2 end(poseCurve.x.Evaluate(duration), poseCurve.y.Evaluate(duration));
                const Vector2 start(poseCurve.x.Evaluate(0.0f), poseCurve.y.Evaluate(0.0f));
                // Shifts the path by its own length so that the next pass begins where this one
                // ended: a curve whose x runs from 0 to 3 gets offset 3 after one pass and 6 after
                // two. Running backward takes the same amount off. The angle gets no such shift.
                object.offset += pastEnd ? end - start : start - end;
                object.time = t1 + wrap;
                break;
            }
            case BaseMovementModule::Mode::ResetOnFinish:
                object.velocity = 0.0f;
                // Stops at the opposite end from the one reached, so the velocity set below brings
                // the body back there in one step.
                object.time = pastEnd ? 0.0f : duration;
                Fire(pastEnd ? 1 : 2, static_cast<float>(index));
                break;
            default:
                object.time = t1;
                break;
        }
    } else {
        object.time = t1;
    }
    // Firing may have added bodies and moved the list.
    BaseMovementModule::MovingObject& moving = _objects.array[index];
    const Rigidbody2D& body = *moving.body;
    // The velocity that covers the remaining distance in one fixed step: 0.1 units at a step of
    // 0.02 gives 5 units per second. Any drift from collisions is made up as well, because the
    // distance starts at the body's real position.
    moving.body->SetVelocity((PosePosition(moving.time, moving.offset) - body.Position()) / dt);
    // DeltaAngle takes the shorter way round, so a body at 170 with a target of -170 turns by 20
    // degrees and not by -340.
    if (poseCurve.hasAngle)
        moving.body->SetAngularVelocity(Mathf::DeltaAngle(body.Rotation(), PoseAngle(moving.time)) /
                                        dt);
    // True even when this step set the velocity to 0: the routine must live for one more tick so
    // that the branch at the top can halt the body.
    return true;
}

template <class F>
void MovementModule::Data::ForSelected(F&& change) {
    // -1 reaches every body; any other value outside the list reaches none.
    ForSelection(_objects.array, _objects.Count(), _selectedIndex, _selectedIndex == -1, change);
}

// Input 1 plays backward, 2 stops, 3 selects, 4 sets the time, 1024 returns the boxed module, and
// any other index plays forward. Input 2 needs no EnsureUpdater, because a body still moving has
// the routine running, and its next step zeroes the velocity.
engine::Any MovementModule::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                              const engine::Any& input) {
    switch (index) {
        case 1:
            ForSelected([](BaseMovementModule::MovingObject& o) { o.velocity = -1.0f; });
            EnsureUpdater();
            break;
        case 2:
            ForSelected([](BaseMovementModule::MovingObject& o) { o.velocity = 0.0f; });
            break;
        case 3:
            _selectedIndex = ComponentInput::ReadIndex(*this, index, input);
            break;
        case 4: {
            // This is curve time as it stands, not a share of the duration as in AddBody.
            const float time = ComponentInput::Read<float>(*this, index, input);
            ForSelected([time](BaseMovementModule::MovingObject& o) { o.time = time; });
            EnsureUpdater();
            break;
        }
        case 1024:
            return Boxed();
        default:
            ForSelected([](BaseMovementModule::MovingObject& o) { o.velocity = 1.0f; });
            EnsureUpdater();
            break;
    }
    return {};
}

// ---- Movement3D --------------------------------------------------------------------------------

Vector3 Movement3D::AnimationVectorData::Evaluate(float time) {
    return {curves[0].Evaluate(time), curves[1].Evaluate(time), curves[2].Evaluate(time)};
}

// ---- Movement3DComponent -----------------------------------------------------------------------

const Movement3DComponent::Data::OffsetInfo Movement3DComponent::Data::OffsetInfo::None{};

namespace {

// For modes whose step function handles the end of the path itself; the curves get the time
// unchanged, even outside 0 to `totalTime`.
float Identity(float time, float totalTime) { return time; }

// Folds the time once, so it must lie within one `totalTime` of the range. With a total of 4, 5
// becomes 1 and -1 becomes 3, but 9 becomes 5 and is still outside.
float LoopRange(float time, float totalTime) {
    if (time > totalTime) return time - totalTime;
    if (time < 0.0f) return totalTime + time;
    return time;
}

// Mirrors the time at the end it passed, once: with a total of 4, 5 becomes 3 and -1 becomes 1.
float PingPongRange(float time, float totalTime) {
    if (time > totalTime) return 2.0f * totalTime - time;
    if (time < 0.0f) return -time;
    return time;
}

}  // namespace

void Movement3DComponent::Data::Start(const InitArgs& initData) {
    // Checked once here, because the step and pose methods dereference all three without a test.
    if (!movement || !movement->positionData || !movement->rotationData)
        engine::ThrowNullReference();
    _components = initData.components;
    _fixedActionManager = &initData.player->FixedActionManager();
    AfterStart(this, initData, &Data::SetUpBodies);
    // Pairs a step function, which advances a body's time, with a range function, which maps that
    // time onto the curves. The pair is chosen only here, so a later change of `mode` has no
    // effect until Start runs again.
    switch (mode) {
        case Mode::Loop:
            updateFunction = &Data::LoopStep;
            rangeFunction = LoopRange;
            break;
        case Mode::PingPongLoop:
            updateFunction = &Data::PingPongStep;
            rangeFunction = PingPongRange;
            break;
        case Mode::ContinueFromEnd:
            updateFunction = &Data::ContinueFromEndStep;
            rangeFunction = Identity;
            break;
        case Mode::ResetOnFinish:
            updateFunction = &Data::ResetOnFinishStep;
            rangeFunction = Identity;
            break;
        default:
            updateFunction = &Data::OneShotStep;
            rangeFunction = Identity;
            break;
    }
}

// Builds the list whether or not `completed` is set. Answers that hold no rigidbody, or a null
// one, are skipped.
void Movement3DComponent::Data::SetUpBodies(engine::Any data, bool completed) {
    _movingBodies = ExposedList<MovingBody3D>();
    for (auto pull = Pull(0); pull.MoveNext();) {
        Ref<engine::Rigidbody> rigidbody;
        if (!pull.Current().TryGet(rigidbody) || !rigidbody) continue;
        // Counts accepted bodies rather than answers, so a skipped answer uses up no offset.
        const int32_t i = _movingBodies.Count();
        MovingBody3D body;
        body.rigidbody = rigidbody;
        body.direction = static_cast<int32_t>(movementDirection);
        body.positionOffset = position;
        switch (offsetMode) {
            case OffsetMode::Ordered:
                // One entry serves all bodies, multiplied by their place: with a time of 0.5, body
                // 0 starts at 0 and body 3 at 1.5. `offsets` must hold at least that entry.
                body.offsetInfo = offsets[0];
                body.offsetInfo.time *= static_cast<float>(i);
                body.offsetInfo.position = body.offsetInfo.position * static_cast<float>(i);
                break;
            case OffsetMode::ManuallySet:
                // Needs one entry for each accepted body.
                body.offsetInfo = offsets[i];
                break;
            default:
                body.offsetInfo = OffsetInfo::None;
                break;
        }
        // Backward motion starts from the far end, so the offset is taken off there: a total of 4
        // and an offset of 1 start at 3.
        body.time = movementDirection == MovementDirection::Forward
                        ? body.offsetInfo.time
                        : movement->totalTime - body.offsetInfo.time;
        _movingBodies.Add(body);
    }
    // The bodies already carry their direction; without autoStart they stand still because the
    // updater is not running yet. The first input that ensures it therefore also moves unselected
    // bodies whose direction is not 0.
    if (autoStart) EnsureUpdater();
}

void Movement3DComponent::Data::EnsureUpdater() {
    KeepRunning(_updater, *_fixedActionManager, this, &Data::Update);
}

Vector3 Movement3DComponent::Data::PosePosition(const MovingBody3D& body, float time) const {
    // Leaves out `positionOffset`, which callers add themselves, because ContinueFromEndStep needs
    // the bare pose to work that offset out.
    return movement->positionData->Evaluate(time) + body.offsetInfo.position;
}

// Sets the pose directly, while Update goes through MovePosition and MoveRotation.
void Movement3DComponent::Data::PlaceAtPose(MovingBody3D& body) {
    const float m = rangeFunction(body.time, movement->totalTime);
    body.rigidbody->SetPosition(PosePosition(body, m) + body.positionOffset);
    body.rigidbody->SetRotation(engine::Quaternion::Euler(movement->rotationData->Evaluate(m)));
}

void Movement3DComponent::Data::Update(float time) {
    bool moving = false;
    // Direction 0 marks a stopped body. One that stops during this tick still counts as moving, so
    // its last pose is applied and the routine ends on a later tick.
    for (int32_t i = 0; i < _movingBodies.Count(); ++i) {
        if (_movingBodies.array[i].direction == 0) continue;
        moving = true;
        (this->*updateFunction)(_movingBodies.array[i]);
        // A step may fire outputs whose targets add bodies and move the list.
        MovingBody3D& body = _movingBodies.array[i];
        const float m = rangeFunction(body.time, movement->totalTime);
        body.rigidbody->MovePosition(PosePosition(body, m) + body.positionOffset);
        body.rigidbody->MoveRotation(
            engine::Quaternion::Euler(movement->rotationData->Evaluate(m)));
    }
    if (!moving) _updater.Stop();
}

void Movement3DComponent::Data::OneShotStep(MovingBody3D& body) {
    body.time += engine::Time::FixedDeltaTime() * static_cast<float>(body.direction);
    if (body.time > movement->totalTime) {
        // Cleared before Fire so that a target can set the body going again. Fire comes last in
        // the step functions because it may move the list and leave `body` dangling.
        body.direction = 0;
        Fire(1);
    }
}

void Movement3DComponent::Data::LoopStep(MovingBody3D& body) {
    const float total = movement->totalTime;
    body.time +=
        engine::Time::FixedDeltaTime() * static_cast<float>(body.loopingDirection * body.direction);
    if (body.time > total) {
        // Keeps the overshoot, so the loop does not lose time: 4.01 with a total of 4 goes on from
        // 0.01. Output 1 reports a pass over the end, output 2 one over the start.
        body.time -= total;
        Fire(1);
    } else if (body.time < 0.0f) {
        body.time += total;
        Fire(2);
    }
}

void Movement3DComponent::Data::PingPongStep(MovingBody3D& body) {
    const float total = movement->totalTime;
    body.time +=
        engine::Time::FixedDeltaTime() * static_cast<float>(body.loopingDirection * body.direction);
    if (body.time >= 0.0f && body.time <= total) return;
    // Held at the end it reached, so that the next step with the flipped sign leads back inside.
    // `direction` stays as the inputs set it; only `loopingDirection` swings.
    body.time = body.time > total ? total : 0.0f;
    const int32_t was = body.loopingDirection;
    body.loopingDirection = -was;
    // Chosen by the leg just finished, not by the end reached: a body played backward with
    // `loopingDirection` 1 arrives at time 0 and fires output 1.
    Fire(was == 1 ? 1 : 2);
}

void Movement3DComponent::Data::ContinueFromEndStep(MovingBody3D& body) {
    const float total = movement->totalTime;
    body.time += engine::Time::FixedDeltaTime() * static_cast<float>(body.direction);
    if (body.time > total) {
        body.time = 0.0f;
    } else if (body.time < 0.0f) {
        body.time = total;
    } else {
        return;
    }
    // Solves for the offset that makes the new pass start at the body's present position. With the
    // body at x = 7 and the restart pose at x = 2, the offset is 5, and a later pose at x = 3 puts
    // the body at 8. Rotation is not carried over.
    body.positionOffset = body.rigidbody->Position() - PosePosition(body, body.time);
}

void Movement3DComponent::Data::ResetOnFinishStep(MovingBody3D& body) {
    body.time += engine::Time::FixedDeltaTime() * static_cast<float>(body.direction);
    if (body.time <= movement->totalTime) return;
    // Returns to the body's own start offset rather than to 0, which keeps staggered bodies
    // staggered. No output is fired.
    body.time = body.offsetInfo.time;
    body.direction = 0;
    PlaceAtPose(body);
}

template <class F>
void Movement3DComponent::Data::ForSelected(F&& change) {
    ForSelection(_movingBodies.array, _movingBodies.Count(), _selection, _selection == -1, change);
}

engine::Any Movement3DComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                   const engine::Any& input) {
    const bool all = _selection == -1;
    switch (index) {
        case 0:
        case 1: {
            const auto direction =
                index == 0 ? MovementDirection::Forward : MovementDirection::Backward;
            // Kept as the component's direction too, so that bodies set up later start the same
            // way.
            if (all) movementDirection = direction;
            ForSelected(
                [direction](MovingBody3D& b) { b.direction = static_cast<int32_t>(direction); });
            EnsureUpdater();
            break;
        }
        case 2:
            ForSelected([](MovingBody3D& b) { b.time = 0.0f; });
            // Stops the shared routine only when it concerns every body; with one selected, the
            // others must go on. Directions are untouched, so the bodies start again from time 0
            // as soon as the updater is ensured.
            if (all) _updater.Stop();
            break;
        case 3:
            // The time is kept, so input 0 or 1 resumes from the same place. The routine ends by
            // itself when Update finds no moving body.
            ForSelected([](MovingBody3D& b) { b.direction = 0; });
            break;
        case 4:
            _selection = ComponentInput::ReadIndex(*this, index, input);
            break;
        case 5: {
            // The input is a share of the whole: 0.5 with a total of 4 sets time 2.
            const float time =
                movement->totalTime * ComponentInput::Read<float>(*this, index, input);
            ForSelected([time](MovingBody3D& b) { b.time = time; });
            break;
        }
        default:
            break;
    }
    return {};
}

// ---- PoseToPoseMovementComponent ---------------------------------------------------------------

PoseToPoseMovementComponent::Pose PoseToPoseMovementComponent::Pose::LerpUnclamped(const Pose& p1,
                                                                                   const Pose& p2,
                                                                                   float t) {
    // `t` may leave the range 0 to 1, so an easing curve that overshoots carries the pose past its
    // target: from 0 to 10, a `t` of 1.1 gives 11.
    Pose pose;
    pose.position = p1.position + (p2.position - p1.position) * t;
    pose.angle = Mathf::LerpUnclamped(p1.angle, p2.angle, t);
    return pose;
}

PoseToPoseMovementComponent::Pose PoseToPoseMovementComponent::Data::RealPose(int32_t index) const {
    const Pose& authored = poses[index];
    // Copies the whole pose first, so that its AutoPlay target survives while position and angle
    // are changed from the component's space to the world's.
    Pose pose = authored;
    const Vector3 turned = _rotation * Vector3(authored.position.x, authored.position.y, 0.0f);
    pose.position = {turned.x + position.x, turned.y + position.y};
    pose.angle = authored.angle + _cachedAngle;
    return pose;
}

void PoseToPoseMovementComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    speedModule.easeMode.EnsureInit(true);
    // RealPose adds this angle, so it must be known before the set-up places a body.
    _cachedAngle = BaseMovementModule::ConvertToAngle(_rotation);
    AfterStart(this, initData, &Data::SetUpBodies);
}

void PoseToPoseMovementComponent::Data::SetUpBodies(engine::Any data, bool completed) {
    if (!completed) return;
    // Sized by the number of links on slot 0, with each answer filling the next place.
    _objects = engine::Array<MovingObject>(LinkCount(0));
    int32_t i = 0;
    for (auto pull = Pull(0); pull.MoveNext(); ++i) {
        MovingObject& object = _objects[i];
        object.body = ComponentInput::ReadAnswer<Ref<Rigidbody2D>>(*this, 0, pull.Current());
        object.startPose.position = object.body->Position();
        object.startPose.angle = object.body->Rotation();
    }
    // A negative index leaves the bodies where they are.
    if (initialPoseIndex >= 0) {
        const Pose initial = RealPose(initialPoseIndex);
        for (MovingObject& object : _objects) {
            const Ref<engine::Transform> transform = object.body->GetTransform();
            transform->SetPosition({initial.position.x, initial.position.y, 0.0f});
            transform->SetRotation(engine::Quaternion::Euler(0.0f, 0.0f, initial.angle));
            if (initial.AutoPlay() >= 0) {
                StartMoving(object, initial.AutoPlay());
                // Must follow StartMoving, which reads the start pose from the rigidbody. Only the
                // transform was set above, so this makes the motion begin exactly at the initial
                // pose, whatever the body reports.
                object.startPose = initial;
            }
        }
    }
    // Ensured even if no body has a target; Update then stops the routine on its first run.
    EnsureUpdater();
}

void PoseToPoseMovementComponent::Data::EnsureUpdater() {
    KeepRunning(_routine, _player->FixedActionManager(), this, &Data::Update);
}

// Starts from wherever the body is now, so a new target in mid-motion causes no jump. The caller
// has to see that the updater runs.
void PoseToPoseMovementComponent::Data::StartMoving(MovingObject& object, int32_t target) {
    object.targetIndex = target;
    object.startPose.position = object.body->Position();
    object.startPose.angle = object.body->Rotation();
    object.startPose._autoPlay = 0;
    object.startTime = engine::Time::FixedTime();
}

void PoseToPoseMovementComponent::Data::Drive(MovingObject& object, const Pose& pose) {
    // Drives by velocity so that the pose is reached within one fixed step: 0.3 units at a step of
    // 0.02 gives 15 units per second.
    const float dt = engine::Time::FixedDeltaTime();
    // The turn is the plain difference of the angles: 170 to -170 turns back through 0.
    object.body->SetVelocity((pose.position - object.body->Position()) / dt);
    object.body->SetAngularVelocity((pose.angle - object.body->Rotation()) / dt);
    object.updated = true;
}

void PoseToPoseMovementComponent::Data::Halt(MovingObject& object) {
    object.body->SetVelocity(Vector2::Zero);
    object.body->SetAngularVelocity(0.0f);
}

void PoseToPoseMovementComponent::Data::Update(float time) {
    // Runs on while a body has a target or was driven and still needs stopping.
    bool running = false;
    const bool constantTime = speedModule.mode == SpeedMode::ConstantTime;
    for (MovingObject& object : _objects) {
        if (object.targetIndex >= 0 && constantTime) {
            const Pose target = RealPose(object.targetIndex);
            // The share of the travel time that has passed: started at 10, with the clock at 10.5
            // and a travel time of 2, it is 0.25. Easing is applied to this share, not to the
            // distance.
            const float f = (engine::Time::FixedTime() - object.startTime) / speedModule.Time();
            if (f >= 1.0f) {
                Drive(object, target);
                // The arrival pose either leads on to its AutoPlay target or clears the target. In
                // the second case `updated` stays true, so the next tick halts the body after
                // physics has carried it there.
                if (target.AutoPlay() >= 0)
                    StartMoving(object, target.AutoPlay());
                else
                    object.targetIndex = -1;
            } else {
                Drive(object, Pose::LerpUnclamped(object.startPose, target,
                                                  speedModule.easeMode.Evaluate(f)));
            }
        } else if (object.targetIndex < 0 && object.updated) {
            object.updated = false;
            Halt(object);
        }
        running |= object.targetIndex >= 0 || object.updated;
    }
    if (!running) _routine.Stop();
}

template <class F>
void PoseToPoseMovementComponent::Data::ForSelected(F&& change) {
    // Any negative selection means all bodies. An index of 0 or more is used unchecked, so it must
    // lie within `_objects`.
    if (_selectedIndex >= 0)
        change(_objects[_selectedIndex]);
    else
        for (MovingObject& object : _objects) change(object);
}

engine::Any PoseToPoseMovementComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                           const engine::Any& input) {
    switch (index) {
        case 0: {
            const int32_t target = ComponentInput::ReadIndex(*this, index, input);
            ForSelected([&](MovingObject& o) { StartMoving(o, target); });
            EnsureUpdater();
            break;
        }
        case 1: {
            // Goes to the pose without timing or easing. Clearing both the target and `updated`
            // makes Update leave the body alone afterwards.
            const Pose pose = RealPose(ComponentInput::ReadIndex(*this, index, input));
            ForSelected([&](MovingObject& o) {
                o.body->MovePosition(pose.position);
                o.body->MoveRotation(pose.angle);
                o.targetIndex = -1;
                o.updated = false;
            });
            break;
        }
        case 2:
            ForSelected([](MovingObject& o) {
                // The target must go as well, or the next Update would drive the body again.
                o.targetIndex = -1;
                Halt(o);
            });
            break;
        case 3:
            _selectedIndex = ComponentInput::ReadIndex(*this, index, input);
            break;
        case 10:
            return static_cast<float>(poses.LengthOrZero());
        default:
            break;
    }
    return {};
}

// ---- MultiplePrefabSpawnerComponent ------------------------------------------------------------

Ref<engine::Component> MultiplePrefabSpawnerComponent::ObjectReference::PickComponent(
    const engine::Array<Ref<engine::Component>>& templates, int32_t& chosen) const {
    // A negative index draws a template at random, from 0 to Length - 1, so there must be at least
    // one. The choice is handed back because MapOutputs matches connections by template.
    chosen = index < 0 ? engine::Random::Range(0, templates.Length()) : index;
    return templates[chosen];
}

void MultiplePrefabSpawnerComponent::Data::Start(const InitArgs& initData) {
    _initArgs = initData;
    _components = initData.components;
    if (_connections) {
        std::shared_ptr<IMovementModule> module;
        // Has to be known before spawning starts, since Spawn adds bodies to it. Without a module,
        // spawning just switches the objects on.
        if (Fire(0).TryGet(module)) _movementModule = module;
    }
    for (int32_t i = 0; i < objects.LengthOrZero(); ++i) Prepare(i);
    if (autoSpawn) StartSpawning();
}

void MultiplePrefabSpawnerComponent::Data::Prepare(int32_t index) {
    ObjectReference& object = objects[index];
    const Vector3 worldPosition = position + _rotation * object.position;
    const engine::Quaternion worldRotation = _rotation * object.rotation;
    int32_t picked = 0;
    const Ref<engine::Component> source = object.PickComponent(prefabReferences, picked);
    const Ref<engine::Component> instance = engine::Instantiate(source, _initArgs.parentTr, false);
    const Ref<engine::Transform> transform = instance->GetTransform();
    // The parent's scale multiplies a child's local position, so it is divided out first: under a
    // scale of 2, a wanted 6 is stored as 3.
    transform->SetLocalPosition(
        PrefabSpawnerComponent::BaseData::Divide(worldPosition, _initArgs.parentTr->LocalScale()));
    transform->SetLocalRotation(worldRotation);
    // Stays inactive until Spawn, although its extension is started right below; a component's
    // Start therefore runs before its object is switched on.
    instance->GetGameObject()->SetActive(false);
    object.instance = instance;
    if (auto* extension = dynamic_cast<IComponentExtension*>(instance.Get()))
        extension->Start(_initArgs);
    if (auto* logic = dynamic_cast<ILogicComponent*>(instance.Get()))
        if (_connections && componentConnections.LengthOrZero() > 0) MapOutputs(picked, *logic);
}

// Wires the outputs of one instance according to the maps for its template. An `all` map leads the
// output back to this spawner, where Forward counts the signals; any other map links the output
// straight to the targets of the spawner's slot.
void MultiplePrefabSpawnerComponent::Data::MapOutputs(int32_t picked, ILogicComponent& instance) {
    for (int32_t m = 0; m < componentConnections.Length(); ++m) {
        const ConnectionMap& map = componentConnections[m];
        if (map.componentIndex != picked || LinkCount(map.slotId) == 0) continue;
        if (!instance.Connections()) instance.SetConnections(std::make_shared<LogicConnections>());
        const std::shared_ptr<LogicConnections> links = instance.Connections();
        if (map.all) {
            // Made on first use, so a null array tells Forward that no `all` map was wired.
            if (_eventCounts.IsNull())
                _eventCounts = engine::Array<int32_t>(componentConnections.Length());
            // Ends up as the number of instances that must report before the slot fires. Their
            // signals arrive here as input `slotId`, and since HandleInput takes 0 and 1 for
            // itself, an `all` map needs a different slot.
            ++_eventCounts[m];
            (void)links->AddConnection(
                {map.slotId, map.componentOutputId, ElementReference{_initArgs.componentId}});
        } else {
            for (auto spawnerLinks = _connections->GetConnections(map.slotId);
                 spawnerLinks.MoveNext();) {
                const LogicConnection& link = spawnerLinks.Current();
                (void)links->AddConnection({link.input, map.componentOutputId, link.target});
            }
        }
    }
}

void MultiplePrefabSpawnerComponent::Data::StartSpawning() {
    // Spawning starts once; a repeated input 0, or one after autoSpawn, does nothing.
    if (_spawnStarted) return;
    _spawnStarted = true;
    _elementToSpawn = 0;
    _spawnRoutine = _initArgs.player->FixedActionManager().DoRoutine(
        BindComponent<ActionManager::RoutineStep>(this, &Data::SpawnStep));
}

void MultiplePrefabSpawnerComponent::Data::SpawnStep(float time) {
    const int32_t count = objects.LengthOrZero();
    // Without a cooldown, everything is spawned in the first step. Otherwise object n waits for n
    // cooldowns, at most one per step: with 0.5 they are due at 0, 0.5 and 1.
    if (spawnModule.spawnCooldown <= 0.0f) {
        for (int32_t i = 0; i < count; ++i) Spawn(i);
        _spawnRoutine.Stop();
        return;
    }
    // Without objects there is nothing to wait for.
    if (_elementToSpawn < count && time >= spawnModule.spawnCooldown * _elementToSpawn)
        Spawn(_elementToSpawn++);
    if (_elementToSpawn >= count) _spawnRoutine.Stop();
}

void MultiplePrefabSpawnerComponent::Data::Spawn(int32_t index) {
    ObjectReference& object = objects[index];
    // Input 1 can spawn an object before the routine gets to it; the flag keeps its body from
    // being added to the module twice.
    if (object.spawned) return;
    object.spawned = true;
    object.instance->GetGameObject()->SetActive(true);
    if (!_movementModule) return;
    // Spreads the objects evenly over the path: four objects with an `autoMovementOffsetTime` of 1
    // get 0, 0.25, 0.5 and 0.75 on top of their own offsets.
    float t = object.movementOffset + autoMovementOffsetTime * static_cast<float>(index) /
                                          static_cast<float>(objects.Length());
    if (index > 0 && movementTimesRelativeToTheFirst)
        t += _movementModule->GetNormalizedTime(_object0Id);
    // AddBody expects a share of the path, so sums beyond the end wrap round: 1.2 becomes 0.2.
    const int32_t id = _movementModule->AddBody(object.instance->GetComponent<Rigidbody2D>(),
                                                Mathf::Repeat(t, 1.0f));
    if (index == 0) _object0Id = id;
    _movementModule->SetSpeed(id, 1.0f);
}

void MultiplePrefabSpawnerComponent::Data::Forward(int32_t slot, const engine::Any& parameter) {
    if (_eventCounts.IsNull()) return;
    for (int32_t m = 0; m < componentConnections.Length(); ++m) {
        const ConnectionMap& map = componentConnections[m];
        if (map.slotId != slot || !map.all) continue;
        // Tests the count before lowering it, so only the last awaited signal fires, passing on
        // its own parameter. With three instances the count goes 3, 2, 1 and the third signal
        // fires; later ones find 0 or less and do nothing.
        if (_eventCounts[m]-- == 1) Fire(slot, parameter);
        return;
    }
}

engine::Any MultiplePrefabSpawnerComponent::Data::HandleInput(ILogicComponent* sender,
                                                              int32_t index,
                                                              const engine::Any& input) {
    switch (index) {
        case 0:
            StartSpawning();
            break;
        case 1:
            Spawn(ComponentInput::ReadIndex(*this, index, input));
            break;
        default:
            // Any other index is taken as a signal from a spawned instance, wired up by
            // MapOutputs.
            Forward(index, input);
            break;
    }
    return int32_t{0};
}
