/*
 * Tests a dispatcher that passes presses and drags to a list of tools, chosen by rules on modifier
 * keys and mode. A tool whose onDrag returns false is released, and a drag tool can take over
 * within the same touch; a drag that no tool keeps goes to a handler on a parent object. Tools and
 * parent write to one shared log, so the tests check the order of the calls as well as who
 * received them.
 */
#include "shell/overlays/ui_editor_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/key_code.h"
#include "tests/shell/controls/touch_fixture.h"

namespace controls_test {
namespace {

using Log = std::vector<std::string>;
using Rule = UIEditorTools::ActivationRule;
using Mode = UIEditorTools::Mode;

/// Logs the drags handed to it.
class ParentDrag : public engine::Behaviour,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler {
public:
    // Points to the fixture's log, which this object does not own; it must be set before a drag
    // arrives, since both handlers write through it.
    Log* log = nullptr;
    void OnBeginDrag(const engine::PointerEvent&) override { log->push_back("parent begin"); }
    void OnDrag(const engine::PointerEvent&) override { log->push_back("parent drag"); }
};

class UIEditorToolsTest : public TouchTest {
protected:
    UIEditorToolsTest() {
        // With a threshold of 2 pixels, the tests' moves of 20 pixels count as drags.
        events->SetPixelDragThreshold(2);
        parent = Box("Panel", 0, 0, 1024, 2048);
        // The tools object fills the panel and is its child, so a drag that the dispatcher does
        // not keep can pass up to a handler on the panel.
        auto go = Box("Tools", 0, 0, 1024, 2048, parent)->GetGameObject();
        go->AddComponent<engine::Image>();
        dispatcher = go->AddComponent<UIEditorTools>();
    }

    /// A tool named `name` that logs its calls; `drags` is whether its onDrag goes on (none: no
    /// onDrag).
    UIEditorTools::Tool Logged(const std::string& name, Rule rule, const bool* drags) {
        UIEditorTools::Tool tool;
        tool.name = name;
        tool.rule = rule;
        tool.onPress = [this, name](const engine::PointerEvent&) {
            log.push_back(name + " press");
            return true;
        };
        if (drags) {
            // The name is copied but `drags` is kept as a pointer and read at each call, so the
            // bool must live as long as the tool can be called.
            tool.onDrag = [this, name, drags](const engine::PointerEvent&) {
                log.push_back(name + " drag");
                return *drags;
            };
        }
        tool.onRelease = [this, name](const engine::PointerEvent&) {
            log.push_back(name + " release");
        };
        return tool;
    }

    Ref<engine::RectTransform> parent;
    Ref<UIEditorTools> dispatcher;
    Log log;
};

TEST_F(UIEditorToolsTest, APressToolWhoseDragRefusesIsReleasedAndADragToolTakesOver) {
    const bool refuse = false, goOn = true;
    *dispatcher + Logged("shifted", {UIEditorTools::Shift, -1, Mode::Press}, nullptr) +
        Logged("press", {UIEditorTools::None, -1, Mode::Press}, &refuse) +
        Logged("drag", {UIEditorTools::None, 0, Mode::Drag}, &goOn);
    Down(0, {500, 500});
    UIEditorTools::Tool active;
    ASSERT_TRUE(dispatcher->TryGetActiveTool(events->GetPointerData(0), active));
    EXPECT_EQ(active.name, "press") << "shift is not held";
    Move(0, {520, 500});
    Move(0, {540, 500});
    Up(0);
    // The press tool refuses its first drag and is released before the drag tool is called. The
    // drag tool logs no press, because it enters through a drag, and it gets its single release
    // when the finger lifts.
    EXPECT_EQ(log, (Log{"press press", "press drag", "press release", "drag drag", "drag drag",
                        "drag drag", "drag release"}));

    log.clear();
    InputInjector::KeyDown(engine::KeyCode::RightShift);
    Down(0, {500, 500});
    Up(0);
    // The same press now reaches the shifted tool alone, and with no move in between its release
    // directly follows.
    EXPECT_EQ(log, (Log{"shifted press", "shifted release"}));
}

TEST_F(UIEditorToolsTest, ADragNoToolKeepsGoesToTheHandlerAboveAndFunctionKeysAreRefused) {
    auto above = parent->GetGameObject()->AddComponent<ParentDrag>();
    above->log = &log;
    // No tool has been added yet, so nothing in the dispatcher can take this drag.
    Down(0, {500, 500});
    Move(0, {520, 500});
    Move(0, {540, 500});
    Up(0);
    EXPECT_EQ(log, (Log{"parent begin", "parent drag"})) << "no tool: the panel drags from then on";

    // Add accepts the rule; the refusal comes only when a press makes the dispatcher evaluate it,
    // before the null callbacks matter.
    dispatcher->Add(
        {"fn", {UIEditorTools::FunctionKey, -1, Mode::Press}, nullptr, nullptr, nullptr});
    // The handler is called directly with its own event data, so the exception arrives here
    // without passing through the event system.
    auto press = std::make_shared<engine::PointerEventData>();
    try {
        dispatcher->OnPointerDown(press);
        FAIL() << "a FunctionKey rule is refused";
    } catch (const engine::NotSupportedException& error) {
        EXPECT_STREQ(error.what(), "FunctionKey is not supported.");
    }
}

}  // namespace
}  // namespace controls_test
