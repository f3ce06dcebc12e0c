// The level-select screen over the flow fixture's catalogue of three worlds: the two panels that
// show the pages in view, gliding to a page after a drag or a page button, and the cells that
// open their levels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../flow/flow_fixture.h"
#include "engine/core/screen.h"
#include "engine/ui/event_data.h"
#include "shell/flow/main_menu.h"
#include "shell/intro/level_select_menu.h"

namespace flow_test {
namespace {

// Opens the level select from the main menu and drives its scroll manager directly, by progress,
// drags and buttons. Progress is measured in pages: 0 is the first world, 0.5 lies halfway to the
// second. A panel's x follows from its page's distance to the progress, times the page width of
// 1080.
class LevelSelect : public FlowTest {
protected:
    LevelSelect() {
        // The resolution is set before the scene boots, because the expected positions and the
        // drag distances in Fling both assume a page 1080 wide.
        engine::Screen::SetResolution(1080, 1920);
        Boot("scenes/Select");
        flow->MainMenuToLevelSelect(Menu<MainMenu>(flow->mainMenu));
        Settle();
        select = Menu<LevelSelectMenu>(flow->levelSelectMenu);
    }

    LevelSelectMenu::ScrollManager& scroll() { return select->Scroll(); }
    /// The panel that shows `world`; none when no visible panel does.
    Ref<WorldSelectPanel> PanelOf(int32_t world) {
        // There are fewer panels than worlds and a panel changes its world as the pages move, so
        // it is looked up by what it shows now. Hidden panels are passed over whatever index they
        // hold.
        for (int32_t i = 0; i < scroll().WorldPanels().Length(); ++i) {
            const Ref<WorldSelectPanel>& panel = scroll().WorldPanels()[i];
            if (panel->GetGameObject()->ActiveSelf() && panel->WorldIndex() == world) return panel;
        }
        return {};
    }
    int32_t VisiblePanels() {
        int32_t visible = 0;
        for (int32_t i = 0; i < scroll().WorldPanels().Length(); ++i)
            visible += scroll().WorldPanels()[i]->GetGameObject()->ActiveSelf() ? 1 : 0;
        return visible;
    }
    static float X(const Ref<WorldSelectPanel>& panel) {
        return panel->GetTransform().As<engine::RectTransform>()->AnchoredPosition().x;
    }
    /// Drags for one frame of 0.25 s from `from` at `velocity` pages a second, then lets go.
    void Fling(float from, float velocity) {
        // The frame time stays at 0.25 s after the call, so the two steps that callers take
        // afterwards cover 0.5 s, enough for the 0.3 s glide.
        _world->SetFrameTime(0.25f);
        scroll().SetProgress(from);
        const auto pointer = std::make_shared<engine::PointerEventData>();
        select->OnBeginDrag(pointer);
        // Dragging left moves to later pages, hence the minus sign. At 2 pages a second the
        // pointer moves -2 x 0.25 x 1080 = -540, half a page, which takes a start of 0.9 to 1.4.
        pointer->delta = {-velocity * 0.25f * 1080.0f, 0.0f};
        select->OnDrag(pointer);
        // The step comes between the drag and the release, so the movement is spread over exactly
        // one frame.
        _world->Step();
        select->OnEndDrag(pointer);
    }

    Ref<LevelSelectMenu> select;
};

TEST_F(LevelSelect, TwoPanelsShowThePagesInViewHalfAPageToEachSide) {
    ASSERT_EQ(scroll().WorldPanels().Length(), 2);
    EXPECT_EQ(VisiblePanels(), 1);
    const Ref<WorldSelectPanel> first = PanelOf(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title->GetText(), "World 1");
    ASSERT_EQ(first->elements.Count(), 2);
    EXPECT_EQ(first->elements[1]->title->GetText(), "2");
    EXPECT_EQ(first->elements[0]->scoreImages.Count(), 0) << "never played";
    EXPECT_FALSE(scroll().leftButton->Interactable());
    EXPECT_TRUE(scroll().rightButton->Interactable());

    // Pages 0 and 1 are now equally far from the middle: (0 - 0.5) x 1080 = -540 and (1 - 0.5) x
    // 1080 = 540.
    scroll().SetProgress(0.5f);
    EXPECT_EQ(VisiblePanels(), 2);
    EXPECT_EQ(PanelOf(0), first) << "a page keeps its panel";
    ASSERT_TRUE(PanelOf(1));
    EXPECT_EQ(X(PanelOf(0)), -540.0f);
    EXPECT_EQ(X(PanelOf(1)), 540.0f);
    EXPECT_EQ(PanelOf(1)->elements.Count(), 1);

    // The third world has no panel of its own, so one of the two that showed worlds 1 and 2 must
    // be refilled for it while the other hides.
    scroll().SetProgress(2.0f);
    EXPECT_EQ(VisiblePanels(), 1);
    EXPECT_EQ(PanelOf(2)->title->GetText(), "World 3");
    EXPECT_TRUE(scroll().leftButton->Interactable());
    EXPECT_FALSE(scroll().rightButton->Interactable());
}

TEST_F(LevelSelect, ALetGoDragGlidesToThePageItsVelocityPointsAt) {
    const struct {
        float from, velocity, page;
    } cases[] = {
        {0.9f, 2.0f, 2.0f},    // let go at 1.4: 1.4 + 2 x 0.3 / 2 = 1.7
        {1.4f, 0.0f, 1.0f},    // at rest at 1.4
        {2.5f, 0.0f, 2.0f},    // halves go to the even page
        {0.25f, -1.0f, 0.0f},  // past the first page
        {2.0f, 4.0f, 2.0f},    // past the last
    };
    for (const auto& c : cases) {
        Fling(c.from, c.velocity);
        // The velocity has gone through pixels and back, so it is compared with a float tolerance;
        // the page below is compared exactly, because the glide must end right on it.
        EXPECT_FLOAT_EQ(scroll().ProgressVelocity(), c.velocity) << c.from;
        _world->Step(2);  // the 0.3 s glide
        EXPECT_EQ(scroll().Progress(), c.page) << c.from << " at " << c.velocity;
        EXPECT_EQ(scroll().CurrentPage(), static_cast<int32_t>(c.page));
    }

    // The last case left the screen on page 2, the last of three, which is where the button checks
    // start.
    scroll().rightButton->onClick.Invoke();
    _world->Step(2);
    EXPECT_EQ(scroll().Progress(), 2.0f) << "no page after the last";
    scroll().leftButton->onClick.Invoke();
    _world->Step(2);
    EXPECT_EQ(scroll().Progress(), 1.0f) << "one page back, from rest";
}

TEST_F(LevelSelect, WithOneWorldNeitherButtonTakesInputAndDragsComeBack) {
    context->SetModifiedLevelSet(shell_test::MakeCatalogue<BaseLevelSet>({{ID::New(0, 0)}}));
    // At 3 pages a second the drag ends at 0.75 and aims at 0.75 + 3 x 0.3 / 2 = 1.2, which would
    // be page 1. With one world, the target is held at page 0 in both directions.
    for (const float velocity : {-3.0f, 3.0f}) {
        Fling(0.0f, velocity);
        _world->Step(2);
        EXPECT_EQ(scroll().Progress(), 0.0f) << velocity;
    }
    EXPECT_FALSE(scroll().leftButton->Interactable());
    EXPECT_FALSE(scroll().rightButton->Interactable());
}

TEST_F(LevelSelect, ACellShowsItsTiersAndOpensItsLevel) {
    auto result = std::make_shared<LevelResult>();
    result->levelChallenge = 2;
    result->completed = true;
    progress()->SetLevelResult(context.Get(), ID::New(0, 0), result);
    // The result is stored after the screen has opened, so the page is set again before its cells
    // are read.
    scroll().SetProgress(0.0f);
    const Ref<WorldSelectPanel> panel = PanelOf(0);
    // The number of score images follows the stored tier, 2 here, while the unplayed neighbour has
    // none.
    EXPECT_EQ(panel->elements[0]->scoreImages.Count(), 2);
    EXPECT_EQ(panel->elements[1]->scoreImages.Count(), 0);

    Take();
    // The cell's place in its panel is the level's place in the world, so the second cell opens
    // level 1 of world 0.
    panel->elements[1]->mainButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 1));
    EXPECT_TRUE(player());
}

TEST_F(LevelSelect, TheBackButtonReturnsToTheMainMenu) {
    select->backButton->onClick.Invoke();
    Settle();
    // The whole stack is compared, so the level select must have left it and not merely be covered
    // by the main menu.
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Main(Clone)"}));
}

}  // namespace
}  // namespace flow_test
