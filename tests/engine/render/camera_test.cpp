/*
 * Checks the camera's projection, the choice of the main camera and view culling, and the size
 * arithmetic of sprites. Each test builds its own world first and then creates the objects in it.
 * The screen resolution is global and fixes the aspect ratio, so tests that project or cull set it
 * beforehand and reset it at the end to keep it from reaching other tests.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"

using engine::Camera;
using engine::GameObject;
using engine::Vector3;

namespace {

// Compares each axis separately and prints both vectors whole, so a failure on one axis still
// shows the full points.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << a.ToString() << " vs " << b.ToString();
    EXPECT_NEAR(a.y, b.y, tolerance) << a.ToString() << " vs " << b.ToString();
    EXPECT_NEAR(a.z, b.z, tolerance) << a.ToString() << " vs " << b.ToString();
}

}  // namespace

TEST(Camera, ProjectsAndUnprojectsInBothProjections) {
    engine::TestWorld world;
    engine::Screen::SetResolution(1000, 500);
    auto go = GameObject::Create("cam");
    go->GetTransform()->SetPosition({0, 0, -10});
    auto camera = go->AddComponent<Camera>();
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
    for (bool ortho : {false, true}) {
        camera->SetOrthographic(ortho);
        // The camera stands at z = -10 looking along +z, so the origin lands in the middle of the
        // 1000 by 500 screen. The third component is the depth in world units, 10.
        ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {500, 250, 10});
        // Off the axis and at depth 14, so a mix-up of axes or a lost depth would not go
        // unnoticed.
        const Vector3 p{1.5f, -2.0f, 4.0f};
        ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p);
        const auto ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(p));
        // The distance is measured from the ray's own origin, which need not be the camera's
        // position. The dot product gives the length along the ray if the direction is a unit
        // vector.
        const float along = Vector3::Dot(p - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), p);
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);
    ExpectNear(camera->WorldToViewportPoint({10, 5, 0}),
               {1, 1, 10});  // half height 5, half width 10
    camera->SetOrthographic(false);
    camera->SetFieldOfView(90);
    ExpectNear(camera->WorldToViewportPoint({0, 10, 0}), {0.5f, 1, 10});  // tan 45 at depth 10
    camera->SetViewportRect({0.5f, 0, 0.5f, 1});
    // The viewport is given in fractions of the screen: x = 0.5 * 1000 = 500 and width 0.5 * 1000
    // = 500, at full height.
    EXPECT_EQ(camera->PixelRect(), engine::Rect(500, 0, 500, 500));
    engine::Screen::Reset();
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    engine::TestWorld world;
    EXPECT_FALSE(Camera::Main());
    // This camera is enabled but has no tag, so it must not be picked even though it was created
    // first.
    auto a = GameObject::Create("a");
    auto ca = a->AddComponent<Camera>();
    auto b = GameObject::Create("b");
    b->SetTag("MainCamera");
    auto cb = b->AddComponent<Camera>();
    cb->SetDepth(-1);
    auto c = GameObject::Create("c");
    c->SetTag("MainCamera");
    c->AddComponent<Camera>();
    EXPECT_TRUE(Camera::Main() == cb);
    cb->SetEnabled(false);
    // A disabled camera is passed over and the next tagged one takes its place.
    EXPECT_TRUE(Camera::Main() == c->GetComponent<Camera>());
    cb->SetEnabled(true);
    const auto all = Camera::AllCameras();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0] == cb) << "lowest depth first";
    EXPECT_TRUE(all[1] == ca);
}

TEST(Camera, InViewRejectsOnlyBoxesWhollyBeyondOnePlane) {
    engine::TestWorld world;
    engine::Screen::SetResolution(1000, 1000);
    auto go = GameObject::Create("cam");
    go->GetTransform()->SetPosition({0, 0, -10});
    auto camera = go->AddComponent<Camera>();
    // At the origin's depth of 10 the edge is at x = 10: the box centred at 12 is beyond it, while
    // the one centred at 10 straddles it and counts as in view.
    camera->SetFieldOfView(90);  // at depth d the view spans -d..d on both axes
    const struct {
        const char* name;
        bool ortho;
        engine::Bounds box;
        bool inView;
    } cases[] = {
        {"in front", false, {{0, 0, 0}, {1, 1, 1}}, true},
        {"behind", false, {{0, 0, -20}, {1, 1, 1}}, false},
        {"nearer than the near plane", false, {{0, 0, -9.9f}, {0.1f, 0.1f, 0.1f}}, false},
        {"beyond the far plane", false, {{0, 0, 1000}, {1, 1, 1}}, false},
        {"beside the view", false, {{12, 0, 0}, {1, 1, 1}}, false},
        {"straddling the edge", false, {{10, 0, 0}, {1, 1, 1}}, true},
        {"a point", false, {{3, -3, 0}, {0, 0, 0}}, true},
        {"wider than the view", false, {{0, 0, 0}, {100, 1, 1}}, true},
        {"ortho beside", true, {{12, 0, 0}, {1, 1, 1}}, false},
        {"ortho inside", true, {{4, 4, 0}, {1, 1, 1}}, true},
    };
    // The box wider than the view has every corner outside it, yet no single plane has them all on
    // its far side. A test of corners alone would wrongly reject it.
    for (const auto& c : cases) {
        camera->SetOrthographic(c.ortho);
        EXPECT_EQ(camera->InView(c.box), c.inView) << c.name;
    }
    engine::Screen::Reset();
}

TEST(Sprite, KeepsItsRectPivotAndDensity) {
    engine::TestWorld world;
    auto sprite = engine::Sprite::Create({0, 0, 200, 100}, {0.25f, 1.0f}, 50);
    // The pivot is passed as a fraction of the rect and returned in pixels: 0.25 * 200 = 50 and 1
    // * 100 = 100.
    EXPECT_EQ(sprite->Pivot(), engine::Vector2(50, 100));
    // Pixels divided by the density of 50 per unit: 200 / 50 = 4 and 100 / 50 = 2. A density of
    // zero has no such size and is refused below.
    EXPECT_EQ(sprite->WorldSize(), engine::Vector2(4, 2));
    EXPECT_FALSE(sprite->Texture());
    EXPECT_THROW(engine::Sprite::Create({0, 0, 1, 1}, {}, 0), engine::ArgumentException);
}
