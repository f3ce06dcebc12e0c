/*
 * Supplies the non-template steps of FindOrCreateForLevel: getting the main camera, and choosing
 * or building the object that a new controller is added to.
 */
#include "modules/platformer/camera_controller.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(ACameraController)

engine::Ref<engine::Camera> ACameraController::MainCameraOrLog() {
    engine::Ref<engine::Camera> main = engine::Camera::Main();
    if (!main)
        engine::Debug::LogError(
            "There is no Main Camera! This can cause problems in ACameraController");
    return main;
}

engine::Ref<engine::GameObject> ACameraController::NewHost(const engine::Ref<engine::Camera>& main,
                                                           bool rig) {
    if (!rig) return main->GetGameObject();
    const engine::Ref<engine::Transform> cameraTr = main->GetTransform();
    const engine::Ref<engine::GameObject> host = engine::GameObject::Create("camera rig");
    const engine::Ref<engine::Transform> hostTr = host->GetTransform();
    hostTr->SetParent(cameraTr->Parent(), false);
    // The rig is put in place before the camera becomes its child, since moving it afterwards
    // would carry the camera along. It starts unrotated, whatever way the camera faces.
    hostTr->SetPositionAndRotation(cameraTr->Position(), engine::Quaternion::Identity);
    cameraTr->SetParent(hostTr, true);
    return host;
}
