/*
 * Drags, releases and wheels a vertical ScrollRect and checks where its content ends up. The
 * content is anchored and pivoted at the viewport's top left, so its anchored y is the distance
 * scrolled: 0 shows the top and 1200 - 400 = 800 the bottom. Drag leaves the finger down so that a
 * test can look at the state in mid-drag, and Release has to follow before the next Drag.
 */
#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include "ui_world.h"

using engine::InputInjector;
using engine::Vector2;

namespace {

/// A 400 x 400 viewport at screen (100, 100) scrolling a 400 x 1200 content vertically, its
/// top edge at the viewport's top.
struct ScrollFixture {
    ui_test::UIWorld world;
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<engine::RectTransform> content;

    ScrollFixture() {
        world.Events();
        auto canvas = world.OverlayCanvas();
        auto viewport = ui_test::UIWorld::ImageBox(
            "viewport", canvas->GetGameObject()->GetTransform(), 100, 100, 400, 400);
        scroll = viewport->GetGameObject()->AddComponent<engine::ScrollRect>();
        content = engine::CreateUIObject("content", viewport->GetTransform());
        // Anchor and pivot share the top-left corner, so an anchored position of zero puts the two
        // top edges level.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({400, 1200});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
    }

    // Starts at the middle of the viewport and gives every point a frame of its own, so the first
    // point can begin the drag and later ones move the content.
    void Drag(std::initializer_list<Vector2> path) {
        InputInjector::TouchDown(0, {300, 300});
        world.Step();
        for (const auto& p : path) {
            InputInjector::TouchMove(0, p);
            world.Step();
        }
    }
    void Release() {
        InputInjector::TouchUp(0);
        world.Step();
    }
};

}  // namespace

TEST(ScrollRect, ContentFollowsTheDragThenCoastsToAStopInsideTheViewport) {
    ScrollFixture f;
    Vector2 last;
    int changes = 0;
    f.scroll->onValueChanged += [&](Vector2 v) {
        last = v;
        ++changes;
    };
    // The drag begins at y = 320, so the content moves 420 - 320 = 100 and not the 120 covered
    // since the press. The 10 px sideways must have no effect.
    f.Drag({{300, 320}, {310, 420}});
    EXPECT_NEAR(f.content->AnchoredPosition().y, 100, 1e-3f)
        << "moved as far as the pointer since the drag began";
    EXPECT_EQ(f.content->AnchoredPosition().x, 0) << "not scrollable sideways";
    EXPECT_TRUE(f.scroll->IsDragging());
    EXPECT_GT(changes, 0);
    f.Release();
    const float released = f.content->AnchoredPosition().y;
    EXPECT_GT(f.scroll->Velocity().y, 0.0f);
    f.world.Step();
    EXPECT_GT(f.content->AnchoredPosition().y, released) << "inertia carries it on";
    f.world.RunFor(6.0f);
    EXPECT_EQ(f.scroll->Velocity(), Vector2::Zero);
    const float rest = f.content->AnchoredPosition().y;
    EXPECT_GT(rest, released);
    EXPECT_LE(rest, 800.01f) << "the content's bottom never stays above the viewport's";
    // The last callback has to carry the final resting value, so listeners are not left with an
    // outdated position.
    EXPECT_NEAR(last.y, f.scroll->VerticalNormalizedPosition(), 1e-6f);
}

TEST(ScrollRect, ElasticContentPulledPastItsEdgeStretchesLessAndSpringsBack) {
    ScrollFixture f;
    f.Drag({{300, 290}, {300, 100}});  // pulling the top edge down by 190 past the start
    const float pulled = f.content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -190.0f) << "rubber band";
    f.Release();
    f.world.RunFor(2.0f);
    // The spring has to be back near the start before the clamped drag below repeats the same
    // pull.
    EXPECT_NEAR(f.content->AnchoredPosition().y, 0.0f, 0.5f);

    f.scroll->SetMovementType(engine::ScrollRect::MovementType::Clamped);
    f.Drag({{300, 290}, {300, 100}});
    EXPECT_NEAR(f.content->AnchoredPosition().y, 0.0f, 1e-3f)
        << "clamped content stops at its edge";
    f.Release();
}

// The position runs from 1 at the top to 0 at the bottom over the 800 hidden units, so 0.25 gives
// (1 - 0.25) * 800 = 600.
TEST(ScrollRect, NormalizedPositionMapsOntoTheHiddenPart) {
    ScrollFixture f;
    EXPECT_NEAR(f.scroll->VerticalNormalizedPosition(), 1.0f, 1e-5f) << "top shown";
    f.scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(f.content->AnchoredPosition().y, 800, 1e-3f) << "bottom shown";
    f.scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(f.content->AnchoredPosition().y, 600, 1e-3f);
    // The pointer is put over the viewport first, so that the wheel has a target. A scroll of 50
    // then takes the content from 600 to 550.
    InputInjector::MouseMove({300, 300});
    InputInjector::MouseScroll({0, 50});
    f.world.Step();
    EXPECT_NEAR(f.content->AnchoredPosition().y, 550, 1e-3f) << "the wheel scrolls towards the top";
}
