/*
 * Lays out children with the row, column and grid groups and compares the resulting rectangles
 * with values worked out by hand. Fixture supplies a 400 x 200 parent centred on its own origin,
 * so its left edge is at -200 and its top at 100. A test adds children, configures a group on the
 * parent and steps the world; the layout is applied during that step, so rectangles are read only
 * afterwards. The last test makes a child request another pass while one is running.
 */
#include "engine/ui/layout_group.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/layout_element.h"
#include "engine/ui/text.h"
#include "ui_world.h"

using engine::RectTransform;
using engine::Vector2;

namespace {

/// Each child's rectangle in its parent's space: (xMin, yMin, width, height).
std::vector<engine::Rect> Placed(const std::vector<engine::Ref<RectTransform>>& children) {
    std::vector<engine::Rect> out;
    for (const auto& c : children) {
        // GetRect is relative to the child's pivot, so the local position has to be added. A 50 x
        // 20 child with a centred pivot at (-165, 70) has the rectangle (-25, -10) and ends up at
        // (-190, 60).
        const auto r = c->GetRect();
        out.emplace_back(c->LocalPosition().x + r.x, c->LocalPosition().y + r.y, r.width, r.height);
    }
    return out;
}

struct Fixture {
    // Declared first so that the world exists before the parent is created, and is destroyed after
    // the references below are released.
    ui_test::UIWorld world;
    engine::Ref<RectTransform> parent =
        engine::CreateUIObject("parent");  // rect (-200, -100, 400, 200)
    std::vector<engine::Ref<RectTransform>> children;

    Fixture() { parent->SetSizeDelta({400, 200}); }
    void AddChildren(std::initializer_list<Vector2> sizes) {
        for (const auto& size : sizes) {
            // Children are created in list order, so their sibling order matches both their index
            // in the vector and the order of the expected rectangles.
            auto child = engine::CreateUIObject("child", parent);
            child->SetSizeDelta(size);
            children.push_back(child);
        }
    }
};

}  // namespace

// Padding is 10 left, right and bottom and 20 at the top. From the upper left the row starts at x
// = -200 + 10, and the second child follows at -190 + 50 + 10 = -130. Centred, the row is 140 wide
// in 380, which leaves 120 on each side: -190 + 120 = -70. Shared out, each child gets (380 - 10)
// / 2 = 185 by 170, whatever its own size was.
TEST(HorizontalLayoutGroup, PlacesChildrenInARowWithPaddingSpacingAndAlignment) {
    using engine::Rect;
    using engine::TextAnchor;
    const struct {
        const char* name;
        TextAnchor alignment;
        bool control, expand;
        std::vector<Rect> expected;
    } cases[] = {
        {"own sizes, top left",
         TextAnchor::UpperLeft,
         false,
         false,
         {{-190, 60, 50, 20}, {-130, 50, 80, 30}}},
        {"own sizes, middle centre",
         TextAnchor::MiddleCenter,
         false,
         false,
         {{-70, -15, 50, 20}, {-10, -20, 80, 30}}},
        {"controlled and expanded: the space is shared",
         TextAnchor::UpperLeft,
         true,
         true,
         {{-190, -90, 185, 170}, {5, -90, 185, 170}}},
    };
    for (const auto& c : cases) {
        // A new world and parent for each row, so no group or child is left over from the previous
        // one.
        Fixture f;
        f.AddChildren({{50, 20}, {80, 30}});
        auto group = f.parent->GetGameObject()->AddComponent<engine::HorizontalLayoutGroup>();
        group->SetPadding({10, 10, 20, 10});
        group->SetSpacing(10);
        group->SetChildAlignment(c.alignment);
        group->SetChildControlWidth(c.control);
        group->SetChildControlHeight(c.control);
        group->SetChildForceExpandWidth(c.expand);
        group->SetChildForceExpandHeight(c.expand);
        f.world.Step();
        EXPECT_EQ(Placed(f.children), c.expected) << c.name;
    }
}

// The children start with no size, so their heights have to come from the layout element and the
// text. The ignored third child adds neither height nor spacing to the total.
TEST(VerticalLayoutGroup, SizesChildrenFromTheirLayoutElementsAndFitsItsContent) {
    Fixture f;
    f.AddChildren({{0, 0}, {0, 0}, {0, 0}});
    auto fixed = f.children[0]->GetGameObject()->AddComponent<engine::LayoutElement>();
    fixed->SetPreferredHeight(30);
    auto label = f.children[1]->GetGameObject()->AddComponent<engine::Text>();
    label->SetFontSize(20);
    label->SetText("two\nlines");  // 40 high
    f.children[2]->GetGameObject()->AddComponent<engine::LayoutElement>()->SetIgnoreLayout(true);
    auto group = f.parent->GetGameObject()->AddComponent<engine::VerticalLayoutGroup>();
    group->SetSpacing(5);
    // Keeps spare height from being handed to the children, so each stays at its preferred height.
    group->SetChildForceExpandHeight(false);
    auto fitter = f.parent->GetGameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->SetVerticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    f.world.Step();
    EXPECT_FLOAT_EQ(f.parent->GetRect().height, 75) << "30 + 5 + 40";
    EXPECT_FLOAT_EQ(f.children[0]->GetRect().height, 30);
    EXPECT_FLOAT_EQ(f.children[1]->GetRect().height, 40);
    EXPECT_FLOAT_EQ(f.children[1]->GetRect().width, 400) << "the width is expanded to the group's";
    EXPECT_FLOAT_EQ(f.children[0]->GetWorldCorners()[1].y, 37.5f) << "top of the fitted parent";
    // The second child starts below the first one's 30 and the spacing of 5. Corner 1 is the top
    // left.
    EXPECT_FLOAT_EQ(f.children[1]->GetWorldCorners()[1].y, 37.5f - 35);
    EXPECT_EQ(f.children[2]->GetRect().Size(), Vector2(0, 0)) << "an ignored child is left alone";

    // One line of text is 20 high, so the parent shrinks to 30 + 5 + 20 = 55.
    label->SetText("one");
    f.world.Step();
    EXPECT_FLOAT_EQ(f.parent->GetRect().height, 55) << "the layout follows its content each frame";
}

// Cells are 100 x 50 with gaps of 10, so 400 of width holds three columns (320) and 200 of height
// holds three rows (170). With two fixed columns the five cells need three rows, which reach from
// 100 down to -70. Starting at the lower right, the first cell is therefore at (-90, -70).
TEST(GridLayoutGroup, FillsCellsFromTheStartCornerAlongTheStartAxis) {
    using Grid = engine::GridLayoutGroup;
    const struct {
        const char* name;
        Grid::Corner corner;
        Grid::Axis axis;
        Grid::Constraint constraint;
        std::vector<Vector2> origins;  // bottom-left corner of each of the five cells
    } cases[] = {
        {"three columns fit, rows fill left to right",
         Grid::Corner::UpperLeft,
         Grid::Axis::Horizontal,
         Grid::Constraint::Flexible,
         {{-200, 50}, {-90, 50}, {20, 50}, {-200, -10}, {-90, -10}}},
        {"two fixed columns from the lower right of the top-aligned block",
         Grid::Corner::LowerRight,
         Grid::Axis::Horizontal,
         Grid::Constraint::FixedColumnCount,
         {{-90, -70}, {-200, -70}, {-90, -10}, {-200, -10}, {-90, 50}}},
        {"columns fill first",
         Grid::Corner::UpperLeft,
         Grid::Axis::Vertical,
         Grid::Constraint::Flexible,
         {{-200, 50}, {-200, -10}, {-200, -70}, {-90, 50}, {-90, -10}}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.AddChildren({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
        auto grid = f.parent->GetGameObject()->AddComponent<Grid>();
        grid->SetCellSize({100, 50});
        grid->SetSpacing({10, 10});
        grid->SetStartCorner(c.corner);
        grid->SetStartAxis(c.axis);
        grid->SetConstraint(c.constraint);
        // Set for every row, but it matters just for the fixed column count: the flexible rows
        // still get three.
        grid->SetConstraintCount(2);
        f.world.Step();
        std::vector<Vector2> origins;
        for (const auto& r : Placed(f.children)) origins.push_back(r.Position());
        EXPECT_EQ(origins, c.origins) << c.name;
        EXPECT_EQ(f.children[0]->GetRect().Size(), Vector2(100, 50)) << c.name;
    }
}

namespace {

/// Asks for every canvas and layout pass again whenever its rectangle changes.
class EagerListener : public engine::UIBehaviour {
public:
    int changes = 0;

protected:
    // The group resizes this child in the middle of a layout pass, so the call below asks for a
    // new pass from inside the running one.
    void OnRectTransformDimensionsChange() override {
        ++changes;
        engine::Canvas::ForceUpdateCanvases();
    }
};

}  // namespace

TEST(LayoutRebuilder, APassRequestedFromInsideALayoutChangeIsServedByTheRunningPass) {
    Fixture f;
    f.AddChildren({{10, 10}, {10, 10}});
    auto listener = f.children[0]->GetGameObject()->AddComponent<EagerListener>();
    f.parent->GetGameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    f.world.Step();
    EXPECT_GT(listener->changes, 0);
    // The listener sits on the first child, so the second one's width of 400 / 2 shows that the
    // pass went on after the nested request.
    EXPECT_FLOAT_EQ(f.children[1]->GetRect().width, 200) << "the pass completed";
}
