/*
 * Walks bodies along one shared world-space copy of the authored path. Start makes the copy and
 * schedules the collection of linked bodies; inputs, direct calls and the debug panel then command
 * the selected body or all of them. A move command unpauses a body and makes sure the one shared
 * routine runs. Each step, the routine advances a playing body's cursor, turns the gap to the new
 * point into a velocity or handles the path's end by mode, then moves the speed toward its target.
 * It stops on a step that finds every body paused.
 */
#include "modules/road/bezier_movement_component.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

LEVEL_COMPONENT_DEFINE(BezierMovementComponent)
REFLECT_DEFINE(BezierMovementComponent::Data::Temp)

using engine::Mathf;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

using BezierData = BezierMovementComponent::Data;
using BezierBody = BezierMovementComponent::Data::ConnectedBody;

namespace {

/// Whether `state` moves against `intent`.
bool BezierAgainstIntent(BezierData::PlayState state, BezierData::IntendedDirection intent) {
    // Happens while damping turns a body round: after a Backward command at speed 3, the state
    // stays Forward until the speed passes zero. Stopping, Stopped and an intent of None never
    // count as against.
    return (state == BezierData::PlayState::Forward &&
            intent == BezierData::IntendedDirection::Backward) ||
           (state == BezierData::PlayState::Backward &&
            intent == BezierData::IntendedDirection::Forward);
}

}  // namespace

// ---- ConnectedBody -----------------------------------------------------------------------------

BezierBody::ConnectedBody(int32_t index, Data* data, const Ref<engine::Rigidbody2D>& body,
                          const std::shared_ptr<BezierPath3D>& path, float speed, float damping)
    : _bodyIndex(index),
      _data(data),
      _rb(body),
      _path(path),
      _pathEnumerator(path->GetEnumerator(0.0f)),
      _maxSpeed(speed),
      _targetSpeed(speed),
      _damping(damping) {
    (void)_pathEnumerator.MoveForward(0.0f);
    // The target speed is already the full one, but _pause starts true, so the body stands here
    // until a command moves it.
    Place(_pathEnumerator.CurrentPoint());
}

void BezierBody::Place(const Vector3& point) {
    // The body takes only x and y; the path's depth reaches the object through the transform.
    _rb->GetTransform()->SetPosition(point);
    _rb->SetPosition({point.x, point.y});
}

// Only here can a body rest at the end of a path whose end is also its start, so the cursor has to
// be wrapped before moving on.
bool BezierBody::IsClosedNormal() const { return _data->mode == Mode::Normal && _path->closed; }

void BezierBody::ToStart() { _pathEnumerator.SetCurrentProgress(0, 0.0f); }

void BezierBody::ToEnd() { _pathEnumerator.RollForth(); }

void BezierBody::PlaceAt(float t) {
    const int32_t count = _pathEnumerator.PointCount();
    // The inverse of GetNormalizedTime, which also divides by the point count. An open path of 4
    // points has segments 0 to 2, so 0.5 gives segment 2 at progress 0, while 0.9 gives 3.6 and is
    // held at the end of segment 2. A closed one has a segment 3, where 0.9 lands at progress 0.6.
    const float scaled = t * static_cast<float>(count);
    int32_t index = static_cast<int32_t>(std::floor(scaled));
    float progress = scaled - static_cast<float>(index);
    // An open path has no segment past its last point: a time there stands at the path's end.
    const int32_t last = _path->closed ? count - 1 : count - 2;
    if (index > last) {
        index = last;
        progress = 1.0f;
    } else if (index < 0) {
        index = 0;
        progress = 0.0f;
    }
    _pathEnumerator.SetCurrentProgress(index, progress);
    Place(_pathEnumerator.CurrentPoint());
}

void BezierBody::SetDirectionValue(float value) {
    _direction = value;
    // Only the target changes; ApproachSpeed brings the real speed there. With a maximum of 3, a
    // value of -0.5 aims at -1.5.
    _targetSpeed = _maxSpeed * value;
    _lastIntendedDirection =
        value >= 0.0f ? IntendedDirection::Forward : IntendedDirection::Backward;
}

void BezierBody::Forward(float value) {
    // After a full round the cursor stands past the last segment, so a new forward walk has to
    // begin at the start.
    if (IsClosedNormal() && _pathEnumerator.Current().index >= _pathEnumerator.PointCount())
        ToStart();
    // In this mode each command begins a new run, even in the middle of the path, and the speed
    // builds up from zero again.
    if (_data->mode == Mode::ResetOnFinish) {
        _speed = 0.0f;
        ToStart();
    }
    SetDirectionValue(value);
    // The state follows the present speed, not the command: a resting body stays Stopped until
    // ApproachSpeed moves it off zero. This also cancels a Stop still under way.
    SetState(GetState());
    // Cleared before resuming, since the routine stops itself when it finds no playing body.
    _pause = false;
    _data->Resume();
}

void BezierBody::Backward(float value) {
    const BezierPath3D::SegmentInfo at = _pathEnumerator.Current();
    // Mirror of Forward: standing exactly on the start, a backward walk has to begin at the path's
    // end.
    if (IsClosedNormal() && at.index == 0 && at.progress == 0.0f) ToEnd();
    if (_data->mode == Mode::ResetOnFinish) {
        _speed = 0.0f;
        ToEnd();
    }
    SetDirectionValue(value);
    SetState(GetState());
    _pause = false;
    _data->Resume();
}

void BezierBody::SetDirection(float value) {
    if (value > 0.0f)
        Forward(value);
    else if (value < 0.0f)
        Backward(value);
    else
        Pause();
}

void BezierBody::Stop() {
    // The body keeps playing while it slows; ApproachSpeed sees this state and pauses it once the
    // speed is zero.
    _state = PlayState::Stopping;
    _targetSpeed = 0.0f;
}

void BezierBody::Pause() {
    _targetSpeed = 0.0f;
    _speed = 0.0f;
    // The last Update left a velocity on the body, which would carry it on once updates cease.
    _rb->SetVelocity(Vector2::Zero);
    _rb->SetAngularVelocity(0.0f);
    _lastIntendedDirection = IntendedDirection::None;
    _pause = true;
}

void BezierBody::Reset() {
    // Only the cursor and the position go back. Speed, target and pause stay, so a moving body
    // carries on from the start.
    _pathEnumerator = _path->GetEnumerator(0.0f);
    (void)_pathEnumerator.MoveForward(0.0f);
    Place(_pathEnumerator.CurrentPoint());
}

void BezierBody::ResetToEnd() {
    ToEnd();
    Place(_pathEnumerator.CurrentPoint());
}

void BezierBody::SetMaxSpeed(float value) {
    _maxSpeed = value;
    // The last direction factor is kept: at -0.5, a new maximum of 4 gives a target of -2,
    // approached at the damping rate.
    _targetSpeed = _direction * value;
}

BezierData::PlayState BezierBody::GetState() const {
    if (_speed == 0.0f) return PlayState::Stopped;
    return _speed > 0.0f ? PlayState::Forward : PlayState::Backward;
}

void BezierBody::SetState(PlayState state) {
    // ApproachSpeed comes through here as the speed changes, so a body that turns round exactly at
    // the seam is moved to the other end first.
    if (IsClosedNormal()) {
        const BezierPath3D::SegmentInfo at = _pathEnumerator.Current();
        if (state == PlayState::Backward && at.index == 0 && at.progress == 0.0f) ToEnd();
        if (state == PlayState::Forward && at.index >= _pathEnumerator.PointCount()) ToStart();
    }
    _state = state;
}

float BezierBody::GetNormalizedTime() const {
    const BezierPath3D::SegmentInfo at = _pathEnumerator.Current();
    // A closed path of 4 points at segment 2, progress 0.5, gives 0.625. An open one has only 3
    // segments, so its end reads 0.75, not 1.
    return (static_cast<float>(at.index) + at.progress) /
           static_cast<float>(_pathEnumerator.PointCount());
}

void BezierBody::Walk(float speed, float dt, bool& stayed) {
    // stayed turns false when the path's end is met. A body without speed still makes a move of no
    // length, toward its intent, so that Update gets an answer for it too.
    if (speed > 0.0f)
        stayed = _pathEnumerator.MoveForward(speed * dt);
    else if (speed < 0.0f)
        stayed = _pathEnumerator.MoveBackward(-speed * dt);
    else if (_lastIntendedDirection == IntendedDirection::Forward)
        stayed = _pathEnumerator.MoveForward(0.0f);
    else
        stayed = _pathEnumerator.MoveBackward(0.0f);
}

void BezierBody::MeetEnd(float speed) {
    // Reported before the mode changes the speed or cursor. A body that meets the end while
    // Stopping or Stopped is reported as not forward.
    _data->ReportEnd(_bodyIndex, _state == PlayState::Forward);
    const ExposedList<BezierPath3D::Point>& points = _path->Points();
    switch (_data->mode) {
        case Mode::Normal:
            _speed = 0.0f;
            // A body already ordered the other way only loses its speed here; a Stop would clear
            // the target speed and cancel its turn.
            if (!BezierAgainstIntent(_state, _lastIntendedDirection)) Stop();
            break;
        case Mode::Loop:
            if (_path->closed) {
                // The speed is left alone, so the body runs on through the seam without slowing.
                if (speed > 0.0f) ToStart();
                if (speed < 0.0f) ToEnd();
            } else {
                _speed = 0.0f;
                // Turning round sets the state to Stopped until the speed leaves zero, so a body
                // still at the end on the next step is not flipped back again.
                if (_state == PlayState::Forward || _state == PlayState::Backward)
                    SetDirection(-_direction);
            }
            break;
        case Mode::ContinueFromEnd: {
            // Shifting by the span from first to last point starts the next pass where this one
            // ended: a path from (0, 0) to (10, 2) runs from (10, 2) to (20, 4) the second time.
            const Vector3 span =
                points.array[points.Count() - 1].position - points.array[0].position;
            if (_state == PlayState::Forward) {
                ToStart();
                _offset += span;
            } else {
                ToEnd();
                _offset -= span;
            }
            break;
        }
        case Mode::ResetOnFinish:
            // The target speed stays, so the walk repeats. Only the cursor jumps; the next Update
            // that stays on the path drives the body across the gap by velocity.
            if (!BezierAgainstIntent(_state, _lastIntendedDirection)) _speed = 0.0f;
            if (_state == PlayState::Forward)
                ToStart();
            else
                ToEnd();
            break;
    }
}

void BezierBody::ApproachSpeed(float dt) {
    // A step of no time changes no speed (an infinite rate times no time has no value).
    if (_targetSpeed != _speed && dt > 0.0f) {
        const float sign = _targetSpeed > _speed ? 1.0f : -1.0f;
        // With damping 10 and a step of 0.02 the speed changes by 0.2, so going from 0 to 3 takes
        // about 15 steps. Infinite damping overshoots and is cut back to the target below, which
        // makes the change instant.
        _speed += sign * _damping * dt;
        if (sign > 0.0f ? _speed > _targetSpeed : _speed < _targetSpeed) _speed = _targetSpeed;
        // Stopping must outlast the slowing, or the check below would never see it and the body
        // would not be paused.
        if (_state != PlayState::Stopping) SetState(GetState());
    }
    if (_state == PlayState::Stopping && _speed == 0.0f) {
        _state = PlayState::Stopped;
        Pause();
    }
}

void BezierBody::Update() {
    const float speed = _speed;
    const float dt = engine::Time::DeltaTime();
    bool stayed = false;
    Walk(speed, dt, stayed);
    if (stayed) {
        const Vector3 point = _pathEnumerator.CurrentPoint() + _offset;
        const float step = engine::Time::FixedDeltaTime();
        // Measured from where the body really is, not from the last path point, so one pushed
        // aside by a collision is drawn back. A gap of 0.06 over a step of 0.02 gives a velocity
        // of 3.
        const Vector2 difference = Vector2(point.x, point.y) - _rb->Position();
        _rb->SetVelocity(difference / step);
        if (_data->applyRotation && speed != 0.0f) {
            // Moving straight up is 90 degrees; with the default forward offset of 270 that makes
            // 360, so the object stands unrotated.
            const float angle =
                Mathf::Atan2(difference.y, difference.x) * Mathf::Rad2Deg +
                (speed > 0.0f ? _data->forwardAngleOffset : _data->backwardAngleOffset);
            // DeltaAngle takes the short way round: from 350 to 10 degrees is a turn of 20, not
            // -340.
            _rb->SetAngularVelocity(Mathf::DeltaAngle(_rb->Rotation(), angle) / step);
        }
    } else {
        MeetEnd(speed);
    }
    // Runs after the end handling, so a target set there already counts in this step: in Normal
    // mode the body is stopped and paused at once.
    ApproachSpeed(dt);
}

// ---- Data --------------------------------------------------------------------------------------

void BezierData::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    // Cloned because the points are changed below, which must not touch the authored path.
    _path = path ? path->Clone() : std::make_shared<BezierPath3D>();
    ExposedList<BezierPath3D::Point>& points = _path->Points();
    for (int32_t i = 0; i < points.Count(); ++i) {
        BezierPath3D::Point& point = points.array[i];
        // Rotated about the component's origin first, then shifted; the control points go along so
        // that the shape is kept. This is done once, so a later SetRotation does not turn the
        // world path.
        point.position = _rotation * point.position + position;
        point.leftControl = _rotation * point.leftControl + position;
        point.rightControl = _rotation * point.rightControl + position;
    }
    // Bodies of an earlier start still hold the previous world path.
    _connectedBodies.clear();
    if (enableDebugButtons) {
        const auto panel =
            engine::GameObject::Create("BezierMovement Temp Buttons")->AddComponent<Temp>();
        panel->_data = std::static_pointer_cast<Data>(shared_from_this());
    }
    initData.player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::CollectBodies));
}

void BezierData::CollectBodies(bool, engine::Any) {
    // Without a link autoStart is skipped too, even if AddBody has already supplied bodies.
    if (LinkCount(0) == 0) {
        engine::Debug::LogError("There is no rigidbody connected to the BezierMovementComponent");
        return;
    }
    for (auto pull = Pull(0); pull.MoveNext();) {
        Ref<engine::Rigidbody2D> body;
        // Values that are not a live body are skipped. Indices come from the list's size, so they
        // stay without gaps and follow those of bodies added earlier.
        if (pull.Current().TryGet(body) && body)
            _connectedBodies.emplace_back(static_cast<int32_t>(_connectedBodies.size()), this, body,
                                          _path, maxSpeed, damping);
    }
    if (autoStart) Forward();
}

int32_t BezierData::AddBody(const Ref<engine::Rigidbody2D>& body, float normalizedTime) {
    // The world path exists only after Start, so a body cannot be added before it.
    if (!_path) engine::ThrowNullReference();
    const auto index = static_cast<int32_t>(_connectedBodies.size());
    _connectedBodies.emplace_back(index, this, body, _path, maxSpeed, damping);
    // The constructor puts the body at the start, and this moves it to the wanted time. It stays
    // paused until a command, even if the others are moving.
    _connectedBodies.back().PlaceAt(normalizedTime);
    return index;
}

BezierBody& BezierData::Body(int32_t index) {
    const auto count = static_cast<int32_t>(_connectedBodies.size());
    if (index < 0 || index >= count)
        throw engine::ArgumentOutOfRangeException("There is no moved body " +
                                                  std::to_string(index) + " among " +
                                                  std::to_string(count) + ".");
    // The reference holds only until the next body is added, as a growing vector may move its
    // elements.
    return _connectedBodies[static_cast<size_t>(index)];
}

void BezierData::SetSpeed(int32_t index, float speed) { Body(index).SetMaxSpeed(speed); }

float BezierData::GetNormalizedTime(int32_t id) const {
    return const_cast<Data*>(this)->Body(id).GetNormalizedTime();
}

void BezierData::Resume() {
    // One routine serves all bodies; a second one would update each of them twice per step.
    if (!_routine.IsFinished()) return;
    _routine = _player->FixedRoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::UpdateBodies), -1.0f);
}

void BezierData::UpdateBodies(float, const engine::Any&) {
    bool updated = false;
    for (size_t i = 0; i < _connectedBodies.size(); ++i) {
        if (!_connectedBodies[i].IsPlaying()) continue;
        _connectedBodies[i].Update();
        updated = true;
    }
    // A body that pauses during this step still counts as updated, so the routine ends one step
    // later. Resume then starts a new one.
    if (!updated) _routine.Stop();
}

void BezierData::ReportEnd(int32_t index, bool forward) { Fire(forward ? 1 : 2, index); }

template <class F>
void BezierData::ForSelected(F&& command) {
    const auto count = static_cast<int32_t>(_connectedBodies.size());
    // -1, the initial value, means all bodies. Another index outside the list makes the command do
    // nothing, without an error.
    if (_selectedIndex == -1) {
        for (int32_t i = 0; i < count; ++i) command(_connectedBodies[static_cast<size_t>(i)]);
    } else if (_selectedIndex >= 0 && _selectedIndex < count) {
        command(_connectedBodies[static_cast<size_t>(_selectedIndex)]);
    }
}

void BezierData::Forward() {
    ForSelected([](ConnectedBody& body) { body.Forward(1.0f); });
}
void BezierData::Backward() {
    // The sign carries the direction: a negative factor makes the target speed negative.
    ForSelected([](ConnectedBody& body) { body.Backward(-1.0f); });
}
void BezierData::Stop() {
    ForSelected([](ConnectedBody& body) { body.Stop(); });
}
void BezierData::Reset() {
    ForSelected([](ConnectedBody& body) { body.Reset(); });
}
void BezierData::ResetToEnd() {
    ForSelected([](ConnectedBody& body) { body.ResetToEnd(); });
}
void BezierData::SetDirection(float value) {
    ForSelected([value](ConnectedBody& body) { body.SetDirection(value); });
}
void BezierData::SetDamping(float value) {
    ForSelected([value](ConnectedBody& body) { body.SetDamping(value); });
}

engine::Any BezierData::HandleInput(ILogicComponent* sender, int32_t index,
                                    const engine::Any& input) {
    float value = 0.0f;
    switch (index) {
        case 0:
            // The selection stays for all later commands, including direct calls such as Forward,
            // until this input changes it.
            _selectedIndex = ComponentInput::ReadIndex(*this, index, input);
            break;
        case 1:
            Forward();
            break;
        case 2:
            Backward();
            break;
        case 3:
            Stop();
            break;
        case 4:
            Reset();
            break;
        case 5:
            ResetToEnd();
            break;
        case 6:
            // An input that is not a float is ignored without a message.
            if (input.TryGet(value)) SetDirection(value);
            break;
        case 7:
            if (!input.TryGet(value)) break;
            // A negative rate would push the speed away from its target. Zero is accepted and
            // freezes the speed at its present value.
            if (value >= 0.0f)
                SetDamping(value);
            else
                engine::Debug::LogError("Damping should be positive number!");
            break;
        default:
            break;
    }
    return Boxed();
}

// ---- Temp --------------------------------------------------------------------------------------

bool BezierData::Temp::Press(const std::string& label) {
    if (!_data) return false;
    const auto send = [this](int32_t input, const std::string& text) {
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        // The whole text has to be a number: an empty field or "1.5x" sends nothing. strtof also
        // reads "inf", so infinite damping can be typed in.
        if (end == text.c_str() || *end != '\0') return false;
        (void)_data->HandleInput(nullptr, input, value);
        return true;
    };
    if (label == "Select Index") return send(0, _indexString);
    if (label == "Set Direction") return send(6, _directionString);
    if (label == "Set Damping") return send(7, _dampingString);
    const char* buttons[] = {"Forward", "Backward", "Stop", "Reset", "Reset To End"};
    // The labels stand in the order of inputs 1 to 5; reordering them would send the wrong
    // commands.
    for (int32_t i = 0; i < 5; ++i) {
        if (label != buttons[i]) continue;
        (void)_data->HandleInput(nullptr, i + 1, {});
        return true;
    }
    return false;
}
