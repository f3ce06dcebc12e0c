/*
 * Turns the object on each update, keeping the main camera once one is found.
 */
#include "effects/physics/look_at_camera.h"

#include "engine/core/transform.h"

REFLECT_DEFINE(LookAtCamera)

void LookAtCamera::Update() {
    if (!_camera) _camera = engine::Camera::Main();
    if (!_camera) return;
    GetTransform()->SetForward(-_camera->GetTransform()->Forward());
}
