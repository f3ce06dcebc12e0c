/*
 * Checks that a drag is handed to another component only when it starts in the configured
 * direction. The fixture puts a redirector over the whole touch area and an event log on a second
 * object. Simulated fingers then press, move and lift, and the log shows which events arrived and
 * in what order.
 */
#include "shell/controls/drag_input_redirector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tests/shell/controls/touch_fixture.h"

namespace controls_test {
namespace {

/// Logs the drag events handed to it.
class DragLog : public engine::Behaviour,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
public:
    std::vector<std::string> log;
    void OnBeginDrag(const engine::PointerEvent&) override { log.push_back("begin"); }
    void OnDrag(const engine::PointerEvent&) override { log.push_back("drag"); }
    void OnEndDrag(const engine::PointerEvent&) override { log.push_back("end"); }
};

class DragInputRedirectorTest : public TouchTest {
protected:
    DragInputRedirectorTest() {
        // A low threshold lets moves of a few pixels count as drags.
        events->SetPixelDragThreshold(2);
        redirector = Control<DragInputRedirector>("Redirector", 0, 0, 1024, 2048);
        redirector->redirectCase = DragInputRedirector::RedirectCase::HorizontalMove;
        auto other = engine::GameObject::Create("Carousel");
        target = other->AddComponent<DragLog>();
        redirector->targetComponent = target;
        // A second log is disabled, so the target itself stays enabled and can receive events.
        redirector->componentToDisable = other->AddComponent<DragLog>();
    }

    Ref<DragInputRedirector> redirector;
    Ref<DragLog> target;
};

TEST_F(DragInputRedirectorTest, OnlyADragStartingInItsDirectionIsHandedOn) {
    Down(0, {500, 500});
    Move(0, {503, 503});  // a tie counts as vertical
    // The direction is decided once per press; this clearly horizontal move comes too late.
    Move(0, {540, 503});
    Up(0);
    EXPECT_TRUE(target->log.empty()) << "neither the start nor the rest is passed on";

    Down(0, {500, 500});
    Move(0, {505, 501});
    EXPECT_FALSE(redirector->componentToDisable->Enabled()) << "off while the redirect runs";
    Move(0, {520, 540});
    Up(0);
    // The first move brings both begin and drag. The second is mostly vertical but still passed
    // on.
    EXPECT_EQ(target->log, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
    EXPECT_TRUE(redirector->componentToDisable->Enabled());

    Ref<DragLog> asLog;
    EXPECT_TRUE(redirector->TryCastTarget(asLog));
    Ref<DragInputRedirector> asRedirector;
    EXPECT_FALSE(redirector->TryCastTarget(asRedirector));
}

}  // namespace
}  // namespace controls_test
