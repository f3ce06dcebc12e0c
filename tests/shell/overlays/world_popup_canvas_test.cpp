/*
 * Tests popups that hover over a world target and are reused through a pool. Open takes a spare
 * popup or makes one from the template, parents it to the level player, gives its canvas the main
 * camera and activates it; a world step then places it between camera and target. Close stops its
 * input at once and starts its close state, if it has one, while a later step deactivates the
 * popup and makes it available to Open again.
 */
#include "shell/overlays/world_popup_canvas.h"

#include <gtest/gtest.h>

#include "engine/anim/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace {

using engine::Ref;
using engine::Vector3;

// Compares each component within 1e-4, because the expected positions come from normalized float
// vectors, and prints the whole actual vector on a mismatch.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what << " " << actual.ToString();
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what << " " << actual.ToString();
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what << " " << actual.ToString();
}

/// A main camera at (0, 0, -10) looking along +z, a bare level, and an inactive popup template
/// whose cell plays "Open" (1 s) and "Close" (0.5 s).
class WorldPopupTest : public ::testing::Test {
protected:
    // An eighth of a second is exact in binary floating point, so frames add up without rounding
    // error and the 0.5 s close state takes exactly four of them.
    static constexpr float kFrame = 0.125f;

    WorldPopupTest() : world(kFrame) {
        auto cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->GetTransform()->SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<engine::Camera>();
        player = engine::GameObject::Create("Level")->AddComponent<LevelPlayer>();
        target = engine::GameObject::Create("Target")->GetTransform();
        target->SetPosition({2, 1, 5});

        auto go = engine::GameObject::Create("Popup");
        // The template is made inactive before its components are added and stays so; the tests
        // look for active objects only among the popups that Open returns.
        go->SetActive(false);
        auto item = go->AddComponent<UIItem>();
        item->animator = go->AddComponent<engine::Animator>();
        item->animator->SetRuntimeAnimatorController(Controller());
        // The order here gives the states their numbers: a CurrentState() of 0 means Open, and the
        // closeState of 1 set below means Close.
        item->states = {engine::Animator::StringToHash("Open"),
                        engine::Animator::StringToHash("Close")};
        // Close switches this component off, which is how the tests see that a closing popup no
        // longer takes input.
        go->AddComponent<engine::GraphicRaycaster>();
        prefab = go->AddComponent<WorldPopupCanvas>();
        prefab->canvas = go->AddComponent<engine::Canvas>();
        prefab->mainItem = item;
        prefab->closeState = 1;
    }

    static Ref<engine::AnimatorController> Controller() {
        auto controller = engine::AnimatorController::Create("popup");
        engine::AnimatorControllerLayer layer;
        layer.name = "Base Layer";
        for (const auto& [name, length] : {std::pair{"Open", 1.0f}, {"Close", 0.5f}}) {
            engine::AnimatorState state;
            state.name = name;
            state.length = length;
            layer.states.push_back(state);
        }
        controller->AddLayer(layer);
        return controller;
    }

    engine::TestWorld world;
    Ref<engine::Camera> camera;
    Ref<LevelPlayer> player;
    Ref<engine::Transform> target;
    Ref<WorldPopupCanvas> prefab;
};

TEST_F(WorldPopupTest, APopupFloatsOverItsTargetInFrontOfTheCamera) {
    const Ref<WorldPopupCanvas> popup =
        WorldPopupCanvas::Open(player, prefab, target, Vector3{0, 1, 0});
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->GetGameObject()->ActiveInHierarchy());
    EXPECT_TRUE(popup->GetTransform()->Parent() == player->GetTransform());
    EXPECT_EQ(popup->canvas->GetRenderMode(), engine::RenderMode::WorldSpace);
    EXPECT_TRUE(popup->canvas->WorldCamera() == camera);
    EXPECT_TRUE(popup->GetComponent<engine::GraphicRaycaster>()->Enabled());
    world.Step();
    EXPECT_EQ(popup->mainItem->CurrentState(), 0);
    // Perspective: on the line from the camera through the point (2, 2, 5), 1 unit out.
    const Vector3 towards = Vector3(2, 2, 15).Normalized();
    // The target (2, 1, 5) plus the offset (0, 1, 0) is (2, 2, 5), which is (2, 2, 15) from the
    // camera. That vector is about 15.26 long, so one unit along it puts the popup near (0.13,
    // 0.13, -9.02).
    ExpectNear(popup->GetTransform()->Position(), Vector3(0, 0, -10) + towards, "perspective");
    ExpectNear(popup->GetTransform()->Forward(), {0, 0, 1}, "facing as the camera");

    camera->SetOrthographic(true);
    popup->cameraOffset = 2;
    world.Step();
    // Orthographic view lines are parallel, so x and y stay at the anchor's 2 and 2, and only the
    // depth follows from cameraOffset: -10 + 2 = -8.
    ExpectNear(popup->GetTransform()->Position(), {2, 2, -8}, "orthographic: 2 in front");
}

TEST_F(WorldPopupTest, AClosedPopupReturnsToItsPoolWhenItsCloseStateHasPlayed) {
    const Ref<WorldPopupCanvas> popup =
        WorldPopupCanvas::Open(player, prefab, target, Vector3{0, 0, 0});
    world.Step();
    WorldPopupCanvas::Close(player, popup);
    // Input ends within the Close call itself, although the popup stays active until its close
    // state has played.
    EXPECT_FALSE(popup->GetComponent<engine::GraphicRaycaster>()->Enabled());
    const float closed = engine::Time::TimeSeconds();
    // The limit of 2 s lets a popup that is never recycled fail the checks below instead of
    // looping forever.
    while (popup->GetGameObject()->ActiveSelf() && engine::Time::TimeSeconds() < closed + 2)
        world.Step();
    EXPECT_FLOAT_EQ(engine::Time::TimeSeconds() - closed, 0.5f) << "the close state's length";
    EXPECT_EQ(popup->mainItem->CurrentState(), 1);

    const Ref<WorldPopupCanvas> again =
        WorldPopupCanvas::Open(player, prefab, target, Vector3{0, 0, 0});
    EXPECT_TRUE(again == popup) << "the spare is reused";
    EXPECT_TRUE(again->GetGameObject()->ActiveSelf());

    again->closeState = -1;  // no close animation
    WorldPopupCanvas::Close(player, again);
    // The first use ended in state 1, so the 0 also shows that reopening went back to the Open
    // state.
    EXPECT_EQ(again->mainItem->CurrentState(), 0) << "-1 plays no state";
    // Even with nothing to play, Close leaves the deactivation to a world step.
    world.Step();
    EXPECT_FALSE(again->GetGameObject()->ActiveSelf()) << "recycled on the next pass";
}

TEST_F(WorldPopupTest, TheAuthoredPopupOpensAndClosesAtOnce) {
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT_DIR);
    const auto authored =
        engine::AssetDatabase::Load<WorldPopupCanvas>("templates/overlays/world_popup");
    ASSERT_TRUE(authored);
    const Ref<WorldPopupCanvas> popup =
        WorldPopupCanvas::Open(player, authored, target, Vector3{0, 0, 0});
    world.Step();
    // Without an offset the target is (2, 1, 15) from the camera. The authored template brings its
    // own distance of 4, where the fixture's template gave 1.
    ExpectNear(popup->GetTransform()->Position(),
               Vector3(0, 0, -10) + Vector3(2, 1, 15).Normalized() * 4, "4 in front");
    WorldPopupCanvas::Close(player, popup);
    // A single step is enough here, while the fixture's template needs four frames for its close
    // state.
    world.Step();
    EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
}

}  // namespace
