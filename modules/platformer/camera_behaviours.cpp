/*
 * Fits a perspective camera's vertical field of view to the screen's aspect once the frame's
 * updates are done, and switches off objects as they are created.
 */
#include "modules/platformer/camera_behaviours.h"

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(CameraFovManager)
REFLECT_DEFINE(DeactivateOnAwake)

using engine::Mathf;

float CameraFovManager::FieldOfViewFor(float width, float height) const {
    const float a = Mathf::Tan(referenceFovs.x * Mathf::Deg2Rad * 0.5f);
    const float b = Mathf::Tan(referenceFovs.y * Mathf::Deg2Rad * 0.5f);
    const bool fitsByHeight = !(width / a > height / b);
    float rate = widthHeightRate;
    // With both reference fields at 60 degrees on 1920 x 1080, FinInside takes rate 1 and keeps 60
    // degrees, while FitOutside takes rate 0 and narrows to about 36.
    if (mode == Mode::FinInside) rate = fitsByHeight ? 0.0f : 1.0f;
    if (mode == Mode::FitOutside) rate = fitsByHeight ? 1.0f : 0.0f;
    const float tanHalf = Mathf::LerpUnclamped(a / width * height, b, rate);
    return 2.0f * Mathf::Atan(tanHalf) * Mathf::Rad2Deg;
}

void CameraFovManager::LateUpdate() {
    if (!camera) return;
    camera->SetFieldOfView(FieldOfViewFor(static_cast<float>(engine::Screen::Width()),
                                          static_cast<float>(engine::Screen::Height())));
}

void DeactivateOnAwake::Awake() { GetGameObject()->SetActive(false); }
