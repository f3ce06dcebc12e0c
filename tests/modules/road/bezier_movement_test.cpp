// The Bezier path mover: what each mode does at the path's ends, a mover without bodies,
// added bodies past the end of an open path, steps of no time, refused damping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics2d/rigidbody2d.h"
#include "modules/road/bezier_movement_component.h"
#include "tests/modules/module_fixtures.h"

namespace bezier_test {

/// Records the outputs of the mover with the body index they carry.
class EndListener : public ComponentDefinition<EndListener> {
public:
    class Data : public BaseComponent {
    public:
        std::vector<std::string> ends;
        void Start(const InitArgs&) override {}
        engine::Any HandleInput(ILogicComponent*, int32_t index,
                                const engine::Any& input) override {
            // Written as "input:body", so "2:0" means that the mover's second output fired for
            // body 0. This works because Mover links output 1 to input 1 and output 2 to input 2.
            ends.push_back(std::to_string(index) + ":" + std::to_string(input.Get<int32_t>()));
            return {};
        }
        LEVEL_COMPONENT(EndListener, BaseComponent)
    };
};

namespace {

using Mode = BezierMovementComponent::Data::Mode;
using State = BezierMovementComponent::Data::PlayState;
using engine::Vector3;

/// A mover along an open straight path from (0, 0) to (1, 0) (length estimate 1.5), reporting
/// its ends to key 1.
std::string Mover(const std::string& mode, bool linked = true) {
    // The control points lie at one and two thirds of the way, which makes the position linear in
    // the path parameter: parameter 0.25 is at x = 0.25. Without `linked` the connection list is
    // empty and the listener hears nothing.
    return std::string(R"({"0": {"definition": "BezierMovementComponent", "mode": ")") + mode +
           R"(", "path": {"points": {"count": 2, "array": [
               {"position": [0, 0, 0], "rightControl": [0.333333, 0, 0]},
               {"position": [1, 0, 0], "leftControl": [0.666667, 0, 0]}]}},
           "connections": [)" +
           (linked ? R"({"output": 1, "input": 1, "target": 1},
                        {"output": 2, "input": 2, "target": 1})"
                   : "") +
           R"(]}, "1": {"definition": "EndListener"}})";
}

class BezierMovement : public module_test::LevelTest {
protected:
    engine::Ref<engine::Rigidbody2D> Body() {
        const auto body = engine::GameObject::Create("moved")->AddComponent<engine::Rigidbody2D>();
        // Without gravity the mover alone decides where the body goes.
        body->SetGravityScale(0.0f);
        return body;
    }
};

TEST_F(BezierMovement, EachModeMeetsThePathsEndsItsOwnWay) {
    const struct {
        const char* mode;
        std::vector<std::string> ends;
        State state;
        // How far the path has been shifted for the body. ContinueFromEnd starts the next lap
        // where the last one ended, so two laps over a path of length 1 add up to 2; the other
        // modes stay on the original path.
        float offsetX;
    } cases[] = {
        {"Normal", {"1:0"}, State::Stopped, 0.0f},
        {"Loop", {"1:0", "2:0"}, State::Forward, 0.0f},  // back, then forth again
        {"ContinueFromEnd", {"1:0", "1:0"}, State::Forward, 2.0f},
        {"ResetOnFinish", {"1:0", "1:0"}, State::Forward, 0.0f},
    };
    for (const auto& c : cases) {
        engine::LogCapture quiet;
        PlayComponents(Mover(c.mode));
        world.Step();
        const auto mover = Get<BezierMovementComponent::Data>(0);
        EXPECT_EQ(mover->AddBody(Body(), 0.0f), 0);
        (void)Send(0, 1);
        // 0.06 of the estimate of 1.5 per step: an end each 25 steps.
        world.Step(60);
        // The 60 steps reach ends at steps 25 and 50, so each mode that goes on meets two ends and
        // is then in the middle of a third pass, while Normal has met one and stopped.
        const auto& body = mover->Bodies()[0];
        EXPECT_EQ(Get<EndListener::Data>(1)->ends, c.ends) << c.mode;
        EXPECT_EQ(body.State(), c.state) << c.mode;
        EXPECT_EQ(body.IsPlaying(), c.state != State::Stopped) << c.mode;
        EXPECT_NEAR(body.Offset().x, c.offsetX, 1e-5f) << c.mode;
    }
}

TEST_F(BezierMovement, ABodyReachesFullSpeedAtOnceAndStepsOfNoTimeChangeNothing) {
    PlayComponents(Mover("Normal"));
    world.Step();
    const auto mover = Get<BezierMovementComponent::Data>(0);
    const auto moved = Body();
    (void)mover->AddBody(moved, 0.0f);
    (void)Send(0, 1);
    world.Step();
    EXPECT_EQ(mover->Bodies()[0].Speed(), 3.0f) << "infinite damping: instant";
    // A step of zero length must keep the speed as it is instead of deriving a new one from a
    // division by the step.
    world.StepSeconds(0.0f);
    EXPECT_EQ(mover->Bodies()[0].Speed(), 3.0f);
    (void)Send(0, 3);  // stop
    engine::Time::SetFixedDeltaTime(0.02f);
    world.StepSeconds(0.0f);
    // The stop command is pending during this empty step. A 0 / 0 here would leave NaN in the
    // speed and carry it into the body's velocity, where later steps could not get rid of it.
    EXPECT_FALSE(std::isnan(mover->Bodies()[0].Speed()));
    EXPECT_FALSE(std::isnan(moved->Velocity().x));
    world.Step();
    EXPECT_FALSE(mover->Bodies()[0].IsPlaying()) << "stopped at once at the next step";
}

TEST_F(BezierMovement, WithoutBodiesCommandsDoNothingAndAddedBodiesClampToTheEnd) {
    engine::LogCapture log;
    PlayComponents(Mover("Normal", false));
    world.Step();
    EXPECT_TRUE(log.Contains("There is no rigidbody connected to the BezierMovementComponent"));
    // The commands are sent while the body list is empty and must neither fail nor create an
    // entry.
    for (const int32_t input : {1, 2, 3, 4, 5}) (void)Send(0, input);
    (void)Send(0, 6, 1.0f);
    const auto mover = Get<BezierMovementComponent::Data>(0);
    EXPECT_TRUE(mover->Bodies().empty());

    const auto late = Body();
    // AddBody returns the index of the new body, which the calls below use. On this open path of
    // two points the normalized time ends at 0.5, so 0.75 is cut back to it and puts the body at x
    // = 1, while 0.25 further down is kept.
    EXPECT_EQ(mover->AddBody(late, 0.75f), 0);
    EXPECT_NEAR(mover->GetNormalizedTime(0), 0.5f, 1e-6f) << "the end of the open path";
    EXPECT_NEAR(late->Position().x, 1.0f, 1e-4f);
    EXPECT_EQ(mover->AddBody(Body(), 0.25f), 1);
    EXPECT_NEAR(mover->GetNormalizedTime(1), 0.25f, 1e-6f);

    (void)Send(0, 0, 5.0f);
    (void)Send(0, 1);
    // Input 0 selected index 5 while only bodies 0 and 1 exist, so the play command that followed
    // reached neither.
    EXPECT_FALSE(mover->Bodies()[0].IsPlaying()) << "a selection past the bodies does nothing";
    (void)Send(0, 7, -1.0f);
    // The negative value is refused and logged even while the selection matches no body.
    EXPECT_TRUE(log.Contains("Damping should be positive number!"));
    (void)Send(0, 0, -1.0f);
    (void)Send(0, 7, 2.0f);
    // Selection -1 is not out of range like 5: the damping reaches body 1.
    EXPECT_EQ(mover->Bodies()[1].Damping(), 2.0f);
    // Unlike the inputs, a direct call with an index past the bodies throws.
    EXPECT_THROW(mover->SetSpeed(2, 1.0f), engine::ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace bezier_test

LEVEL_COMPONENT_DEFINE(bezier_test::EndListener)
