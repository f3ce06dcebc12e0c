/*
 * Feeds injected touches and mouse input through the event system and checks which objects receive
 * which events, in what order. Each test creates the event system with Events(), builds boxes on
 * canvases, injects input and then steps the world, since the input takes effect during a step.
 * Listeners append to one vector owned by the test, so a single comparison covers both the
 * receivers and the order. Two of the raycaster tests skip input and call RaycastAll directly with
 * a screen position.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "ui_world.h"

using engine::InputInjector;
using engine::PointerEvent;
using engine::Vector2;

namespace {

/// Logs every pointer event it receives as "name:event" (drags with their delta).
class Listener : public engine::Behaviour,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IInitializePotentialDragHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
public:
    // Borrowed from the test, not owned. While it is null, events are dropped silently.
    std::vector<std::string>* log = nullptr;
    // Off by default, so tests about presses and drags don't have to list the enter and exit
    // events that come with them.
    bool logHover = false;

    void OnPointerDown(const PointerEvent&) override { Add("down"); }
    void OnPointerUp(const PointerEvent&) override { Add("up"); }
    void OnPointerClick(const PointerEvent& e) override {
        // The count is part of the entry, so a second quick click reads "click2" and can't be
        // mistaken for a repeated first one.
        Add("click" + std::to_string(e->clickCount));
    }
    void OnPointerEnter(const PointerEvent&) override {
        if (logHover) Add("enter");
    }
    void OnPointerExit(const PointerEvent&) override {
        if (logHover) Add("exit");
    }
    void OnInitializePotentialDrag(const PointerEvent&) override { Add("potential"); }
    void OnBeginDrag(const PointerEvent&) override { Add("begin"); }
    void OnDrag(const PointerEvent& e) override {
        // The cast drops fractions, which keeps the expected strings free of float formatting: a
        // delta of (20, 0) is logged as "drag(20,0)".
        Add("drag(" + std::to_string(static_cast<int>(e->delta.x)) + "," +
            std::to_string(static_cast<int>(e->delta.y)) + ")");
    }
    void OnEndDrag(const PointerEvent&) override { Add("end"); }

private:
    void Add(const std::string& what) {
        if (log) log->push_back(Name() + ":" + what);
    }
};

// Makes the image's object a receiver of pointer events. The listener is returned so that a caller
// can also turn on hover logging.
engine::Ref<Listener> Listen(const engine::Ref<engine::Image>& image,
                             std::vector<std::string>& log) {
    auto listener = image->GetGameObject()->AddComponent<Listener>();
    listener->log = &log;
    return listener;
}

// Presses and lifts finger 0 with a step after each, so that the press and the release are seen in
// separate frames. The click has been delivered by the time this returns. Two calls in a row are
// close enough in time to count as a double click.
void Tap(ui_test::UIWorld& world, const Vector2& at) {
    InputInjector::TouchDown(0, at);
    world.Step();
    InputInjector::TouchUp(0);
    world.Step();
}

}  // namespace

// Queries the raycaster at fixed points and compares the names of all hits, topmost first. Boxes
// overlap on purpose: (350, 350) lies in "child", which spans 300 to 400 on both axes, and in
// "back", but outside "front", which ends at 200.
TEST(GraphicRaycaster, HitsComeInDrawingOrderAcrossCanvases) {
    ui_test::UIWorld world;
    auto events = world.Events();
    auto low = world.OverlayCanvas("low", 0);
    auto high = world.OverlayCanvas("high", 5);
    auto lowT = low->GetGameObject()->GetTransform();
    auto back = ui_test::UIWorld::ImageBox("back", lowT, 0, 0, 500, 500);
    auto front = ui_test::UIWorld::ImageBox("front", lowT, 100, 100, 100, 100);
    auto child = ui_test::UIWorld::ImageBox("child", back->GetTransform(), 300, 300, 100, 100);
    auto top =
        ui_test::UIWorld::ImageBox("top", high->GetGameObject()->GetTransform(), 0, 400, 200, 200);
    const struct {
        Vector2 point;
        std::vector<std::string> order;
    } cases[] = {
        {{150, 150}, {"front", "back"}},  // a later sibling draws over an earlier one
        {{350, 350}, {"child", "back"}},  // children draw over their parent
        {{150, 450}, {"top", "back"}},    // a higher sorting order draws over everything
        {{700, 700}, {}},
    };
    for (const auto& c : cases) {
        engine::PointerEventData data;
        data.position = c.point;
        std::vector<engine::RaycastResult> hits;
        events->RaycastAll(data, hits);
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h.gameObject->Name());
        EXPECT_EQ(names, c.order) << c.point.ToString();
    }
}

// Stacks two boxes of equal size on two canvases, so every press at (50, 50) could reach either.
// Each row changes at most one switch from the first row, and the log tells whether the upper box
// took the press, let it through to the lower one, or swallowed it.
TEST(GraphicRaycaster, TargetsGroupsAndSwitchedOffRaycastersLetPressesThrough) {
    ui_test::UIWorld world;
    world.Events();
    std::vector<std::string> log;
    auto low = world.OverlayCanvas("low", 0);
    auto high = world.OverlayCanvas("high", 1);
    auto below =
        ui_test::UIWorld::ImageBox("below", low->GetGameObject()->GetTransform(), 0, 0, 400, 400);
    auto above =
        ui_test::UIWorld::ImageBox("above", high->GetGameObject()->GetTransform(), 0, 0, 400, 400);
    Listen(below, log);
    Listen(above, log);
    auto group = above->GetGameObject()->AddComponent<engine::CanvasGroup>();
    const struct {
        const char* name;
        bool raycastTarget, blocks, interactable, raycasterOn;
        std::vector<std::string> expected;
    } cases[] = {
        {"the top image takes it",
         true,
         true,
         true,
         true,
         {"above:down", "above:potential", "above:up", "above:click1"}},
        {"not a raycast target",
         false,
         true,
         true,
         true,
         {"below:down", "below:potential", "below:up", "below:click1"}},
        {"group lets raycasts through",
         true,
         false,
         true,
         true,
         {"below:down", "below:potential", "below:up", "below:click1"}},
        {"group not interactable blocks and delivers nothing", true, true, false, true, {}},
        {"raycaster switched off",
         true,
         true,
         true,
         false,
         {"below:down", "below:potential", "below:up", "below:click1"}},
    };
    for (const auto& c : cases) {
        // All four switches are written for every row, so no row inherits a setting from the one
        // before.
        above->SetRaycastTarget(c.raycastTarget);
        group->SetBlocksRaycasts(c.blocks);
        group->SetInteractable(c.interactable);
        high->GetComponent<engine::GraphicRaycaster>()->SetEnabled(c.raycasterOn);
        log.clear();
        Tap(world, {50, 50});
        EXPECT_EQ(log, c.expected) << c.name;
        // Without this pause the next tap could be logged as "click2", while every row that
        // expects a click expects "click1".
        world.RunFor(0.5f);  // no double click across rows
    }
}

// The click counter is a running total, so each expectation includes the clicks before it: 1 after
// the touch, 2 after the mouse, and still 2 after each of the three attempts that must not click.
TEST(Button, AClickFiresOnClickOnceAndOnlyWhenPressAndReleaseMeet) {
    ui_test::UIWorld world;
    world.Events();
    auto canvas = world.OverlayCanvas();
    int clicks = 0;
    auto button = ui_test::UIWorld::ButtonBox(canvas->GetGameObject()->GetTransform(), 100, 100,
                                              200, 100, clicks);

    Tap(world, {150, 150});
    EXPECT_EQ(clicks, 1) << "touch";

    // The button spans 100 to 300 across and 100 to 200 up, so the mouse is over it here. It stays
    // there for the right button below, where the mouse button's index is the one difference.
    InputInjector::MouseMove({200, 120});
    InputInjector::MouseDown(0);
    world.Step();
    EXPECT_TRUE(button->IsPressed());
    InputInjector::MouseUp(0);
    world.Step(2);
    EXPECT_EQ(clicks, 2) << "mouse";
    EXPECT_FALSE(button->IsPressed());

    InputInjector::MouseDown(1);  // the right button does not click
    InputInjector::MouseUp(1);
    world.Step(2);
    EXPECT_EQ(clicks, 2);

    // The press finds nothing at (500, 500), so there is no pressed object for the release over
    // the button to match.
    InputInjector::TouchDown(0, {500, 500});  // pressed outside, released on the button
    world.Step();
    InputInjector::TouchMove(0, {150, 150});
    world.Step();
    InputInjector::TouchUp(0);
    world.Step();
    EXPECT_EQ(clicks, 2);

    button->SetInteractable(false);
    Tap(world, {150, 150});
    EXPECT_EQ(clicks, 2) << "not interactable";
}

// Checks the full order of events for a drag and for a press that moves too little to become one.
// In the drag, the up event arrives before the end event and no click follows.
TEST(EventSystem, ADragPastTheThresholdBeginsDragsEndsAndDoesNotClick) {
    ui_test::UIWorld world;
    auto events = world.Events();
    std::vector<std::string> log;
    auto canvas = world.OverlayCanvas();
    auto pad = ui_test::UIWorld::ImageBox("pad", canvas->GetGameObject()->GetTransform(), 0, 0,
                                          1000, 1000);
    Listen(pad, log);

    // The move to (105, 100) logs nothing. The next point is 25 px from the press, so the drag
    // begins and its first delta is taken from the previous position: 125 - 105 = 20. The last
    // move then gives (0, 40).
    world.TouchPath({100, 100}, {{105, 100}, {125, 100}, {125, 140}});
    const std::vector<std::string> dragged = {"pad:down",       "pad:potential",  "pad:begin",
                                              "pad:drag(20,0)", "pad:drag(0,40)", "pad:up",
                                              "pad:end"};
    EXPECT_EQ(log, dragged) << "5 px stays under the 10 px threshold";

    log.clear();
    // (104, 103) is 4 px across and 3 px up from the press, a distance of 5, so this remains a
    // click.
    world.TouchPath({100, 100}, {{104, 103}});
    EXPECT_EQ(log, (std::vector<std::string>{"pad:down", "pad:potential", "pad:up", "pad:click1"}));
    EXPECT_FALSE(events->GetPointerData(0)) << "a lifted finger is forgotten";
}

// The child is drawn over the parent and is hit first, but it has no handlers. Its events
// therefore climb to the parent, which logs them under its own name.
TEST(EventSystem, PressesGoToTheNearestHandlerUpTheHierarchyAndQuickOnesCountAsDoubleClicks) {
    ui_test::UIWorld world;
    world.Events();
    std::vector<std::string> log;
    auto canvas = world.OverlayCanvas();
    auto parent = ui_test::UIWorld::ImageBox("parent", canvas->GetGameObject()->GetTransform(), 0,
                                             0, 400, 400);
    auto child = ui_test::UIWorld::ImageBox("child", parent->GetTransform(), 0, 0, 100, 100);
    Listen(parent, log);
    Tap(world, {50, 50});
    Tap(world, {50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"parent:down", "parent:potential", "parent:up",
                                             "parent:click1", "parent:down", "parent:potential",
                                             "parent:up", "parent:click2"}));
    world.RunFor(1.0f);
    log.clear();
    Tap(world, {50, 50});
    EXPECT_EQ(log.back(), "parent:click1") << "a slow tap starts counting again";
}

// Four mouse positions give four entries. Moving from (50, 50) to (60, 50) stays inside "a" and
// adds nothing, and going straight from "a" to "b" logs the exit before the enter. The last point
// lies over neither box, which leaves the pointer over no object.
TEST(EventSystem, TheMouseEntersAndExitsWhatItHoversOver) {
    ui_test::UIWorld world;
    auto events = world.Events();
    std::vector<std::string> log;
    auto canvas = world.OverlayCanvas();
    auto a =
        ui_test::UIWorld::ImageBox("a", canvas->GetGameObject()->GetTransform(), 0, 0, 100, 100);
    auto b =
        ui_test::UIWorld::ImageBox("b", canvas->GetGameObject()->GetTransform(), 200, 0, 100, 100);
    Listen(a, log)->logHover = true;
    Listen(b, log)->logHover = true;
    for (Vector2 p : {Vector2(50, 50), Vector2(60, 50), Vector2(250, 50), Vector2(700, 700)}) {
        InputInjector::MouseMove(p);
        world.Step();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:exit", "b:enter", "b:exit"}));
    EXPECT_FALSE(events->IsPointerOverGameObject());
}

// Two fingers press one button and are lifted in the same frame. The first click destroys the
// event system while it is still working through that frame, so the second release must not
// produce another click.
TEST(EventSystem, AHandlerThatDestroysTheSystemEndsTheFrameSafely) {
    ui_test::UIWorld world;
    auto events = world.Events();
    auto canvas = world.OverlayCanvas();
    auto image = ui_test::UIWorld::ImageBox("button", canvas->GetGameObject()->GetTransform(), 0, 0,
                                            100, 100);
    auto button = image->GetGameObject()->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick += [&] {
        ++clicks;
        // DestroyImmediate takes effect inside the handler, so the system is already gone when
        // control returns to the code that raised the click.
        engine::Object::DestroyImmediate(events->GetGameObject());
    };
    InputInjector::TouchDown(0, {10, 10});
    InputInjector::TouchDown(1, {20, 20});
    world.Step();
    InputInjector::TouchUp(0);
    InputInjector::TouchUp(1);
    // The second step runs a frame with no event system present.
    world.Step(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(engine::EventSystem::Current());
}

// Compares an overlay with a camera canvas that has the higher sorting order, then checks the
// world position and distance reported for the camera canvas. The camera is never moved, so its
// canvas lies in the plane z = 10.
TEST(GraphicRaycaster, OverlaysComeBeforeCameraCanvasesWhichReportWhereTheyWereHit) {
    ui_test::UIWorld world;
    auto events = world.Events();
    auto camGo = engine::GameObject::Create("camera");
    auto camera = camGo->AddComponent<engine::Camera>();
    auto camCanvas = world.OverlayCanvas("camera canvas", 10);
    camCanvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    camCanvas->SetWorldCamera(camera);
    camCanvas->SetPlaneDistance(10);
    auto far = ui_test::UIWorld::ImageBox("far", camCanvas->GetGameObject()->GetTransform(), 0, 0,
                                          1080, 1920);
    auto overlay = world.OverlayCanvas("overlay", 0);
    auto near = ui_test::UIWorld::ImageBox("near", overlay->GetGameObject()->GetTransform(), 0, 0,
                                           100, 100);

    engine::PointerEventData data;
    data.position = {50, 50};
    std::vector<engine::RaycastResult> hits;
    events->RaycastAll(data, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->Name(), "near")
        << "an overlay draws over camera canvases whatever their order";
    EXPECT_EQ(hits[1].gameObject->Name(), "far");
    EXPECT_NEAR(hits[1].worldPosition.z, 10, 1e-3f);
    const float nearPlane = camera->NearClipPlane();  // rays start on the near plane
    EXPECT_GT(hits[1].distance, 10.0f - nearPlane) << "off-centre points lie further";

    // The centre of the 1080 x 1920 screen looks straight along the camera's axis, so the distance
    // is exactly the plane distance less the near plane, and the hit lies at x = 0. The overlay
    // box ends at 100 and is missed here.
    data.position = {540, 960};
    // The list still holds the two earlier hits. Expecting a size of 1 also checks that RaycastAll
    // replaces the contents rather than appending.
    events->RaycastAll(data, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 10 - nearPlane, 1e-3f);
    EXPECT_NEAR(hits[0].worldPosition.x, 0, 1e-3f);
}

TEST(ScrollRect, ADragThatStartsOnAButtonScrollsAndDoesNotClick) {
    ui_test::UIWorld world;
    world.Events();
    auto canvas = world.OverlayCanvas();
    auto viewport = ui_test::UIWorld::ImageBox("viewport", canvas->GetGameObject()->GetTransform(),
                                               0, 0, 400, 400);
    auto scroll = viewport->GetGameObject()->AddComponent<engine::ScrollRect>();
    // Content 1200 high starting at -800 has its top at 400, level with the viewport's. The
    // button, 800 up inside it, therefore covers screen heights 0 to 100, where the drag starts.
    auto content = ui_test::UIWorld::Box("content", viewport->GetTransform(), 0, -800, 400, 1200);
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    int clicks = 0;
    auto button = ui_test::UIWorld::ButtonBox(content, 0, 800, 400, 100, clicks);
    const float start = content->AnchoredPosition().y;
    world.TouchPath({200, 50}, {{200, 80}, {200, 130}});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsPressed()) << "the button let go when the drag began";
    // The first move, of 30 px, begins the drag and the second carries the content by the
    // remaining 50. The bound of 49 leaves room for rounding and for movement after the release.
    EXPECT_GT(content->AnchoredPosition().y, start + 49.0f);
    // The button has moved up with the content by about 50, so a tap at height 100 still lands on
    // it.
    Tap(world, {200, 100});
    EXPECT_EQ(clicks, 1) << "a tap still clicks";
}
