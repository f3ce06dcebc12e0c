/*
 * Turns areas of a level into camera settings: while a zone is touched by the camera's target
 * body, or forced by an input, its record sits in the side camera's priority list. Both zone kinds
 * prepare a record and hand it to BaseData::Start, which finds the camera and builds the trigger
 * collider. Trigger callbacks and inputs 1, 3 and 4 set flags, which Reevaluate turns into adding
 * or removing the record.
 */
#include "modules/platformer/camera_zones.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "level/components/component_support.h"
#include "level/runtime/level.h"

REFLECT_DEFINE(Camera2DComponent::BaseData)
LEVEL_COMPONENT_DEFINE(Camera2DComponent)
LEVEL_COMPONENT_DEFINE(CameraGroup2DComponent)

using engine::Mathf;
using engine::Ref;
using engine::Vector3;

namespace {

/// The layer of camera zones and of the camera's target body.
int32_t CameraZoneLayer(const BaseComponent::InitArgs& initData) {
    return initData.player->level->GameSetup()->camera.layer;
}

}  // namespace

// ---- Camera2DComponent::BaseData ---------------------------------------------------------------

void Camera2DComponent::BaseData::Start(const InitArgs& initData,
                                        const std::shared_ptr<Side2DCameraData>& record) {
    _data = record;
    _cPriority = priority;
    _player = initData.player;
    _camera = ACameraController::FindOrCreateForLevel<Platformer::Side2DCamera>(_player);
    const int32_t layer = CameraZoneLayer(initData);
    if (_camera) _camera->EnsureTrigger(layer);
    if (HasLimits()) {
        const std::shared_ptr<Platformer::Side2DCamera::Modifier> self =
            std::static_pointer_cast<BaseData>(shared_from_this());
        // Assigning replaces the record's whole modifier list, so anything put there before is
        // dropped.
        _data->modifiers.assign(1, self);
    }
    MakeTrigger(initData, layer);
}

void Camera2DComponent::BaseData::MakeTrigger(const InitArgs& initData, int32_t layer) {
    const Ref<engine::GameObject> object = engine::GameObject::Create("camera");
    const Ref<engine::Transform> transform = object->GetTransform();
    transform->SetParent(initData.parentTr, false);
    transform->SetLocalPosition(position);
    object->SetLayer(layer);
    _collider = shape.AddCollider(object);
    if (_collider) {
        _collider->SetIsTrigger(true);
        // A zone that starts disabled can't be touched until input 0 enables its collider, but
        // input 3 can still force it.
        _collider->SetEnabled(!_startDisabled);
    }
    object->AddComponent<Trigger2DCallbacks>()->listener =
        std::static_pointer_cast<BaseData>(shared_from_this());
    _data->centerData.SetCenterObject(transform);
}

void Camera2DComponent::BaseData::End() {
    if (_camera && _data) _camera->RemoveData(_data);
    _active = false;
}

engine::Any Camera2DComponent::BaseData::HandleInput(ILogicComponent* sender, int32_t index,
                                                     const engine::Any& input) {
    switch (index) {
        case 0:
            if (_collider) _collider->SetEnabled(true);
            break;
        case 1:
            if (_collider) _collider->SetEnabled(false);
            // The flag is cleared here without waiting for an exit callback. A forced zone stays
            // active all the same.
            _touchingTarget = false;
            Reevaluate();
            break;
        case 2:
            _cPriority = ComponentInput::ReadIndex(*this, index, input);
            // The list stores the priority with the record, so an active one must be added again;
            // an inactive zone uses the new value when next activated.
            if (_active && _camera && _data) _camera->AddData(_data, _cPriority);
            break;
        case 3:
            _forcedMode = true;
            Reevaluate();
            break;
        case 4:
            _forcedMode = false;
            Reevaluate();
            break;
        default:
            break;
    }
    return {};
}

void Camera2DComponent::BaseData::OnTriggerEnter2D(const Ref<Trigger2DCallbacks>& sender,
                                                   const Ref<engine::Collider2D>& collider) {
    // The target body's circle is not a trigger, so skipping triggers keeps overlapping zones from
    // counting as the target.
    if (!collider || collider->IsTrigger()) return;
    _touchingTarget = true;
    Reevaluate();
}

void Camera2DComponent::BaseData::OnTriggerExit2D(const Ref<Trigger2DCallbacks>& sender,
                                                  const Ref<engine::Collider2D>& collider) {
    if (!collider || collider->IsTrigger()) return;
    _touchingTarget = false;
    Reevaluate();
}

// Forcing outranks touching. Nothing is called when the state already fits, because adding a
// listed record again moves it behind others of equal priority and could cost it the selection.
void Camera2DComponent::BaseData::Reevaluate() {
    if (_forcedMode) {
        if (!_active) Activate();
    } else if (_touchingTarget != _active) {
        if (_touchingTarget)
            Activate();
        else
            Deactivate();
    }
}

void Camera2DComponent::BaseData::Activate() {
    if (_camera && _data) _camera->AddData(_data, _cPriority);
    _active = true;
}

void Camera2DComponent::BaseData::Deactivate() {
    if (_camera && _data) _camera->RemoveData(_data);
    _active = false;
}

bool Camera2DComponent::BaseData::HasLimits() const {
    return !std::isnan(xMin) || !std::isnan(xMax) || !std::isnan(yMin) || !std::isnan(yMax);
}

void Camera2DComponent::BaseData::UpdatePosition(Platformer::Side2DCamera::UpdateArgs& args,
                                                 Platformer::Side2DCamera::UpdateData& data) {
    if (!_data) return;
    const Vector3 c = _data->centerData.Position();
    const engine::Vector2& e = args.extends;
    Vector3& p = data.newPos;
    // NaN means no limit on that side. The frame's half size is taken off so that its edges, not
    // its centre, stop at the limit: with the centre at x 100, limits -10 and 10 and a half width
    // of 8, the camera stays within 98 to 102. If the frame is wider than the zone, the maximum
    // wins because it is applied last.
    if (!std::isnan(xMin)) p.x = Mathf::Max(p.x, c.x + xMin + e.x);
    if (!std::isnan(xMax)) p.x = Mathf::Min(p.x, c.x + xMax - e.x);
    if (!std::isnan(yMin)) p.y = Mathf::Max(p.y, c.y + yMin + e.y);
    if (!std::isnan(yMax)) p.y = Mathf::Min(p.y, c.y + yMax - e.y);
}

// ---- The two zones -----------------------------------------------------------------------------

void Camera2DComponent::Data::Start(const InitArgs& initData) {
    if (!data) data = std::make_shared<Side2DCameraData>();
    BaseData::Start(initData, data);
}

void CameraGroup2DComponent::Data::Start(const InitArgs& initData) {
    // Each start builds its own record, so the centre and modifiers that BaseData::Start writes
    // stay with this zone.
    auto record = std::make_shared<Side2DCameraData>();
    record->maxZOffset = maxZOffset;
    record->snapGround = snapGround;
    record->snapBreakOffset = snapBreakOffset;
    record->maxHorizonralOffsetRate = maxHorizonralOffsetRate;
    record->followForce = followForce;
    BaseData::Start(initData, record);
}
