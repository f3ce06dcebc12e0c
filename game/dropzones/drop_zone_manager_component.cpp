/*
 * Drives a dedicated camera and the main camera's zoom target for a close look at a furniture
 * slot. Start publishes the component in the level's extras, where Get finds it, and checks the
 * link; DelayedStart then fetches the camera and the size extension. Until that has run, both are
 * empty and ActivateCamera and DeactivateCamera do nothing.
 */
#include "game/dropzones/drop_zone_manager_component.h"

#include "engine/render/camera.h"
#include "game/cargo/cargo_level.h"

LEVEL_COMPONENT_DEFINE(DropZoneManagerComponent)

std::shared_ptr<DropZoneManagerComponent::Data> DropZoneManagerComponent::Get(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<Data> data;
    if (player) (void)player->TryGetExtra(engine::Any(std::string(c_key)), data);
    return data;
}

void DropZoneManagerComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    bool linked = false;
    // This pass only checks component types, and one camera among several links is enough. The
    // camera itself comes from firing output 0 in DelayedStart.
    for (auto links = _connections->GetConnections(0); links.MoveNext();) {
        std::shared_ptr<BaseComponent> target;
        if (_components->TryGetValue(links.Current().target.id, target))
            linked = linked || std::dynamic_pointer_cast<BasicCameraComponent::Data>(target);
    }
    if (!linked)
        CargoLevel::Fail(*_player, "DropZoneManagerComponent", initData.componentId,
                         "output 0 must lead to a camera component (BasicCameraComponent)");
    _player->SetExtra(engine::Any(std::string(c_key)),
                      engine::Any(std::static_pointer_cast<Data>(shared_from_this())));
    _player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
}

void DropZoneManagerComponent::Data::DelayedStart(bool complete, engine::Any) {
    if (!complete) return;
    (void)Fire(0).TryGet(_camera);
    if (const engine::Ref<engine::Camera> main = engine::Camera::Main())
        _ext = GuestManagerComponent::CameraOrthagonalSizeExtension::Get(_player, main);
}

void DropZoneManagerComponent::Data::ActivateCamera(const engine::Pose& targetPose) {
    if (_camera) {
        _camera->SetActive(true);
        _camera->SetTarget(targetPose, false);
    }
    if (_ext) {
        _ext->TargetRatio = zoomAmount;
        _ext->TargetRatioLerp = zoomLerpAmount;
    }
}

void DropZoneManagerComponent::Data::DeactivateCamera() {
    if (_camera) _camera->SetActive(false);
    // TargetRatioLerp is left as ActivateCamera set it, so the way back uses the same
    // zoomLerpAmount.
    if (_ext) _ext->TargetRatio = 1.0f;
}
