/*
 * Checks canvas layout and the conversions that depend on it: how a root canvas takes its size
 * from the screen and scale factor, how the scaler picks that factor, how screen points map into
 * rectangles with and without a camera, and how nested groups combine their alpha and input flags.
 * The tests build small object trees in a UIWorld whose screen starts at 1080 x 1920. Some changes
 * are visible at once, while a new screen size or scaler setting is read after a Step.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform_utility.h"
#include "ui_world.h"

using engine::CanvasGroup;
using engine::GameObject;
using engine::RectTransformUtility;
using engine::Vector2;
using engine::Vector3;

namespace {

// Compares each axis on its own, since mapping through cameras leaves small rounding errors that
// exact equality would reject.
void ExpectNear(const Vector2& a, const Vector2& b, float tolerance = 1e-2f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << a.ToString() << " vs " << b.ToString();
    EXPECT_NEAR(a.y, b.y, tolerance) << a.ToString() << " vs " << b.ToString();
}

}  // namespace

TEST(Canvas, AnOverlayRootCoversTheScreenAtItsScaleFactor) {
    ui_test::UIWorld world;
    auto canvas = world.OverlayCanvas();
    auto rect = canvas->GetGameObject()->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(rect) << "a canvas brings its RectTransform";
    EXPECT_EQ(rect->GetRect().Size(), Vector2(1080, 1920));
    EXPECT_EQ(rect->Position(), Vector3(540, 960, 0));
    // Takes effect without a frame. The size in canvas units is the screen divided by the factor,
    // 1080 / 2 by 1920 / 2, and the local scale of 2 makes up for it, so the canvas still covers
    // the screen.
    canvas->SetScaleFactor(2);
    EXPECT_EQ(rect->GetRect().Size(), Vector2(540, 960));
    EXPECT_EQ(rect->LocalScale(), Vector3(2, 2, 2));
    EXPECT_THROW(canvas->SetScaleFactor(0), engine::ArgumentException);

    engine::Screen::SetResolution(800, 600);
    // The refused factor of 0 left 2 in force, so after this frame 800 x 600 becomes 400 x 300.
    world.Step();
    EXPECT_EQ(rect->GetRect().Size(), Vector2(400, 300)) << "follows the screen each frame";

    auto nested = ui_test::UIWorld::Box("nested", rect, 0, 0, 10, 10)
                      ->GetGameObject()
                      ->AddComponent<engine::Canvas>();
    EXPECT_FALSE(nested->IsRootCanvas());
    EXPECT_TRUE(nested->RootCanvas() == canvas);
    // A nested canvas has no factor of its own here and reports the 2 of its root.
    EXPECT_FLOAT_EQ(nested->ScaleFactor(), 2);
}

TEST(CanvasScaler, ScaleWithScreenSizeMatchesWidthHeightOrBoth) {
    ui_test::UIWorld world;  // 1080 x 1920 against a 540 x 960 x 4 reference
    using Mode = engine::CanvasScaler::ScreenMatchMode;
    // The width ratio is 2 and the height ratio 0.5. A match of 0.5 mixes them as 2^0.5 * 0.5^0.5
    // = 1, where a plain average would give 1.25. Expand takes the smaller ratio, so the whole
    // reference area fits on the screen; Shrink takes the larger.
    const struct {
        Mode mode;
        float match;
        float expected;
    } cases[] = {
        {Mode::MatchWidthOrHeight, 0.0f, 2.0f},  // 1080 / 540
        {Mode::MatchWidthOrHeight, 1.0f, 0.5f},  // 1920 / 3840
        {Mode::MatchWidthOrHeight, 0.5f, 1.0f},  // geometric mean
        {Mode::Expand, 0.0f, 0.5f},
        {Mode::Shrink, 0.0f, 2.0f},
    };
    auto canvas = world.OverlayCanvas();
    auto scaler = canvas->GetGameObject()->AddComponent<engine::CanvasScaler>();
    scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({540, 3840});
    for (const auto& c : cases) {
        scaler->SetScreenMatchMode(c.mode);
        scaler->SetMatchWidthOrHeight(c.match);
        world.Step();
        EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4f)
            << static_cast<int>(c.mode) << " " << c.match;
    }
}

TEST(RectTransformUtility, ScreenPointsMapIntoOverlayAndCameraCanvases) {
    ui_test::UIWorld world;
    auto overlay = world.OverlayCanvas("overlay");
    auto box =
        ui_test::UIWorld::Box("box", overlay->GetGameObject()->GetTransform(), 100, 200, 300, 400);
    Vector2 local;
    // Without a camera, an overlay's world units are screen pixels. The box sits at (100, 200), so
    // (250, 400) lies (150, 200) from its origin.
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, {250, 400}, nullptr, local));
    ExpectNear(local, {150, 200});
    // The lower edges belong to the rectangle and the upper ones do not, so boxes that touch do
    // not both claim a point: x = 400 is 100 + 300 and falls outside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*box, {100, 200}, nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*box, {400, 300}, nullptr))
        << "max edge is out";
    EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(nullptr, box->Position()),
              Vector2(100, 200));

    for (bool ortho : {false, true}) {
        auto camGo = GameObject::Create("cam");
        // Off the origin on purpose: the camera stands at z = -20 and looks along +z, so a plane
        // distance of 10 puts the canvas at z = -10, centred on the camera's view.
        camGo->GetTransform()->SetPosition({5, 0, -20});
        auto camera = camGo->AddComponent<engine::Camera>();
        camera->SetOrthographic(ortho);
        auto go = GameObject::Create("camera canvas");
        auto canvas = go->AddComponent<engine::Canvas>();
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera);
        canvas->SetPlaneDistance(10);
        auto rect = go->GetComponent<engine::RectTransform>();
        EXPECT_NEAR(rect->Position().z, -10, 1e-4f);
        // Local points count from the canvas centre at one unit per pixel, so each is the screen
        // point minus (540, 960): (270, 1440) gives (-270, 480). Both projections must agree on
        // this.
        const struct {
            Vector2 screen, local;
        } points[] = {{{540, 960}, {0, 0}},
                      {{0, 0}, {-540, -960}},
                      {{1080, 1920}, {540, 960}},
                      {{270, 1440}, {-270, 480}}};
        for (const auto& p : points) {
            ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, p.screen,
                                                                                 camera, local));
            ExpectNear(local, p.local);
            // Goes back from the local point through world space to the screen, so the two
            // conversions are checked as inverses of each other.
            const Vector3 world3 = rect->TransformPoint({p.local.x, p.local.y, 0});
            ExpectNear(RectTransformUtility::WorldToScreenPoint(camera, world3), p.screen);
        }
        // No frame runs after this turn, so the canvas stays where it was and its plane now lies
        // behind the camera.
        camera->GetGameObject()->GetTransform()->SetRotation(engine::Quaternion::Euler(0, 180, 0));
        EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, {540, 960},
                                                                              camera, local))
            << "a camera turned away does not see the canvas plane";
        // Removed at once, so the next pass does not find a second camera and canvas in the scene.
        GameObject::DestroyImmediate(go);
        GameObject::DestroyImmediate(camGo);
    }
}

TEST(RectTransformUtility, ScreenPointsReadOffTheCanvasRectangleWithoutACamera) {
    ui_test::UIWorld world;
    auto canvas = world.OverlayCanvas();
    canvas->SetScaleFactor(2);  // the canvas rectangle is 540 x 960 units about its centre
    world.Step();
    auto canvasRect = canvas->GetGameObject()->GetComponent<engine::RectTransform>();
    auto box = ui_test::UIWorld::Box("box", canvasRect, 100, 200, 50, 50);
    // A canvas point is the offset from the screen centre divided by the factor: (1080, 480) gives
    // (540, -480) / 2 = (270, -240). The box is placed from the canvas's lower left corner, so
    // adding (270, 480) and taking off (100, 200) gives (440, 40).
    const struct {
        Vector2 screen, inCanvas, inBox;
    } cases[] = {
        {{540, 960}, {0, 0}, {170, 280}},
        {{0, 0}, {-270, -480}, {-100, -200}},
        {{1080, 480}, {270, -240}, {440, 40}},
    };
    for (const auto& c : cases) {
        ExpectNear(
            RectTransformUtility::ScreenPointToCanvasLocal(*canvasRect, *canvasRect, c.screen),
            c.inCanvas);
        ExpectNear(RectTransformUtility::ScreenPointToCanvasLocal(*box, *canvasRect, c.screen),
                   c.inBox);
    }
}

TEST(CanvasGroup, EffectiveValuesCombineParentsUntilAGroupIgnoresThem) {
    ui_test::UIWorld world;
    auto root = engine::CreateUIObject("root");
    auto middle = engine::CreateUIObject("middle", root);
    auto leaf = engine::CreateUIObject("leaf", middle);
    auto top = root->GetGameObject()->AddComponent<CanvasGroup>();
    auto mid = middle->GetGameObject()->AddComponent<CanvasGroup>();
    // Alphas multiply, 0.5 * 0.5 = 0.25, while each flag must hold in every group that counts. A
    // group that ignores its parents ends the walk upwards, leaving 0.5 alone. In the last row the
    // middle group is disabled, so its alpha and its ignore flag both drop out and the top group's
    // 0.2 applies.
    const struct {
        const char* name;
        float topAlpha, midAlpha;
        bool topInteractable, topBlocks, midIgnoresParents, midEnabled;
        float alpha;
        bool interactable, blocks;
    } cases[] = {
        {"both apply", 0.5f, 0.5f, true, true, false, true, 0.25f, true, true},
        {"parent not interactable", 1.0f, 1.0f, false, true, false, true, 1.0f, false, true},
        {"parent lets raycasts through", 1.0f, 1.0f, true, false, false, true, 1.0f, true, false},
        {"child ignores its parents", 0.2f, 0.5f, false, false, true, true, 0.5f, true, true},
        {"disabled child group counts for nothing", 0.2f, 0.5f, false, true, true, false, 0.2f,
         false, true},
    };
    for (const auto& c : cases) {
        top->SetAlpha(c.topAlpha);
        top->SetInteractable(c.topInteractable);
        top->SetBlocksRaycasts(c.topBlocks);
        mid->SetAlpha(c.midAlpha);
        mid->SetIgnoreParentGroups(c.midIgnoresParents);
        mid->SetEnabled(c.midEnabled);
        // The leaf has no group of its own, so everything it reports comes from its ancestors.
        const auto& go = *leaf->GetGameObject();
        EXPECT_NEAR(CanvasGroup::EffectiveAlpha(go), c.alpha, 1e-6f) << c.name;
        EXPECT_EQ(CanvasGroup::AllowsInteraction(go), c.interactable) << c.name;
        EXPECT_EQ(CanvasGroup::AllowsRaycasts(go), c.blocks) << c.name;
    }
    top->SetAlpha(3);
    EXPECT_EQ(top->Alpha(), 1.0f) << "alpha stays within 0..1";
}
