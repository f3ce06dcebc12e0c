/*
 * Assigns the main camera to canvases and keeps one kind turned with the view. CanvasCameraSetter
 * replaces any camera in Awake, while CanvasLookAtCamera fills in a missing one in Start and then
 * needs one at each Update.
 */
#include "shell/overlays/canvas_camera.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

REFLECT_DEFINE(CanvasCameraSetter)
REFLECT_DEFINE(CanvasLookAtCamera)

void CanvasCameraSetter::Awake() { canvas->SetWorldCamera(engine::Camera::Main()); }

void CanvasLookAtCamera::Start() {
    _canvas = GetComponent<engine::Canvas>();
    if (!_canvas->WorldCamera()) _canvas->SetWorldCamera(engine::Camera::Main());
}

void CanvasLookAtCamera::Update() {
    const engine::Ref<engine::Camera> camera = _canvas->WorldCamera();
    if (!camera) engine::ThrowNullReference();
    // Copies the camera's direction rather than aiming at its position, so the object's facing
    // does not depend on where it stands.
    GetTransform()->SetForward(camera->GetTransform()->Forward());
}
