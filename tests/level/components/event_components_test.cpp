/*
 * Plays small JSON levels whose components send outputs by themselves, such as a timer or the
 * pointer, and checks what arrives, in which order and at which physics step. The connections lead
 * the outputs to a recorder component, which keeps the input index, value and frame of its calls.
 * A test plays the level, advances the world with Step and then reads the recorder, while Send
 * puts an input straight into a component and returns its answer. The logging component needs no
 * recorder and is judged by the captured log entries.
 */
#include "level/components/event_components.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "tests/level/components/component_fixtures.h"

namespace {

using fixtures::Recorder;

class EventComponents : public fixtures::AuthoredLevelTest, public ::testing::Test {
protected:
    /// The physics steps, counted from the level's start, at which the recorder got its inputs
    /// (one physics step per frame).
    std::vector<int32_t> Steps(const Recorder::Data& recorder) const {
        std::vector<int32_t> steps;
        // The recorder stores absolute frame numbers, which depend on how much ran earlier; taking
        // off the start frame makes them comparable with fixed values.
        for (const auto& call : recorder.calls) steps.push_back(call.frame - _startFrame);
        return steps;
    }
    // Plays a timer at key 0 whose outputs 0 to 2 go to the inputs of the same number on the
    // recorder at key 1, so a recorded index tells which threshold fired. `fields` is pasted in as
    // raw JSON members and must not be empty or have a comma at either end.
    void PlayTimer(const std::string& fields) {
        PlayComponents(R"({"0": {"definition": "TimerComponent", )" + fields +
                       R"(, "connections": [{"output": 0, "input": 0, "target": 1},
                                            {"output": 1, "input": 1, "target": 1},
                                            {"output": 2, "input": 2, "target": 1}]},
                           "1": {"definition": "Recorder"}})");
        // Taken after the play and before the first Step, so that the first physics step counts as
        // 1.
        _startFrame = engine::Time::FrameCount();
    }
    // For tests that play their level without PlayTimer. Call it between the play and the first
    // Step, or the counts come out shifted.
    void MarkStart() { _startFrame = engine::Time::FrameCount(); }

private:
    int32_t _startFrame = 0;
};

engine::Ref<engine::Camera> MainCamera(engine::Vector3 at) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<engine::Camera>();
}

}  // namespace

TEST_F(EventComponents, TimerFiresOneThresholdPerPhysicsStepAndStopsAfterTheLast) {
    // At 0.02 s a step, 1 s is reached at step 50 and 3 s at step 150. Both thresholds of 1 are
    // due at step 50, but a step fires one output at most, so the second comes at 51. The steps up
    // to 200 show that nothing follows the last.
    PlayTimer(R"("times": [1, 1, 3], "startOnAwake": true)");
    world.Step(200);
    const Recorder::Data& recorder = RecorderAt(1);
    EXPECT_EQ(recorder.Indices(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Steps(recorder), (std::vector<int32_t>{50, 51, 150}));
}

TEST_F(EventComponents, TimerRestartsFromZeroStopsAndTakesANewThreshold) {
    PlayTimer(R"("times": [0.1, 0.3], "startOnAwake": true)");
    world.Step(8);
    Send(0, 0);  // restart after output 0 at step 6 (five steps of 0.02 stay short of 0.1)
    // The restart came after step 8 and the timer again needs 6 steps to pass 0.1 s, so output 0
    // comes at step 14.
    world.Step(8);
    Send(0, 1);  // stop before 0.3 s
    world.Step(20);
    // Input 2 replaces the whole list of thresholds by the one value it carries, hence the length
    // of 1.
    Send(0, 2, 0.5f);
    ASSERT_EQ(Get<TimerComponent::Data>(0)->Times().Length(), 1);
    // This restart comes after 8 + 8 + 20 = 36 steps, and 0.5 s takes 25 more, so output 0 comes
    // at step 61.
    Send(0, 0);
    world.Step(40);
    Send(0, 2, 0.2f);
    EXPECT_EQ(Get<TimerComponent::Data>(0)->Times()[0], 0.2f) << "a single threshold is reused";
    const Recorder::Data& recorder = RecorderAt(1);
    EXPECT_EQ(recorder.Indices(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Steps(recorder), (std::vector<int32_t>{6, 14, 61}));
}

TEST_F(EventComponents, TimerWithoutThresholdsDoesNothingAndSaysSoOnce) {
    // The capture opens before the level is played, so a warning given at the start is counted.
    // Both the start on awake and the restart by input 0 meet the empty list, and one warning has
    // to cover them.
    engine::LogCapture log;
    PlayTimer(R"("times": [], "startOnAwake": true)");
    world.Step(3);
    Send(0, 0);
    world.Step(3);
    EXPECT_TRUE(RecorderAt(1).calls.empty());
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains("A timer without thresholds does not run (TimerComponent::Data"));
    EXPECT_EQ(log.Count(engine::LogType::Exception) + log.Count(engine::LogType::Error), 0u);
}

TEST_F(EventComponents, PointerFiresThePlaneHitWhilePressedAndItsPressAndRelease) {
    // Injected input is global, so it is cleared at both ends of the test; a button or pointer
    // position left over would reach other tests.
    engine::InputInjector::Reset();
    MainCamera({0, 0, -10});
    const engine::Vector2 middle(engine::Screen::Width() / 2.0f, engine::Screen::Height() / 2.0f);
    // The ray through the middle of the screen runs along the camera's axis, so from (0, 0, -10)
    // it meets the plane through `center` at (0, 0, 2).
    engine::InputInjector::MouseMove(middle);
    PlayComponents(R"({"0": {"definition": "MouseInputComponent", "center": [0, 0, 2],
        "connections": [{"output": 0, "input": 0, "target": 1},
                        {"output": 1, "input": 1, "target": 1},
                        {"output": 2, "input": 2, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    world.Step(2);
    EXPECT_TRUE(RecorderAt(1).calls.empty()) << "hovering without updateOnHover";
    engine::InputInjector::MouseDown(0);
    world.Step(4);
    engine::InputInjector::MouseUp(0);
    world.Step(3);
    const Recorder::Data& recorder = RecorderAt(1);
    // Output 0 is the hit, 1 the press and 2 the release. The four pressed steps give four hits,
    // with the press right after the first one; the release adds a single 2, and the steps after
    // it add nothing.
    EXPECT_EQ(recorder.Indices(), (std::vector<int32_t>{0, 1, 0, 0, 0, 2}));
    const engine::Vector3 hit = recorder.calls[0].value.Get<engine::Vector3>();
    EXPECT_NEAR(hit.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.z, 2.0f, 1e-4f);

    Get<MouseInputComponent::Data>(0)->updateOnHover = true;
    world.Step(2);
    // The six calls from before plus one hit for each of the two steps make 8.
    EXPECT_EQ(recorder.calls.size(), 8u) << "the hit every step, pressed or not";
    engine::InputInjector::Reset();
}

TEST_F(EventComponents, PointerWithoutMainCameraWaitsAndSaysSoOnce) {
    engine::InputInjector::Reset();
    engine::LogCapture log;
    // With updateOnHover a hit is wanted at every step, so all five steps miss the camera, yet
    // they may warn just once.
    PlayComponents(R"({"0": {"definition": "MouseInputComponent", "updateOnHover": true,
        "connections": [{"output": 0, "input": 0, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    world.Step(5);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0u);
    EXPECT_TRUE(RecorderAt(1).calls.empty());
    // The camera is looked for again as long as none was found, so both of the following steps
    // deliver a hit.
    MainCamera({0, 0, -10});
    world.Step(2);
    EXPECT_EQ(RecorderAt(1).calls.size(), 2u) << "a camera that comes later is used";
}

TEST_F(EventComponents, StartEventFiresOnceAtTheSecondPhysicsStep) {
    PlayComponents(R"({"0": {"definition": "MapEventComponent",
                             "connections": [{"output": 0, "input": 3, "target": 1}]},
                       "1": {"definition": "Recorder"},
                       "2": {"definition": "MapEventComponent"}})");
    MarkStart();
    // The event is due at step 2; the further steps would reveal a repeat. The recorded 3 is the
    // input number of the connection, not the output number.
    world.Step(10);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{3}));
    EXPECT_EQ(Steps(RecorderAt(1)), (std::vector<int32_t>{2}));
}

TEST_F(EventComponents, PositionIsTheParentNodePlusTheOffset) {
    // The parent at (1, 2, 3) plus the offset (1, 0, 0) gives (2, 2, 3). Component 2 has no
    // parent, so its position counts as it stands.
    PlayComponents(R"({
        "0": {"definition": "Node", "label": "parent", "position": [1, 2, 3]},
        "1": {"definition": "PositionComponent", "parent": 0, "position": [1, 0, 0],
              "connections": [{"output": 0, "input": 0, "target": 3}]},
        "2": {"definition": "PositionComponent", "position": [0, 0, 5]},
        "3": {"definition": "Recorder"}})");
    ASSERT_EQ(RecorderAt(3).calls.size(), 1u) << "fired at its start";
    EXPECT_TRUE(RecorderAt(3).calls[0].value.Get<engine::Vector3>() == engine::Vector3(2, 2, 3));
    EXPECT_TRUE(Send(1, 0).Get<engine::Vector3>() == engine::Vector3(2, 2, 3));
    EXPECT_TRUE(Send(2, 0).Get<engine::Vector3>() == engine::Vector3(0, 0, 5));
    EXPECT_TRUE(Send(2, 1).IsNone());
}

TEST_F(EventComponents, DebugLogsTheLabelWithTheInputAndReportsABadFormat) {
    // An empty input formats as nothing, and doubled braces come out as single ones. The last
    // three labels are refused: {1} points past the single argument, "{0" is never closed, and X2
    // is a format for whole numbers while the input is a float.
    const struct {
        const char* label;
        bool format;
        engine::Any input;
        const char* line;  // null: the label is no valid format
    } cases[] = {
        {"score {0}", true, 3.0f, "score 3"},
        {"score {0:F2}", true, 2.5f, "score 2.50"},
        {"score", false, 3.0f, "score: 3"},
        {"score", false, engine::Any(), "score: "},
        {"at", false, engine::Vector3(1, 2, 3), "at: (1.00, 2.00, 3.00)"},
        {"{0} and {{braces}}", true, std::string("text"), "text and {braces}"},
        {"nothing {0}", true, engine::Any(), "nothing "},
        {"{1}", true, 3.0f, nullptr},
        {"{0", true, 3.0f, nullptr},
        {"{0:X2}", true, 3.0f, nullptr},
    };
    PlayComponents(R"({"0": {"definition": "DebugComponent"}})");
    const auto debug = Get<DebugComponent::Data>(0);
    for (const auto& c : cases) {
        // One component serves all cases, so the line must be formed from the label and flag as
        // they are when the input arrives.
        debug->label = c.label;
        debug->useLabelAsFormat = c.format;
        engine::LogCapture log;
        // The answer is empty for a bad format too: the failure is logged and not thrown to the
        // caller.
        EXPECT_TRUE(debug->HandleInput(nullptr, 0, c.input).IsNone());
        const std::vector<engine::LogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u) << c.label;
        if (c.line) {
            EXPECT_EQ(entries[0].type, engine::LogType::Log) << c.label;
            EXPECT_EQ(entries[0].message, c.line);
        } else {
            EXPECT_EQ(entries[0].type, engine::LogType::Error) << c.label;
            EXPECT_NE(entries[0].message.find("is not a valid format"), std::string::npos)
                << entries[0].message;
        }
    }
}
