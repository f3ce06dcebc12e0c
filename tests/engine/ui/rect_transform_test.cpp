/*
 * Checks how a RectTransform derives its rectangle and position from anchors, pivot, size delta
 * and anchored position, and how a parent's resize reaches its descendants. No test steps the
 * world: values are read straight after the setters, so they have to be current at once. Parents
 * are 400 x 200 and centred on the origin, which lets positions in the parent's space be compared
 * directly with world corners. DimensionCounter records how often an object is told that its
 * rectangle changed size.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_behaviour.h"
#include "ui_world.h"

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

// Compares each side with a small tolerance, as the values come from float arithmetic. Every
// message carries the whole rectangle, so one failing side can be read in context.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << " " << actual.ToString();
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what << " " << actual.ToString();
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what << " " << actual.ToString();
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what << " " << actual.ToString();
}

/// Counts the dimension changes its object's rectangle reports.
class DimensionCounter : public engine::UIBehaviour {
public:
    int changes = 0;

protected:
    void OnRectTransformDimensionsChange() override { ++changes; }
};

}  // namespace

// The size is the anchors' span of the parent plus the size delta, and the rectangle starts at
// minus pivot times size. The local position is the anchor point, taken at the pivot between both
// anchors, plus the anchored position. Full stretch with (-20, -10) gives 380 x 190 starting at
// (-190, -95). The bottom-left case puts the pivot at (-200 + 5, -100 + 5) = (-195, -95).
TEST(RectTransform, AnchorsPivotAndSizeGiveTheDocumentedRectangle) {
    ui_test::UIWorld world;
    auto parent = engine::CreateUIObject("parent");
    parent->SetSizeDelta({400, 200});  // parent rect (-200, -100, 400, 200)
    const struct {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        Rect rect;
        Vector2 localPosition;
    } cases[] = {
        {"centred point anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, 20},
         {-50, -25, 100, 50},
         {10, 20}},
        {"bottom-left anchor and pivot",
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 50},
         {5, 5},
         {0, 0, 100, 50},
         {-195, -95}},
        {"top-right pivot",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 50},
         {0, 0},
         {-100, -50, 100, 50},
         {200, 100}},
        {"full stretch with inset",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -10},
         {0, 0},
         {-190, -95, 380, 190},
         {0, 0}},
        {"horizontal stretch, pivot left",
         {0, 0.5f},
         {1, 0.5f},
         {0, 0.5f},
         {0, 30},
         {0, 0},
         {0, -15, 400, 30},
         {-200, 0}},
    };
    for (const auto& c : cases) {
        auto rect = engine::CreateUIObject(c.name, parent);
        rect->SetAnchorMin(c.anchorMin);
        rect->SetAnchorMax(c.anchorMax);
        rect->SetPivot(c.pivot);
        rect->SetSizeDelta(c.sizeDelta);
        rect->SetAnchoredPosition(c.anchored);
        ExpectRect(rect->GetRect(), c.rect, c.name);
        EXPECT_EQ(Vector2(rect->LocalPosition().x, rect->LocalPosition().y), c.localPosition)
            << c.name;
        // The anchored position has to read back unchanged, whatever local position was derived
        // from it.
        EXPECT_EQ(rect->AnchoredPosition(), c.anchored) << c.name;
        // Corner 0 is the bottom left and corner 2 the top right. Both equal the local position
        // plus the matching corner of the rectangle.
        const auto corners = rect->GetWorldCorners();
        EXPECT_EQ(corners[0],
                  Vector3(c.localPosition.x + c.rect.x, c.localPosition.y + c.rect.y, 0))
            << c.name;
        EXPECT_EQ(corners[2],
                  Vector3(c.localPosition.x + c.rect.XMax(), c.localPosition.y + c.rect.YMax(), 0))
            << c.name;
    }
}

// Applies the offset, size and edge setters one after another to a single stretched child, so each
// check also depends on the calls before it.
TEST(RectTransform, OffsetsInsetsAndSizesMoveOnlyWhatTheyName) {
    ui_test::UIWorld world;
    auto parent = engine::CreateUIObject("parent");
    parent->SetSizeDelta({400, 200});
    auto rect = engine::CreateUIObject("child", parent);
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    rect->SetOffsetMin({10, 20});
    rect->SetOffsetMax({-30, -40});
    // The left edge is at -200 + 10 and the right at 200 - 30, giving 360. The bottom is at -100 +
    // 20 and the top at 100 - 40, giving 140. The centred pivot makes the rectangle start at minus
    // half of each.
    ExpectRect(rect->GetRect(), {-180, -70, 360, 140}, "offsets");
    EXPECT_EQ(rect->OffsetMin(), Vector2(10, 20));
    EXPECT_EQ(rect->OffsetMax(), Vector2(-30, -40));

    // With anchors spanning 400, a width of 100 has to come from the size delta, since the anchors
    // must not move.
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(rect->GetRect().width, 100);
    EXPECT_EQ(rect->AnchorMax(), Vector2(1, 1)) << "anchors stay";

    rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 50);
    const auto corners = rect->GetWorldCorners();
    EXPECT_NEAR(corners[1].y, 100 - 15, 1e-3f) << "top edge 15 below the parent's top";
    EXPECT_NEAR(corners[1].y - corners[0].y, 50, 1e-3f);
    rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 60);
    EXPECT_NEAR(rect->GetWorldCorners()[0].x, -200 + 5, 1e-3f);
}

// Grows the parent from 400 x 200 to 600 x 300 and checks a child pinned to a corner, a stretched
// child, and a grandchild that moves because the stretched child grew.
TEST(RectTransform, ResizingAParentKeepsChildrenAnchoredAndReportsChangedRectangles) {
    ui_test::UIWorld world;
    auto parent = engine::CreateUIObject("parent");
    parent->SetSizeDelta({400, 200});
    auto corner = engine::CreateUIObject("corner", parent);
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetAnchoredPosition({-10, -10});
    auto stretched = engine::CreateUIObject("stretched", parent);
    stretched->SetAnchorMin({0, 0});
    stretched->SetAnchorMax({1, 1});
    stretched->SetSizeDelta({0, 0});
    auto grandchild = engine::CreateUIObject("grandchild", stretched);
    grandchild->SetAnchorMin({0, 0});
    grandchild->SetAnchorMax({0, 0});
    // The counters are added after the setup, so they count the parent's resize and not the
    // assignments above.
    auto cornerCounter = corner->GetGameObject()->AddComponent<DimensionCounter>();
    auto stretchedCounter = stretched->GetGameObject()->AddComponent<DimensionCounter>();

    parent->SetSizeDelta({600, 300});
    EXPECT_EQ(corner->AnchoredPosition(), Vector2(-10, -10));
    // The parent's corner is now at (300, 150), and the child keeps its offset of -10 on both
    // axes.
    EXPECT_EQ(Vector2(corner->Position().x, corner->Position().y), Vector2(290, 140))
        << "follows the top-right corner";
    ExpectRect(stretched->GetRect(), {-300, -150, 600, 300}, "stretched");
    EXPECT_EQ(Vector2(grandchild->Position().x, grandchild->Position().y), Vector2(-300, -150));
    EXPECT_EQ(cornerCounter->changes, 0) << "a point-anchored child keeps its size";
    // Width and height both change, yet one resize is reported once.
    EXPECT_EQ(stretchedCounter->changes, 1);

    corner->SetLocalPosition({0, 0, 0});  // a plain transform write is seen by the rect values
    // The anchor point is still (300, 150), so a local position of zero reads as (0 - 300, 0 -
    // 150).
    EXPECT_EQ(corner->AnchoredPosition(), Vector2(-300, -150));
}

// Builds a plain hierarchy first and only then adds a user interface component. The object gains a
// RectTransform at that moment, and its parent, child and local position have to survive the
// change.
TEST(RectTransform, AUserInterfaceComponentBringsItAndKeepsTheHierarchy) {
    ui_test::UIWorld world;
    auto parent = engine::GameObject::Create("parent");
    auto go = engine::GameObject::Create("plain");
    go->GetTransform()->SetParent(parent->GetTransform());
    go->GetTransform()->SetLocalPosition({3, 4, 5});
    auto child = engine::GameObject::Create("child");
    child->GetTransform()->SetParent(go->GetTransform());
    go->AddComponent<DimensionCounter>();
    auto rect = go->GetComponent<RectTransform>();
    ASSERT_TRUE(rect);
    EXPECT_TRUE(rect->Parent() == parent->GetTransform());
    EXPECT_EQ(rect->ChildCount(), 1);
    EXPECT_EQ(rect->LocalPosition(), Vector3(3, 4, 5));
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(3, 4)) << "a plain parent has no rectangle";
}
