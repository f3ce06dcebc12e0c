// User-interface trees authored in content: read by their registered names and copied with
// their stored fields and their references inside the tree.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Runs the same checks on the loaded prototype and on its instantiated copy, so a field lost in
// loading fails in both passes, while one lost in copying fails in the copy's pass alone. The
// expected values mirror what templates/panel stores, so a change to that fixture has to be
// matched here.
TEST(UiContent, TemplatesKeepTheirStoredFieldsInEveryCopy) {
    engine::TestWorld world;
    // The root has to be in place before Load, whose path is relative to it.
    engine::AssetDatabase::SetContentRoot(UI_FIXTURES);
    auto prototype = engine::AssetDatabase::Load<GameObject>("templates/panel");
    auto copy = engine::Instantiate(prototype);
    for (const Ref<GameObject>& panel : {prototype, copy}) {
        SCOPED_TRACE(panel == prototype ? "prototype" : "copy");
        // A failed ASSERT leaves the whole test, so the copy is not examined when the prototype
        // already lacks its rectangle.
        ASSERT_TRUE(panel->GetComponent<engine::RectTransform>());
        auto canvas = panel->GetComponent<engine::Canvas>();
        EXPECT_EQ(canvas->GetRenderMode(), engine::RenderMode::ScreenSpaceCamera);
        EXPECT_EQ(canvas->SortingOrder(), 5);
        EXPECT_FLOAT_EQ(canvas->PlaneDistance(), 10.0f);
        EXPECT_EQ(panel->GetComponent<engine::CanvasScaler>()->ReferenceResolution(),
                  engine::Vector2(1080, 1920));
        EXPECT_FLOAT_EQ(panel->GetComponent<engine::CanvasGroup>()->Alpha(), 0.5f);
        EXPECT_EQ(panel->GetComponent<engine::GraphicRaycaster>()->GetBlockingObjects(),
                  engine::GraphicRaycaster::BlockingObjects::TwoD);

        auto play = panel->GetTransform()->Find("Play")->GetGameObject();
        auto rect = play->GetComponent<engine::RectTransform>();
        EXPECT_EQ(rect->SizeDelta(), engine::Vector2(300, 120));
        EXPECT_EQ(rect->Pivot(), engine::Vector2(0.5f, 0));
        auto image = play->GetComponent<engine::Image>();
        EXPECT_EQ(image->GetType(), engine::Image::Type::Sliced);
        EXPECT_NEAR(image->GetColor().b, 0.6f, 1e-6f);
        auto button = play->GetComponent<engine::Button>();
        EXPECT_EQ(button->GetTransition(), engine::Selectable::Transition::None);
        // Both sides are looked up from the current panel. In the copy's pass a target still
        // pointing at the prototype's image would compare unequal, because references compare by
        // object and not by field values.
        EXPECT_EQ(button->TargetGraphic(), image)
            << "a reference inside the tree leads to its own copy";
        auto label = panel->GetTransform()->Find("Play/Label")->GetComponent<engine::Text>();
        EXPECT_EQ(label->GetText(), "Play");
        EXPECT_EQ(label->FontSize(), 40);
        EXPECT_EQ(label->GetFontStyle(), engine::FontStyle::Bold);
    }
}

}  // namespace
