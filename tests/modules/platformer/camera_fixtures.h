// What the side-camera tests share: a 1920 x 1080 screen and a rig whose child carries the main
// camera (60 degrees of vertical field of view).
#pragma once
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "modules/platformer/camera2d.h"

namespace camera_test {

/// Half the frame at distance `z` on the 16:9 test screen.
inline engine::Vector2 HalfFrame(float z) {
    const float halfHeight = std::tan(30.0f * engine::Mathf::Deg2Rad) * z;
    return {halfHeight * 16.0f / 9.0f, halfHeight};
}

/// A rig "rig" at `position` whose child "lens" carries the main camera.
inline engine::Ref<Platformer::Side2DCamera> MakeRig(const engine::Vector3& position) {
    const auto rig = engine::GameObject::Create("rig");
    rig->GetTransform()->SetPosition(position);
    const auto lens = engine::GameObject::Create("lens");
    lens->SetTag("MainCamera");
    lens->GetTransform()->SetParent(rig->GetTransform(), false);
    lens->AddComponent<engine::Camera>();
    return rig->AddComponent<Platformer::Side2DCamera>();
}

/// Sets the 16:9 test screen while it lives.
class WideScreen {
public:
    WideScreen() { engine::Screen::SetResolution(1920, 1080); }
    ~WideScreen() { engine::Screen::Reset(); }
    WideScreen(const WideScreen&) = delete;
    WideScreen& operator=(const WideScreen&) = delete;
};

}  // namespace camera_test
