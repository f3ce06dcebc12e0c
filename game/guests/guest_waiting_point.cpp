/*
 * Places the spot where guests wait for furniture, shows a placed-against-required label there and
 * supplies the pose of the home entry. The component creates the waiting point from its template
 * in Start and registers with the level's manager, which answers guests from the first registered
 * component but refreshes the labels of all of them. The home entry comes from the component
 * linked to output 0, asked on first use and then kept.
 */
#include "game/guests/guest_waiting_point.h"

#include <cmath>
#include <limits>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "engine/render/camera.h"
#include "game/cargo/cargo_level.h"

LEVEL_COMPONENT_DEFINE(GuestWaitingPointComponent)
REFLECT_DEFINE(GuestWaitingPoint)

// ---- the waiting point behaviour ---------------------------------------------------------------

engine::Pose GuestWaitingPoint::WorldWaitingPoint() const {
    // The stored point is local to this object, so moving or turning the object carries the pose
    // along.
    return {GetTransform()->TransformPoint(waitingPoint), GetTransform()->Rotation()};
}

engine::Pose GuestWaitingPoint::WorldStartWalkingPoint() const {
    return {GetTransform()->TransformPoint(startWalkingPoint), GetTransform()->Rotation()};
}

void GuestWaitingPoint::Awake() { HideLabel(); }

void GuestWaitingPoint::Update() {
    // Takes the main camera once, at the first update; a later change of main camera is not
    // followed.
    if (_cameraTaken) return;
    _cameraTaken = true;
    if (canvas) canvas->SetWorldCamera(engine::Camera::Main());
}

void GuestWaitingPoint::ShowLabel(int32_t placed, int32_t required) {
    // Must be set before WriteLabel, which formats it as the second argument; RefreshLabel reuses
    // it later.
    _totalCount = required;
    if (labelRoot) labelRoot->SetActive(true);
    WriteLabel(placed);
}

void GuestWaitingPoint::RefreshLabel(int32_t placed) {
    // A hidden label is skipped; nothing is lost, since ShowLabel writes a fresh count.
    if (IsLabelShown()) WriteLabel(placed);
}

void GuestWaitingPoint::HideLabel() {
    if (labelRoot) labelRoot->SetActive(false);
}

bool GuestWaitingPoint::IsLabelShown() const { return labelRoot && labelRoot->ActiveSelf(); }

std::string GuestWaitingPoint::LabelText() const { return label ? label->GetText() : ""; }

void GuestWaitingPoint::WriteLabel(int32_t placed) {
    // The first argument is the placed count, not the remainder: 4 of 10 passes 4 and 10.
    if (label) label->SetText(engine::Format(leftCargoFormat, placed, _totalCount));
}

// ---- the level's waiting points ----------------------------------------------------------------

std::shared_ptr<GuestWaitingPointComponent::Manager> GuestWaitingPointComponent::Manager::Get(
    const engine::Ref<LevelPlayer>& player) {
    return CargoLevel::SharedExtra<Manager>(player, c_key,
                                            [] { return std::make_shared<Manager>(); });
}

engine::Ref<GuestWaitingPoint> GuestWaitingPointComponent::Manager::WaitingPoint() const {
    return _points.empty() ? engine::Ref<GuestWaitingPoint>() : _points.front()->WaitingPoint;
}

engine::Pose GuestWaitingPointComponent::Manager::HomeEnterPose() const {
    // Unlike WaitingPoint, which returns none, this throws on a level without points, so callers
    // need one registered.
    if (_points.empty())
        throw engine::InvalidOperationException("The level has no guest waiting point.");
    return _points.front()->HomeEnterPose();
}

void GuestWaitingPointComponent::Manager::RefreshLabels(int32_t placed) const {
    for (const auto& point : _points) point->UpdateTotalCargoCount(placed);
}

// ---- the component -----------------------------------------------------------------------------

engine::Ref<engine::Transform> GuestWaitingPointComponent::Data::PrefabReference() const {
    return waitingPointRes ? waitingPointRes->GetTransform() : engine::Ref<engine::Transform>();
}

void GuestWaitingPointComponent::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    const engine::Ref<LevelPlayer>& player = initData.player;
    if (!waitingPointRes)
        CargoLevel::Fail(*player, "GuestWaitingPointComponent", initData.componentId,
                         "no waiting point template (waitingPointRes)");
    // HomeEnterPose reads its position from whatever output 0 leads to, so a missing link is
    // reported here and not at the first guest's walk.
    if (LinkCount(0) == 0)
        CargoLevel::Fail(*player, "GuestWaitingPointComponent", initData.componentId,
                         "output 0 must lead to a component that answers the home entry");
    WaitingPoint = engine::Instantiate(waitingPointRes, player->GetTransform(), false);
    WaitingPoint->GetTransform()->SetLocalPosition(position);
    WaitingPoint->GetTransform()->SetRotation(rotation);
    // NaN in x marks the position as not asked for yet; any real coordinate, zero included, stays
    // usable.
    _homeEnterPosition = engine::Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    Manager::Get(player)->Register(std::static_pointer_cast<Data>(shared_from_this()));
}

engine::Pose GuestWaitingPointComponent::Data::HomeEnterPose() {
    // Fires output 0 on the first call and keeps the answer, so later calls do not fire again. The
    // facing comes from this component's own rotation, not from the answer.
    if (std::isnan(_homeEnterPosition.x))
        _homeEnterPosition = ComponentInput::ReadAnswer<engine::Vector3>(*this, 0, Fire(0));
    return {_homeEnterPosition, rotation};
}

void GuestWaitingPointComponent::Data::UpdateTotalCargoCount(int32_t count) {
    // Despite its name, this passes the placed count; the required total stays as ShowLabel set
    // it.
    if (WaitingPoint) WaitingPoint->RefreshLabel(count);
}
