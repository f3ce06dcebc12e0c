// The list, page and tab widgets and the layout helpers of the menus.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "idle_animator.h"
#include "shell/menus/text_reference.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"
#include "shell/menus/ui_layout.h"
#include "shell/menus/ui_page_collection.h"
#include "shell/menus/ui_tab_collection.h"

namespace {

using engine::RectTransform;
using engine::Ref;
using engine::Vector2;

class Widgets : public ::testing::Test {
protected:
    Widgets() : world(0.1f) {
        canvas = engine::CreateUIObject("Canvas");
        canvas->GetGameObject()->AddComponent<engine::Canvas>();
        engine::Canvas::ForceUpdateCanvases();  // the root canvas covers the 1080 x 1920 screen
    }

    /// A UI object under `parent` of `size`, active or not.
    static Ref<RectTransform> Rect(const std::string& name, const Ref<RectTransform>& parent,
                                   Vector2 size = {100, 100}, bool active = true) {
        Ref<RectTransform> rect = engine::CreateUIObject(name, parent);
        rect->SetSizeDelta(size);
        rect->GetGameObject()->SetActive(active);
        return rect;
    }

    /// A cell with one clickable part.
    static Ref<UIItem> Cell(const std::string& name, const Ref<RectTransform>& parent) {
        // Created inactive, so that Shown lists a cell only after something has activated it.
        const Ref<RectTransform> rect = Rect(name, parent, {100, 100}, false);
        auto item = rect->GetGameObject()->AddComponent<UIItem>();
        auto part = std::make_shared<UIItem::Button>();
        part->button = rect->GetGameObject()->AddComponent<engine::Button>();
        item->buttons = {part};
        return item;
    }

    /// Names of the active children of `parent`, in sibling order.
    static std::vector<std::string> Shown(const Ref<RectTransform>& parent) {
        std::vector<std::string> names;
        for (engine::Transform* child : parent->ChildrenRaw())
            if (child->Owner()->ActiveSelf()) names.push_back(child->Owner()->Name());
        return names;
    }

    // Declared before canvas, so that the world is built first and destroyed last, after the Ref
    // into it.
    engine::TestWorld world;
    Ref<RectTransform> canvas;
};

// --- UICollection ---------------------------------------------------------------------------

class Collections : public Widgets {
protected:
    Collections() {
        list = Rect("List", canvas);
        cells.itemRes = Cell("Copy", list);
        cells.predefinedItems = {Cell("First", list), Cell("Second", list)};
        // Templates sit after the predefined items, as in a menu made in the editor.
        cells.itemRes->GetTransform()->SetAsLastSibling();
    }

    Ref<RectTransform> list;
    UICollection<UIItem> cells;
};

TEST_F(Collections, ACountShowsThePredefinedItemsFirstThenCopiesAndALowerCountOnlyHides) {
    // Two predefined items cover indices 0 and 1; the third element has to be a copy of itemRes.
    cells.SetCount(3);
    EXPECT_EQ(cells.Count(), 3);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"First", "Second", "Copy(Clone)"}));
    // The id is the index of the predefined item an element came from, or -1 for itemRes.
    EXPECT_EQ(cells.GetResourceId(0), 0);
    EXPECT_EQ(cells.GetResourceId(1), 1);
    EXPECT_EQ(cells.GetResourceId(2), -1);
    EXPECT_FALSE(cells.itemRes->ActiveSelf()) << "the template itself stays hidden";

    const Ref<UIItem> copy = cells[2];
    cells.SetCount(1);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"First"}));
    EXPECT_TRUE(copy) << "elements are never destroyed";
    cells.SetCount(3);
    EXPECT_EQ(cells[2], copy) << "and are shown again";
    // ElementCount covers what exists, hidden or not; it is still 3 after shrinking and growing
    // again, so no second copy was made.
    EXPECT_EQ(cells.ElementCount(), 3);
}

TEST_F(Collections, AddElementReusesAnInactiveElementOfItsTemplateAndMovesItToTheEnd) {
    cells.SetCount(0);
    // The argument is a template id as GetResourceId reports it: 0 and up for a predefined item,
    // -1 for itemRes.
    const Ref<UIItem> first = cells.AddElement(0);
    EXPECT_EQ(first, cells.predefinedItems[0]) << "the inactive predefined item 0 is reused";
    EXPECT_EQ(cells[0], first);
    EXPECT_EQ(cells.Count(), 1);

    const Ref<UIItem> second = cells.AddElement(1);
    const Ref<UIItem> copy = cells.AddElement(-1);
    // First is in use by now, so the predefined item itself serves as a template; its copy keeps
    // id 0.
    const Ref<UIItem> another = cells.AddElement(0);
    EXPECT_NE(another, first) << "no inactive element of template 0 is left: a copy is made";
    EXPECT_EQ(cells.GetResourceId(3), 0);
    EXPECT_EQ(Shown(list),
              (std::vector<std::string>{"First", "Second", "Copy(Clone)", "First(Clone)"}));
    cells.ReverseOrder();
    EXPECT_EQ(Shown(list),
              (std::vector<std::string>{"First(Clone)", "Copy(Clone)", "Second", "First"}));
}

// No itemRes is set, so the single predefined item is the upper limit: nothing could supply a
// second element.
TEST_F(Collections, MoreElementsThanCanExistIsARangeError) {
    UICollection<UIItem> fixed;
    fixed.predefinedItems = {Cell("Only", list)};
    fixed.SetCount(1);
    EXPECT_THROW(fixed.SetCount(2), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(fixed.SetCount(-1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(fixed[1], engine::ArgumentOutOfRangeException);
}

// --- UIItem ---------------------------------------------------------------------------------

TEST_F(Widgets, AStateAskedForBeforeTheAnimatorIsReadyPlaysOnceItIsThenTheCellRests) {
    const Ref<UIItem> item = Cell("Cell", canvas);
    const auto animator = menus_test::IdleAnimator(item->GetGameObject(), {"Normal", "Chosen"});
    item->animator = animator;
    // SetState takes an index into this list, so 1 means "Chosen".
    item->states = {engine::Animator::StringToHash("Normal"),
                    engine::Animator::StringToHash("Chosen")};
    item->GetGameObject()->SetActive(true);

    item->SetState(1);
    EXPECT_EQ(item->CurrentState(), 1);
    // The request is kept, not dropped: CurrentState answers 1 already, and the cell stays enabled
    // to play it later.
    world.Step(2);
    EXPECT_TRUE(item->Enabled()) << "waits while the animator is not ready";
    animator->SetEnabled(true);
    world.Step();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Chosen"));
    // One frame plays the state, the next finds nothing pending and leaves the cell disabled.
    world.Step();
    EXPECT_FALSE(item->Enabled()) << "nothing waits any more";
}

TEST_F(Widgets, ACopiedCellReportsClicksOfItsOwnParts) {
    UICollection<UIItem> cells;
    cells.itemRes = Cell("Cell", canvas);
    cells.SetCount(2);
    std::vector<std::string> clicks;
    for (int32_t i = 0; i < 2; ++i) {
        // The tag tells the copies apart. The handler reports the item given by the event, so
        // "11:0" means copy 1 (10 + 1), part 0; a part still tied to the template or to the other
        // copy would give another tag.
        cells[i]->tag = 10 + i;
        cells[i]->buttons[0]->OnClick += [&](Ref<UIItem> item, int32_t part) {
            clicks.push_back(std::to_string(item->tag) + ":" + std::to_string(part));
        };
    }
    cells[1]->buttons[0]->button->onClick.Invoke();
    EXPECT_EQ(clicks, (std::vector<std::string>{"11:0"}));
}

// --- UIPageCollection and UIPageTabs ----------------------------------------------------------

class Pages : public Widgets {
protected:
    // The object stays inactive while its fields are filled in, so the collection wakes with
    // template, button and callback in place; the page count is set after that.
    Pages() {
        const Ref<RectTransform> rect = Rect("Pages", canvas, {100, 100}, false);
        pages = rect->GetGameObject()->AddComponent<UIPageCollection>();
        left = Rect("Left", canvas)->GetGameObject()->AddComponent<engine::Button>();
        pages->leftButton = left;
        pages->pageResources = {Rect("Page", rect)};
        pages->currentPageChanged = [this](Ref<UIPageCollection>, int32_t from, int32_t to) {
            changes.push_back(std::to_string(from) + ">" + std::to_string(to));
        };
        rect->GetGameObject()->SetActive(true);
        pages->SetPageCount(3);
    }

    /// A drag of `dx` screen pixels, the pointer moving during one frame of `seconds`.
    void Drag(float dx, float seconds) {
        auto data = std::make_shared<engine::PointerEventData>();
        data->position = Vector2(540 + dx, 960);
        data->delta = Vector2(dx, 0);
        pages->OnDrag(data);
        // The distance comes from the event, the time from this frame, so tests read the velocity
        // after the step.
        world.StepSeconds(seconds);
    }
    void Begin() { pages->OnBeginDrag(std::make_shared<engine::PointerEventData>()); }
    void End() { pages->OnEndDrag(std::make_shared<engine::PointerEventData>()); }

    Ref<UIPageCollection> pages;
    Ref<engine::Button> left;
    std::vector<std::string> changes;
};

TEST_F(Pages, PagesSitSideBySideAroundTheProgress) {
    pages->SetProgress(0.25f);
    for (int32_t i = 0; i < 3; ++i) {
        const auto page = pages->GetPage<RectTransform>(i);
        // Pages are 100 wide, so progress 0.25 puts them at -25, 75 and 175.
        EXPECT_FLOAT_EQ(page->AnchoredPosition().x, 100.0f * (static_cast<float>(i) - 0.25f)) << i;
        EXPECT_TRUE(page->GetGameObject()->ActiveSelf());
    }
    EXPECT_EQ(pages->CurrentPage(), 0);
    EXPECT_FALSE(left->Interactable()) << "nothing lies left of page 0";
    pages->ScrollLeft();
    world.Step(5);
    EXPECT_EQ(pages->CurrentProgress(), 0.25f) << "scrolling left from page 0 does nothing";

    pages->SetPageCount(1);
    EXPECT_EQ(pages->PageCount(), 1);
    world.Step();
    EXPECT_EQ(pages->GetTransform()->ChildCount(), 2) << "the template and one page are left";
}

TEST_F(Pages, AReleaseSnapsToThePageAheadOfTheDragAndComesToRestOnIt) {
    // 0.9 is nearest to page 1, which yields the first recorded change, "0>1".
    pages->SetProgress(0.9f);
    Begin();
    // Dragging left raises the progress: 540 of 1080 pixels is half a page, so 0.9 becomes 1.4.
    Drag(-540, 0.25f);  // half a canvas width in a quarter second: 2 pages per second
    EXPECT_FLOAT_EQ(pages->CurrentProgress(), 1.4f);
    EXPECT_FLOAT_EQ(pages->ProgressVelocity(), 2.0f);
    End();
    // After the release the remaining way is covered in 0.3 s: two frames leave the progress short
    // of 2, and the third lands on it exactly, with the velocity back at zero.
    world.StepSeconds(0.1f);
    world.StepSeconds(0.1f);
    EXPECT_LT(pages->CurrentProgress(), 2.0f);
    world.StepSeconds(0.1f);
    EXPECT_EQ(pages->CurrentProgress(), 2.0f) << "1.4 + 2 x 0.3 / 2 rounds to 2";
    EXPECT_EQ(pages->ProgressVelocity(), 0.0f);
    EXPECT_EQ(pages->CurrentPage(), 2);
    EXPECT_EQ(changes, (std::vector<std::string>{"0>1", "1>2"}));
}

TEST_F(Pages, AReleaseAtRestOnAHalfGoesToTheEvenPage) {
    // Halves round to the even neighbour: 0.5 goes to 0 and 1.5 to 2. Beyond the ends the result
    // is clamped: 2.9 would round to 3 but 2 is the last page, and -0.7 gives 0 rather than -1.
    for (const auto& [at, page] : {std::pair{0.5f, 0}, {1.5f, 2}, {2.9f, 2}, {-0.7f, 0}}) {
        pages->SetProgress(at);
        Begin();
        End();
        world.RunFor(0.3f);
        EXPECT_EQ(pages->CurrentProgress(), static_cast<float>(page)) << at;
    }
}

TEST_F(Pages, AFrameWithoutTimeLeavesTheDragVelocityFinite) {
    Begin();
    // 108 pixels are a tenth of the 1080 wide canvas. A frame of zero seconds offers nothing to
    // divide by, so the velocity must stay 0 instead of becoming infinite.
    Drag(-108, 0.0f);
    EXPECT_TRUE(std::isfinite(pages->ProgressVelocity()));
    EXPECT_EQ(pages->ProgressVelocity(), 0.0f);
    // The distance of the timeless drag is not carried over: 0.1 / 0.25 gives 0.4, whereas both
    // drags together would give 0.8.
    Drag(-108, 0.25f);
    EXPECT_FLOAT_EQ(pages->ProgressVelocity(), 0.4f) << "a tenth of a page in a quarter second";
}

TEST_F(Pages, TabsFollowThePagesAndTheCurrentPage) {
    const Ref<RectTransform> strip = Rect("Tabs", canvas, {100, 100}, false);
    auto tabs = strip->GetGameObject()->AddComponent<UIPageTabs>();
    tabs->pageCollection = pages;
    // One predefined tab and no itemRes: SetCount alone would refuse three items here, so the
    // further tabs have to be copies of this one.
    tabs->tabs.predefinedItems = {Cell("Tab", strip)};
    strip->GetGameObject()->SetActive(true);
    // Tabs are brought in line with the pages during a frame, hence the step here and after the
    // page count changes below.
    world.Step();
    ASSERT_EQ(tabs->tabs.Count(), 3);
    EXPECT_EQ(tabs->SelectedTab(), 0);
    const auto states = [&] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < tabs->tabs.Count(); ++i)
            out.push_back(tabs->tabs[i]->CurrentState());
        return out;
    };
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 0, 0}));

    tabs->tabs[2]->buttons[0]->button->onClick.Invoke();
    world.RunFor(0.4f);
    EXPECT_EQ(pages->CurrentPage(), 2) << "a tab's click snaps to its page";
    EXPECT_EQ(states(), (std::vector<int32_t>{0, 0, 1}));

    pages->SetPageCount(4);
    world.Step();
    EXPECT_EQ(tabs->tabs.Count(), 4) << "a page added is a tab added";
    EXPECT_EQ(states(), (std::vector<int32_t>{0, 0, 1, 0}));
    tabs->tabs[3]->buttons[0]->button->onClick.Invoke();
    world.RunFor(0.4f);
    EXPECT_EQ(pages->CurrentPage(), 3) << "the rebuilt tab holds one click handler";
}

// --- UITabCollection --------------------------------------------------------------------------

TEST_F(Widgets, TabsShowTheirPanelOneAtATimeAndAnnounceEachSelection) {
    const Ref<RectTransform> rect = Rect("Tabs", canvas, {100, 100}, false);
    auto tabs = rect->GetGameObject()->AddComponent<UITabCollection>();
    rect->GetGameObject()->SetActive(true);
    std::vector<int32_t> heard;
    tabs->OnSelectionChange += [&](Ref<UITabCollection>, int32_t tab) { heard.push_back(tab); };
    // The collections are authored; the test reaches them as stored fields.
    auto& field = *engine::TypeOf<UITabCollection>().FindField("_tabs");
    auto& tabList = *static_cast<UICollection<UIItem>*>(field.Address(tabs.Get()));
    auto& contentField = *engine::TypeOf<UITabCollection>().FindField("_contents");
    auto& contents = *static_cast<UICollection<RectTransform>*>(contentField.Address(tabs.Get()));
    tabList.itemRes = Cell("Tab", rect);
    contents.itemRes = Rect("Panel", rect, {100, 100}, false);

    // Setting the count also selects tab 0, which is the first entry heard.
    tabs->SetCount(3);
    EXPECT_EQ(tabs->SelectedTab(), 0);
    // Shown lists active objects alone: three tabs, but one panel, that of the selected tab.
    EXPECT_EQ(Shown(rect),
              (std::vector<std::string>{"Tab(Clone)", "Tab(Clone)", "Tab(Clone)", "Panel(Clone)"}));
    tabs->Tabs()[2]->buttons[0]->button->onClick.Invoke();
    EXPECT_EQ(tabs->SelectedTab(), 2);
    EXPECT_TRUE(tabs->Contents()[2]->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(tabs->Contents()[0]->GetGameObject()->ActiveSelf());
    EXPECT_EQ(tabs->Tabs()[2]->CurrentState(), 1);
    EXPECT_EQ(tabs->Tabs()[0]->CurrentState(), 0);
    tabs->Tabs()[2]->buttons[0]->button->onClick.Invoke();
    tabs->SelectTab(2);
    EXPECT_EQ(heard, (std::vector<int32_t>{0, 2})) << "selecting the selected tab is no change";
}

// --- Layout helpers ---------------------------------------------------------------------------

TEST_F(Widgets, TheAspectScalerFitsIntoOrCoversItsParent) {
    const Ref<RectTransform> parent = Rect("Parent", canvas, {300, 300});
    // The parent allows 300 / 100 = 3 across and 300 / 50 = 6 down: fitting takes the smaller so
    // that nothing sticks out, covering takes the larger so that no gap is left.
    for (const auto& [mode, scale] : {std::pair{UIAspectScaler::AspectMode::FitInParent, 3.0f},
                                      {UIAspectScaler::AspectMode::EnvelopeParent, 6.0f}}) {
        const Ref<RectTransform> rect = Rect("Art", parent, {100, 50});
        // Starts off-centre, so the zero position checked below must come from the scaler.
        rect->SetAnchoredPosition({40, 40});
        auto scaler = rect->GetGameObject()->AddComponent<UIAspectScaler>();
        scaler->SetAspectMode(mode);
        EXPECT_EQ(rect->LocalScale(), engine::Vector3(scale, scale, scale));
        EXPECT_EQ(rect->AnchoredPosition(), Vector2::Zero);
        EXPECT_EQ(rect->AnchorMin(), Vector2(0.5f, 0.5f));
        scaler->SetAspectMode(UIAspectScaler::AspectMode::None);
        EXPECT_EQ(scaler->Tracker().Count(), 0);
    }
}

TEST_F(Widgets, TheFitterTakesThePreferredSizeButNotLessThanItsMinimums) {
    const Ref<RectTransform> parent = Rect("Parent", canvas, {400, 200});
    const Ref<RectTransform> rect = Rect("Label", parent);
    auto text = rect->GetGameObject()->AddComponent<engine::Text>();
    text->SetFontSize(20);
    text->SetText("twelve chars");  // 12 x 10 wide, 20 high
    auto fitter = rect->GetGameObject()->AddComponent<ContentSizeFitterPlus>();
    fitter->SetHorizontalFitMode(ContentSizeFitterPlus::FitMode::PreferredSize);
    fitter->SetVerticalFitMode(ContentSizeFitterPlus::FitMode::PreferredSize);
    // The layout is rebuilt at once, so each check sees the size that the latest setting produces
    // without stepping a frame.
    const auto size = [&] {
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
        return rect->GetRect().Size();
    };
    EXPECT_EQ(size(), Vector2(120, 20));
    // The width of 120 is below 150 and gets raised; a minimum of 0 leaves the height at 20.
    fitter->SetMinSize({150, 0});
    EXPECT_EQ(size(), Vector2(150, 20));
    // The ratio is taken of the parent: 0.5 x 200 = 100 beats the preferred 20, while ratio 0
    // leaves the width to the 150 from before.
    fitter->SetMinSizeRatio({0, 0.5f});
    EXPECT_EQ(size(), Vector2(150, 100)) << "half the parent's height";
    fitter->SetVerticalFitMode(ContentSizeFitterPlus::FitMode::Unconstrained);
    // 33 lies below the ratio's 100, so the minimum is off too on an unconstrained axis.
    rect->SetSizeDelta({150, 33});
    EXPECT_EQ(size(), Vector2(150, 33)) << "an unconstrained axis is left alone";
}

TEST_F(Widgets, ATextReferenceWritesANewStringToEveryComponent) {
    auto plain = Rect("Plain", canvas)->GetGameObject()->AddComponent<engine::Text>();
    auto rich = Rect("Rich", canvas)->GetGameObject()->AddComponent<engine::Text>();
    TextReference label;
    label.texts = {plain};
    label.richTexts = {rich};
    label.SetText("x 12");
    EXPECT_EQ(plain->GetText(), "x 12");
    EXPECT_EQ(rich->GetText(), "x 12");
    // Changed behind the label's back to make a write visible: the label compares with the string
    // it last set, not with what the component shows.
    plain->SetText("changed elsewhere");
    label.SetText("x 12");
    EXPECT_EQ(plain->GetText(), "changed elsewhere") << "the same string again touches nothing";
}

}  // namespace
