/*
 * Checks that a canvas is handed the camera tagged MainCamera, whether through CanvasCameraSetter
 * or CanvasLookAtCamera, and that the latter also turns its object to the camera's direction.
 */
#include "shell/overlays/canvas_camera.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace {

using engine::Vector3;

TEST(CanvasCamera, CanvasesTakeTheMainCameraAndTurnAsItLooks) {
    engine::TestWorld world;
    auto cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto camera = cameraObject->AddComponent<engine::Camera>();
    cameraObject->GetTransform()->SetRotation(engine::Quaternion::Euler(0, 30, 0));

    auto setterObject = engine::GameObject::Create("Set");
    // The object is inactive while the setter is added, so its canvas field can be filled before
    // activation puts it to work; the camera is expected right after, with no world step.
    setterObject->SetActive(false);
    auto setter = setterObject->AddComponent<CanvasCameraSetter>();
    setter->canvas = setterObject->AddComponent<engine::Canvas>();
    setterObject->SetActive(true);
    EXPECT_TRUE(setter->canvas->WorldCamera() == camera);

    auto facing = engine::GameObject::Create("Facing");
    auto canvas = facing->AddComponent<engine::Canvas>();
    canvas->SetRenderMode(engine::RenderMode::WorldSpace);
    facing->AddComponent<CanvasLookAtCamera>();
    world.Step();
    EXPECT_TRUE(canvas->WorldCamera() == camera);
    // With a yaw of 30 degrees both vectors are about (0.5, 0, 0.866): the canvas turns parallel
    // to the view.
    const Vector3 forward = facing->GetTransform()->Forward();
    const Vector3 expected = cameraObject->GetTransform()->Forward();
    EXPECT_NEAR(Vector3::Distance(forward, expected), 0, 1e-5f);
}

}  // namespace
