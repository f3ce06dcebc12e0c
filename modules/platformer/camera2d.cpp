/*
 * Moves a camera rig after a target in a side view. Each Update works out where the camera should
 * ideally stand, lets the record's and then the rig's own modifiers alter that, and eases the rig
 * toward the result. The rig carries the following, while the child camera carries only the effect
 * offset and rotation. The ideal position is kept apart from the eased one and feeds the next
 * step's calculation. Positions are computed in an abstract space whose z does not depend on the
 * screen's shape, and are converted when read from or written to the transform.
 */
#include "modules/platformer/camera2d.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/rect.h"
#include "level/components/camera_components.h"

REFLECT_DEFINE(Platformer::Side2DCamera::TriggerFollower)
REFLECT_DEFINE(Platformer::Side2DCamera)

using engine::Mathf;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace Platformer {

namespace {

/// `offset` in units of `extent`; 0 for a frame without size (a rig placed on the plane it
/// looks at), which has no band to keep.
float CameraRate(float offset, float extent) { return extent > 0.0f ? offset / extent : 0.0f; }

// Returned as a float so that the aspect keeps its fraction: 1920 by 1080 gives about 1.78.
float CameraScreenWidth() { return static_cast<float>(engine::Screen::Width()); }
float CameraScreenHeight() { return static_cast<float>(engine::Screen::Height()); }

}  // namespace

// ---- CameraTarget ------------------------------------------------------------------------------

void Side2DCamera::CameraTarget::SetTransform(const Ref<engine::Transform>& transform) {
    // Transform and character exclude each other; setting one clears the other, because Position
    // would otherwise prefer the transform.
    _tr = transform;
    _chr = nullptr;
}

void Side2DCamera::CameraTarget::SetCharacter(const Ref<ITargetCharacter>& character) {
    _chr = character;
    _tr = nullptr;
}

// Each read also stores the position, so once neither source is set the target stays at the last
// place read.
Vector3 Side2DCamera::CameraTarget::Position() {
    if (_tr)
        _position = _tr->Position();
    else if (_chr)
        _position = _chr->Center();
    return _position;
}

void Side2DCamera::CameraTarget::SetPosition(const Vector3& position) {
    _position = position;
    _tr = nullptr;
    _chr = nullptr;
}

// A target that is a transform or a fixed point never counts as grounded, so GetTargetCameraPos
// treats it as airborne.
bool Side2DCamera::CameraTarget::OnGround() const { return _chr && _chr->OnGroundStanding(); }

// ---- ModifierList ------------------------------------------------------------------------------

bool Side2DCamera::ModifierList::Add(const std::shared_ptr<Modifier>& modifier) {
    // A modifier is held at most once; a second entry would apply its effect twice per update.
    if (Contains(modifier)) return false;
    _values.push_back(modifier);
    return true;
}

bool Side2DCamera::ModifierList::Remove(const std::shared_ptr<Modifier>& modifier) {
    const auto it = std::find(_values.begin(), _values.end(), modifier);
    if (it == _values.end()) return false;
    _values.erase(it);
    return true;
}

bool Side2DCamera::ModifierList::Contains(const std::shared_ptr<Modifier>& modifier) const {
    return std::find(_values.begin(), _values.end(), modifier) != _values.end();
}

const ExposedList<std::shared_ptr<Side2DCamera::Modifier>>&
Side2DCamera::ModifierList::GetValues() {
    // Hands out a copy, so a modifier that adds or removes entries while ApplyModifiers runs does
    // not disturb the loop. The next call refills the same list, so the result should not be kept.
    _temp.Clear();
    for (const auto& modifier : _values) _temp.Add(modifier);
    return _temp;
}

// ---- FrameCalculator ---------------------------------------------------------------------------

engine::Bounds Side2DCamera::FrameCalculator::CalculateFrame(const engine::Camera& camera,
                                                             const Vector3& position,
                                                             float planeZ) {
    const float fov = camera.FieldOfView();
    // The tangent is recomputed only when the field of view changes. It is doubled so that
    // multiplying by the distance gives the full frame height rather than half.
    if (!(fov == _lastFOV)) {
        _lastFOV = fov;
        _tanFOV = 2.0f * Mathf::Tan(fov * Mathf::Deg2Rad * 0.5f);
    }
    // The distance is positive when the camera stands at a smaller z than the plane, as with a
    // camera at -10 and a plane at 0.
    const Vector2 size = CalculateFrameSizeWithTan(
        _tanFOV, CameraScreenWidth() / CameraScreenHeight(), planeZ - position.z);
    return {Vector3(position.x, position.y, planeZ), Vector3(size.x, size.y, 0.0f)};
}

// ---- TriggerFollower ---------------------------------------------------------------------------

void Side2DCamera::TriggerFollower::FixedUpdate() {
    if (!owner) return;
    const Ref<engine::Rigidbody2D>& body = owner->Trigger()._body;
    if (!body) return;
    const Vector3 target = owner->TargetPosition();
    // The body is moved through physics in the fixed step rather than by its transform, which lets
    // a kinematic body meet other colliders along its way.
    body->MovePosition(Vector2(target.x, target.y));
}

// ---- Side2DCamera: life ------------------------------------------------------------------------

void Side2DCamera::Awake() {
    _tr = GetTransform();
    if (!camera) camera = GetComponentInChildren<engine::Camera>();
    // The camera must be a separate child because Update writes effect offsets to its local
    // position and the followed position to the rig; on one object the two would overwrite each
    // other.
    if (!camera || camera->GetGameObject() == GetGameObject() ||
        !camera->GetTransform()->IsChildOf(_tr)) {
        // Disabled before throwing, so a wrongly built rig is not updated afterwards.
        SetEnabled(false);
        throw engine::Exception(
            "The camera field has to be set to a Camera behaviour that is child of this object.");
    }
    _strictPosition = _tr->Position();
    camera->SetSortMode(transparencySortMode);
}

void Side2DCamera::OnDestroy() {
    if (_trigger._collider) _trigger._collider->SetEnabled(false);
    // The trigger is an object of its own, not a child of the rig, so it has to be destroyed
    // explicitly.
    if (_trigger._body) engine::Object::Destroy(_trigger._body->GetGameObject());
}

void Side2DCamera::Update() {
    const std::shared_ptr<Side2DCameraData> data = _datalist.Selected();
    if (!data || !camera) {
        SetEnabled(false);
        return;
    }
    const Vector3 p = _target.Position();
    Vector2 extends;
    const Vector3 newPos = GetTargetCameraPos(*data, p, _target.size, data->maxHorizonralOffsetRate,
                                              _target.OnGround(), extends);
    // Modifiers receive the target position and follow force as proposals and may change them,
    // along with the effect offset and rotation, before anything is applied.
    UpdateData update{newPos, data->followForce, Vector3::Zero, Vector3::Zero};
    UpdateArgs args{Real2Abstract(_tr->Position()), engine::Rect(Vector2(p.x, p.y), _target.size),
                    extends};
    ApplyModifiers(*data, args, update);

    const Ref<engine::Transform> cameraTr = camera->GetTransform();
    cameraTr->SetLocalPosition(update.effectOffset);
    cameraTr->SetLocalEulerAngles(update.effectEulerRotation);

    const float dt = DeltaTime();
    // With no time passed the rig keeps its place. Otherwise it eases from its current position,
    // using the previous one as well, which is why _prevCameraPos is replaced only afterwards.
    const Vector3 moved = dt != 0.0f ? CameraApproach(update.newPos, args.cameraPos,
                                                      update.followForce, _prevCameraPos, dt)
                                     : args.cameraPos;
    _prevCameraPos = args.cameraPos;
    _tr->SetPosition(Abstract2Real(moved));
}

void Side2DCamera::ApplyModifiers(const Side2DCameraData& data, UpdateArgs& args,
                                  UpdateData& update) {
    // By index: a modifier may change the lists it is read from.
    for (size_t i = 0; i < data.modifiers.size(); ++i)
        if (const std::shared_ptr<Modifier> modifier = data.modifiers[i].lock())
            modifier->UpdatePosition(args, update);
    const ExposedList<std::shared_ptr<Modifier>>& own = _modifiers.GetValues();
    for (int32_t i = 0; i < own.Count(); ++i)
        if (own.array[i]) own.array[i]->UpdatePosition(args, update);
}

// ---- Side2DCamera: records ---------------------------------------------------------------------

void Side2DCamera::SetData(const std::shared_ptr<Side2DCameraData>& data) {
    _datalist.Clear();
    AddData(data, -1);
}

void Side2DCamera::AddData(const std::shared_ptr<Side2DCameraData>& data, int32_t priority) {
    _datalist.Add(data, priority);
    UpdateEnabled();
}

void Side2DCamera::RemoveData(const std::shared_ptr<Side2DCameraData>& data) {
    _datalist.Remove(data);
    UpdateEnabled();
}

// ---- Side2DCamera: following -------------------------------------------------------------------

Vector2 Side2DCamera::StrictFrameExtends() {
    // Measured from the ideal position rather than the eased one, so lag in the following does not
    // change the frame size the offsets are scaled by. The extents are half the frame, taken at z
    // 0.
    const Vector3 e =
        _frameCalculator.CalculateFrame(*camera, Abstract2Real(_strictPosition), 0.0f).extents;
    return {e.x, e.y};
}

Vector3 Side2DCamera::GetTargetCameraPos(const Side2DCameraData& data, const Vector3& targetPos,
                                         const Vector2& targetSize, float maxRate, bool onGround,
                                         Vector2& frameExtends) {
    frameExtends = StrictFrameExtends();
    const float ex = frameExtends.x;
    const float ey = frameExtends.y;
    const Vector3 c = data.centerData.Position();
    // The target's movement since the last call; _lastTargetPosition must be updated once per call
    // for this to hold.
    const float dx = targetPos.x - _lastTargetPosition.x;
    _lastTargetPosition = targetPos;
    // A movement rate of 1 follows the target fully, and 0 stays on the record's centre.
    const float camX = Mathf::LerpUnclamped(c.x, targetPos.x, data.movementRate.x);
    const float camY = Mathf::LerpUnclamped(c.y, targetPos.y, data.movementRate.y);

    // The target's place in the frame, in half widths, shifted against its movement so the camera
    // runs ahead. At movement rate 1 and inside the clamp, the ideal x moves by 2 * dx: with ex
    // 10, a step from 0 to 1 gives 0.1 - 0.2 = -0.1, which puts the camera at 2. The lead grows
    // until the clamp stops it; a maxRate of 0.3 without offset allows 3 units.
    float rx = CameraRate(camX - _strictPosition.x, ex) - CameraRate(2.0f * dx, ex);
    float ry = CameraRate(camY - _strictPosition.y, ey);
    rx = Mathf::Clamp(rx, -maxRate - data.horizontalOffset, maxRate - data.horizontalOffset);
    // Landing returns to the ground offset and re-arms snapping for the next jump.
    if (onGround) {
        ry = data.verticalOffset;
        _seperatedFromGround = false;
    } else if (data.snapGround && !_seperatedFromGround) {
        // Until the break, the unchanged ry cancels out below and the camera holds its height
        // through small jumps. With ey 5 and a break offset of 0.5, it lets go once the followed
        // height is more than 2.5 from the ideal one, then uses the air offset until landing.
        if (Mathf::Abs(ry) > data.snapBreakOffset) {
            _seperatedFromGround = true;
            ry = data.verticalOffsetAir;
        }
    } else {
        ry = data.verticalOffsetAir;
    }
    _strictPosition = Vector3(camX - ex * rx, camY - ey * ry, -data.zOffset);
    return _strictPosition;
}

void Side2DCamera::GoTargetImmediate() {
    const std::shared_ptr<Side2DCameraData> data = _datalist.Selected();
    if (!data || !camera) return;
    // Set first so that the movement computed inside GetTargetCameraPos is zero and no lead is
    // added. The rate of 0 collapses the horizontal band to the record's offset, and passing true
    // for the ground applies the ground offset even in the air.
    _lastTargetPosition = _target.Position();
    Vector2 extends;
    const Vector3 newPos =
        GetTargetCameraPos(*data, _lastTargetPosition, _target.size, 0.0f, true, extends);
    // Without this the next Update would ease with a previous position from before the jump.
    _prevCameraPos = newPos;
    _tr->SetPosition(Abstract2Real(newPos));
}

void Side2DCamera::EnsureTrigger(int32_t layer) {
    // Built on first use; later calls only move the existing trigger to another layer.
    if (!_trigger._body) {
        const Ref<engine::GameObject> object = engine::GameObject::Create("camera trigger");
        object->GetTransform()->SetPosition(_lastTargetPosition);
        _trigger._body = object->AddComponent<engine::Rigidbody2D>();
        _trigger._body->SetBodyType(engine::RigidbodyType2D::Kinematic);
        _trigger._collider = object->AddComponent<engine::CircleCollider2D>();
        _trigger._collider->SetRadius(0.1f);
        object->AddComponent<TriggerFollower>()->owner = engine::RefTo(this);
    }
    _trigger._body->GetGameObject()->SetLayer(layer);
}

// ---- Side2DCamera: frames and spaces -----------------------------------------------------------

engine::Bounds Side2DCamera::GetCurrentFrame(float z) {
    if (!camera) engine::ThrowNullReference();
    // Uses the rig's position, so effect offsets are left out; GetCurrentAbsoluteFrame uses the
    // camera's own and includes them.
    return _frameCalculator.CalculateFrame(*camera, GetTransform()->Position(), z);
}

engine::Bounds Side2DCamera::GetCurrentAbsoluteFrame(float z) {
    if (!camera) engine::ThrowNullReference();
    return _frameCalculator.CalculateFrame(*camera, camera->GetTransform()->Position(), z);
}

// Unscaled, so the camera keeps following while game time is slowed or stopped.
float Side2DCamera::DeltaTime() { return engine::Time::UnscaledDeltaTime(); }

Vector2 Side2DCamera::CalculateFrameSize(float fov, float aspect, float distance) {
    // A 90 degree field at distance 10 gives height 2 * 1 * 10 = 20, and with aspect 1.5 a width
    // of 30.
    return CalculateFrameSizeWithTan(2.0f * Mathf::Tan(fov * Mathf::Deg2Rad * 0.5f), aspect,
                                     distance);
}

Vector2 Side2DCamera::CalculateFrameSizeWithTan(float t, float aspect, float distance) {
    const float height = t * distance;
    return {height * aspect, height};
}

float Side2DCamera::Real2Abstract(float z, float matchWidthHeight, float width, float height) {
    return z * Mathf::Lerp(width, height, matchWidthHeight) / height;
}

float Side2DCamera::Abstract2Real(float z, float matchWidthHeight, float width, float height) {
    // At matchWidthHeight 1 z is unchanged and the frame height stays fixed; at 0 the width does.
    // For 1920 by 1080 and 0, an abstract -10 becomes -5.625, so the wider screen brings the
    // camera closer. It is the inverse of Real2Abstract, and the two must change together.
    return z * height / Mathf::Lerp(width, height, matchWidthHeight);
}

Vector3 Side2DCamera::Real2Abstract(const Vector3& position) const {
    return {position.x, position.y,
            Real2Abstract(position.z, matchWidthHeight, CameraScreenWidth(), CameraScreenHeight())};
}

Vector3 Side2DCamera::Abstract2Real(const Vector3& position) const {
    return {position.x, position.y,
            Abstract2Real(position.z, matchWidthHeight, CameraScreenWidth(), CameraScreenHeight())};
}

engine::Quaternion Side2DCamera::ApproachRotation(const engine::Quaternion& target,
                                                  const engine::Quaternion& current, float amount,
                                                  const engine::Quaternion& previous, float dt) {
    const Vector3 t = target.EulerAngles();
    const Vector3 c = current.EulerAngles();
    const Vector3 p = previous.EulerAngles();
    // How far each angle still is from the target's, the short way round; brought toward 0.
    const Vector3 currentGap(Mathf::DeltaAngle(c.x, t.x), Mathf::DeltaAngle(c.y, t.y),
                             Mathf::DeltaAngle(c.z, t.z));
    const Vector3 previousGap(Mathf::DeltaAngle(p.x, t.x), Mathf::DeltaAngle(p.y, t.y),
                              Mathf::DeltaAngle(p.z, t.z));
    const Vector3 gap =
        CameraApproach(Vector3::Zero, currentGap, Vector3(amount, amount, amount), previousGap, dt);
    // Easing the gap instead of the angles avoids the jump at 360. From 350 to 10 the gap is 20;
    // once eased to 15 the result is -5, the same as 355, and not a turn back through 180.
    return engine::Quaternion::Euler(t - gap);
}

engine::Quaternion Side2DCamera::ApproachRotationOld(const engine::Quaternion& target,
                                                     const engine::Quaternion& current,
                                                     float amount,
                                                     const engine::Quaternion& previous, float dt) {
    return ACameraComponentData::ApproachRotation(target, current, amount, previous, dt);
}

}  // namespace Platformer
