/*
 * Tests a canvas that points to registered targets the camera does not show. Register stores a
 * transform with an icon; a world step then gives a cell to stored targets that are off screen or
 * behind the camera, sets the cell's icon, places it near the edge of the canvas rectangle and
 * turns its arrow. Unregistering or destroying a target takes its cell away at the next step.
 */
#include "shell/overlays/off_screen_indicator_canvas.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/test_world.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"

namespace {

using engine::Ref;
using engine::Vector3;

/// A main camera at the origin looking along +z and a camera-space canvas 10 units in front of
/// it on a 1024 x 2048 screen, whose rectangle spans x -512..512 and y -1024..1024; its cells
/// carry an icon image and an arrow that turns.
class IndicatorTest : public ::testing::Test {
protected:
    IndicatorTest() {
        engine::Screen::SetResolution(1024, 2048);
        auto cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<engine::Camera>();
        player = engine::GameObject::Create("Level")->AddComponent<LevelPlayer>();

        auto go = engine::GameObject::Create("Indicators");
        auto canvas = go->AddComponent<engine::Canvas>();
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas->SetPlaneDistance(10);
        indicators = go->AddComponent<OffScreenIndicatorCanvas>();
        indicators->canvas = canvas;
        // This is an index into a cell's extraReferences: 0 selects the Arrow object, whose z
        // rotation Turn() reads.
        indicators->extraIndexForRotation = 0;
        auto cell = engine::CreateUIObject("Cell", go->GetTransform());
        auto item = cell->GetGameObject()->AddComponent<UIItem>();
        item->images = {cell->GetGameObject()->AddComponent<engine::Image>()};
        item->extraReferences = {engine::CreateUIObject("Arrow", cell)};
        indicators->indicators.itemRes = item;
        BaseComponent::InitArgs args;
        args.player = player;
        indicators->Start(args);
        world.Step();
    }
    // The resolution is set through static calls and outlives the fixture, so without the reset it
    // would carry over into later tests of the same process.
    ~IndicatorTest() override { engine::Screen::Reset(); }

    Ref<engine::Transform> Target(const Vector3& at) {
        auto t = engine::GameObject::Create("Target")->GetTransform();
        t->SetPosition(at);
        return t;
    }
    static Ref<engine::Sprite> Icon() { return engine::Sprite::Create({0, 0, 8, 8}); }
    Vector3 At(int32_t k) const {
        return indicators->indicators[k]->GetTransform()->LocalPosition();
    }
    // The angle is counter-clockwise from an arrow pointing up and is compared in the range 0 to
    // 360, so up is 0 and right is 270, not -90.
    float Turn(int32_t k) const {
        return indicators->indicators[k]->extraReferences[0]->GetTransform()->LocalEulerAngles().z;
    }

    engine::TestWorld world;
    Ref<LevelPlayer> player;
    Ref<OffScreenIndicatorCanvas> indicators;
};

TEST_F(IndicatorTest, TargetsOffScreenOrBehindTheCameraGetAnArrowAtTheEdge) {
    EXPECT_TRUE(OffScreenIndicatorCanvas::GetCanvas(player) == indicators);
    const auto rightIcon = Icon(), behindIcon = Icon();
    indicators->Register(Target({0, 0, 10}), Icon());       // in view
    indicators->Register(Target({100, 0, 10}), rightIcon);  // far to the right
    indicators->Register(Target({0, 3, -10}), behindIcon);  // behind, projected inside
    world.Step();
    // Three targets are registered but the one in view takes no cell, so the others move up: cell
    // 0 is the target to the right and cell 1 the one behind.
    ASSERT_EQ(indicators->indicators.Count(), 2);
    EXPECT_TRUE(indicators->indicators[0]->images[0]->GetSprite() == rightIcon);
    // The cell's centre stays 30 units inside the rectangle: 1024 / 2 - 30 = 482.
    EXPECT_NEAR(At(0).x, 512 - 30, 1e-2f);
    EXPECT_NEAR(At(0).y, 0, 1e-2f);
    EXPECT_NEAR(Turn(0), 270, 1e-2f) << "pointing right";
    EXPECT_TRUE(indicators->indicators[1]->images[0]->GetSprite() == behindIcon);
    EXPECT_NEAR(At(1).x, 0, 1e-2f);
    // The target lies 3 units above the camera's axis, so its cell goes straight up to 1024 - 30 =
    // 994, with the arrow unturned.
    EXPECT_NEAR(At(1).y, 1024 - 30, 1e-2f) << "at the top edge though its projection is inside";
    EXPECT_NEAR(Turn(1), 0, 1e-2f);
}

TEST_F(IndicatorTest, UnregisteringRemovesTheEntryAndGoneTargetsPointNowhere) {
    auto right = Target({100, 0, 10});
    const auto icon = Icon();
    indicators->Register(right, icon);
    indicators->Register(Target({-100, 0, 10}), icon);
    world.Step();
    EXPECT_EQ(indicators->indicators.Count(), 2);
    // Both entries share one icon, so the right one can be told apart only by its transform; the
    // return value says whether an entry was removed.
    EXPECT_TRUE(indicators->UnRegister(right, icon));
    EXPECT_FALSE(indicators->UnRegister(right, icon)) << "already gone";
    world.Step();
    ASSERT_EQ(indicators->indicators.Count(), 1);
    // Cell 0 now belongs to the left target, at -512 + 30 = -482.
    EXPECT_NEAR(At(0).x, -512 + 30, 1e-2f);
    // The target is destroyed without being unregistered, so the next step has to cope with an
    // entry whose transform is gone.
    engine::Object::DestroyImmediate(indicators->IndicatorList()[0].transform->GetGameObject());
    world.Step();
    EXPECT_EQ(indicators->indicators.Count(), 0);
}

}  // namespace
