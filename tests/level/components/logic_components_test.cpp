/*
 * Sends numbered inputs to logic components made from authored JSON and checks which outputs fire,
 * with what values and when. Typically the component sits under key 0 and its outputs lead to a
 * Recorder, whose log of input indices and values is what gets compared; a recorder's preset
 * answer also feeds a component that pulls. Send returns the component's answer, which is separate
 * from anything it fires. Effects that wait for a physics step or a routine show up after
 * world.Step.
 */
#include "level/components/logic_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/random.h"
#include "tests/level/components/component_fixtures.h"

namespace {

using fixtures::Recorder;

class LogicComponents : public fixtures::AuthoredLevelTest, public ::testing::Test {};

// A component under key 0 whose outputs 0 and 1 go to the recorder under key 1, input = output.
std::string WithRecorder(const std::string& component) {
    return R"({"0": )" + component + R"(, "1": {"definition": "Recorder"}})";
}

constexpr const char* kToRecorder =
    R"([{"output": 0, "input": 0, "target": 1}, {"output": 1, "input": 1, "target": 1}])";

}  // namespace

TEST_F(LogicComponents, NumberChangesAndFiresItsValueAsItsModeSays) {
    // The first case walks the inputs: 10 sets 5, 11 adds 2, 12 subtracts 1, 15 takes one off, 14
    // adds one and 13 fires the value unchanged, giving 5, 7, 6, 5, 6, 6. The zeros sent with 13,
    // 14 and 15 play no part in the result.
    const struct {
        const char* name;
        int mode;
        std::vector<std::pair<int32_t, float>> inputs;
        std::vector<float> fired;
        float value;
    } cases[] = {
        {"fires on every change",
         0,
         {{10, 5}, {11, 2}, {12, 1}, {15, 0}, {14, 0}, {13, 0}},
         {5, 7, 6, 5, 6, 6},
         6},
        {"manual: only input 13 fires", 2, {{14, 0}, {14, 0}, {14, 0}, {13, 0}}, {3}, 3},
        {"an answer fires nothing", 0, {{20, 0}}, {}, 0},
    };
    for (const auto& c : cases) {
        PlayComponents(WithRecorder(R"({"definition": "NumberComponent", "triggerOnAwake": )" +
                                    std::to_string(c.mode) + R"(, "connections": )" + kToRecorder +
                                    "}"));
        for (const auto& [index, value] : c.inputs) Send(0, index, value);
        EXPECT_EQ(RecorderAt(1).Floats(), c.fired) << c.name;
        EXPECT_EQ(Send(0, 20).Get<float>(), c.value) << c.name;
    }
}

TEST_F(LogicComponents, NumberOnAwakeFiresOnceAtTheFirstPhysicsStepBeforeDeferredRoutines) {
    // Flags TriggerOnAwake and TriggerManually: one broadcast after the start, none on changes.
    // The relay at key 0 defers on the routine manager, which ticks after the action manager.
    PlayComponents(R"({
        "0": {"definition": "GetAndFireComponent", "triggerAtStart": true,
              "connections": [{"output": 1, "input": 7, "target": 2}]},
        "1": {"definition": "NumberComponent", "value": 4, "triggerOnAwake": 3,
              "connections": [{"output": 0, "input": 0, "target": 2}]},
        "2": {"definition": "Recorder"}})");
    Recorder::Data& recorder = RecorderAt(2);
    EXPECT_TRUE(recorder.calls.empty()) << "nothing fires inside the start";
    world.Step();
    // The number's broadcast comes first although the relay has the lower key: 0 is the number's
    // link and 7 the relay's.
    ASSERT_EQ(recorder.Indices(), (std::vector<int32_t>{0, 7}));
    EXPECT_EQ(recorder.calls[0].value.Get<float>(), 4.0f);
    // Raises the value to 5, which the manual flag keeps silent; the extra steps show that the
    // broadcast is not repeated.
    Send(1, 14);
    world.Step(3);
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(LogicComponents, VectorChangesSilentlyUnlessAutoTriggered) {
    PlayComponents(WithRecorder(R"({"definition": "Vector3Component", "value": [1, 2, 3],
        "triggerOnAwake": true, "connections": )" +
                                std::string(kToRecorder) + "}"));
    Recorder::Data& recorder = RecorderAt(1);
    // Unlike the number component, which waits for the first physics step, this one has already
    // fired when the start returns.
    ASSERT_EQ(recorder.calls.size(), 1u) << "fired inside its own start";
    // Input 11 adds, (1, 2, 3) + (1, 1, 1) = (2, 3, 4), and the change shows in input 0's answer
    // but reaches the recorder when 13 fires it.
    Send(0, 11, engine::Vector3(1, 1, 1));
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_TRUE(Send(0, 0).Get<engine::Vector3>() == engine::Vector3(2, 3, 4));
    Send(0, 13);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_TRUE(recorder.calls[1].value.Get<engine::Vector3>() == engine::Vector3(2, 3, 4));

    // Switched on in the running component's data, so the very next change, input 12's subtraction
    // down to zero, fires on its own.
    Get<Vector3Component::Data>(0)->autoTrigger = true;
    Send(0, 12, engine::Vector3(2, 3, 4));
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_TRUE(recorder.calls[2].value.Get<engine::Vector3>() == engine::Vector3::Zero);
}

TEST_F(LogicComponents, WrongInputTypesNameTheComponentAndNoneIsANullReference) {
    PlayComponents(R"({"0": {"definition": "NumberComponent", "value": 2},
                       "1": {"definition": "Vector3Component", "position": [1, 0, 0]}})");
    try {
        // Values must have the exact type; an int is not converted to float. The message names the
        // component, the input and the position, so a wrongly wired link can be found in the
        // level.
        Send(0, 10, int32_t{3});
        FAIL() << "an int is no float";
    } catch (const engine::InvalidCastException& error) {
        EXPECT_STREQ(error.what(),
                     "Specified cast is not valid. (NumberComponent::Data input: 10 "
                     "pos:(0.00, 0.00, 0.00))");
    }
    EXPECT_THROW(Send(0, 11), engine::NullReferenceException);
    EXPECT_EQ(Send(0, 20).Get<float>(), 2.0f) << "nothing changed";
    try {
        Send(1, 10, 1.0f);
        FAIL() << "a float is no vector";
    } catch (const engine::InvalidCastException& error) {
        EXPECT_NE(std::string(error.what()).find("Vector3Component::Data input: 10 pos:(1.00"),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(LogicComponents, ListsFireTheSelectedElementOnOneOrOnItsOwnOutput) {
    const struct {
        const char* definition;
        const char* elements;
        engine::Any second;
    } lists[] = {
        {"NumberListComponent", "[1.5, 2.5, 3.5]", 2.5f},
        {"StringListComponent", R"(["a", "b", "c"])", std::string("b")},
        {"ColorListComponent", R"(["#FF0000", "#00FF00", "#0000FF"])", engine::Color::Green},
        {"Vector3ListComponent", "[[0, 0, 1], [0, 1, 0], [1, 0, 0]]", engine::Vector3::Up},
    };
    for (const auto& list : lists) {
        PlayComponents(std::string(R"({"0": {"definition": ")") + list.definition +
                       R"(", "keyArray": )" + list.elements +
                       R"(, "connections": [{"output": -10, "input": 4, "target": 1}]},
                         "1": {"definition": "Recorder"}})");
        // Input 1 selects by its own number, input -10 by the value sent, which is cut off rather
        // than rounded: 1.9 picks element 1. Both fire through output -10, and -11 answers the
        // element count as a float.
        Send(0, 1);
        Send(0, -10, 1.9f);
        const Recorder::Data& recorder = RecorderAt(1);
        ASSERT_EQ(recorder.Indices(), (std::vector<int32_t>{4, 4})) << list.definition;
        EXPECT_TRUE(recorder.calls[0].value.Equals(list.second)) << list.definition;
        EXPECT_TRUE(recorder.calls[1].value.Equals(list.second)) << list.definition;
        EXPECT_EQ(Send(0, -11).Get<float>(), 3.0f) << list.definition;
    }

    // In Multiple mode element i leaves by output i: index 1 sends 11 to output 1, and 2.7 becomes
    // 2 and sends 12 to output 2.
    PlayComponents(R"({"0": {"definition": "NumberListComponent", "keyArray": [10, 11, 12],
        "outputMode": "Multiple", "connections": [{"output": 1, "input": 1, "target": 1},
                                                  {"output": 2, "input": 2, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    Send(0, 1);
    Send(0, -10, 2.7f);
    // Three elements make 0 to 2 the valid indices; 3 and -1 throw instead of being clamped or
    // ignored.
    EXPECT_THROW(Send(0, 3), engine::IndexOutOfRangeException);
    EXPECT_THROW(Send(0, -10, -1.0f), engine::IndexOutOfRangeException);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(RecorderAt(1).Floats(), (std::vector<float>{11, 12}));
}

TEST_F(LogicComponents, OperatorComputesInSinglePrecisionWhenItsTriggerModeSays) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Both operands start at 0, so under ForEveryInput the first value meets a 0: 1 + 0, 1 - 0, 3
    // * 0 and 1 / 0. The second input and the manual trigger then each fire the full result.
    // ForEveryPair and OnlyManually fire once over the same three inputs.
    const struct {
        const char* mode;
        const char* trigger;
        float a, b;
        std::vector<float> fired;
    } cases[] = {
        {"Add", "ForEveryInput", 1, 2, {1, 3, 3}},
        {"Subtract", "ForEveryInput", 1, 2, {1, -1, -1}},
        {"Multiply", "ForEveryInput", 3, 2, {0, 6, 6}},
        {"Divide", "ForEveryInput", 1, 0, {kInf, kInf, kInf}},
        {"Add", "ForEveryPair", 1, 2, {3}},
        {"Multiply", "OnlyManually", 3, 2, {6}},
    };
    for (const auto& c : cases) {
        PlayComponents(WithRecorder(
            std::string(R"({"definition": "OperatorComponent", "mode": ")") + c.mode +
            R"(", "triggerMode": ")" + c.trigger + R"(", "connections": )" + kToRecorder + "}"));
        Send(0, 0, c.a);
        Send(0, 1, c.b);
        Send(0, 2);
        EXPECT_EQ(RecorderAt(1).Floats(), c.fired) << c.mode << " " << c.trigger;
    }
    PlayComponents(WithRecorder(R"({"definition": "OperatorComponent", "mode": "Divide",
        "input2Value": 0, "connections": )" +
                                std::string(kToRecorder) + "}"));
    // The first operand is still 0. The result has to be tested with isnan, since not-a-number
    // compares unequal even to itself.
    Send(0, 1, 0.0f);
    EXPECT_TRUE(std::isnan(RecorderAt(1).Floats()[0])) << "0 / 0 passes not-a-number on";
}

TEST_F(LogicComponents, ComparatorFiresItsResultAsItsTriggerModeSays) {
    // The input stands on the left: GraterThan 5 is true for 6 and false for 5. True leaves by
    // output 0, false by output 1. In the first case 3 matches the initial false and is silent, 7
    // fires 0, 8 repeats the result silently and 2 fires 1.
    const struct {
        const char* mode;
        const char* trigger;
        std::vector<float> inputs;
        std::vector<int32_t> outputs;
    } cases[] = {
        {"GraterThan", "OnComparisonResultChanged", {3, 7, 8, 2}, {0, 1}},
        {"GraterThan", "OnEveryInput", {3, 5, 6}, {1, 1, 0}},
        {"GraterEqual", "OnEveryInput", {4, 5}, {1, 0}},
        {"Equal", "OnEveryInput", {5, 6}, {0, 1}},
        {"NotEqual", "OnEveryInput", {5, 6}, {1, 0}},
        {"LessEqual", "OnEveryInput", {5, 6}, {0, 1}},
        {"LessThan", "OnEveryInput", {4, 5}, {0, 1}},
        {"LessThan", "Manual", {4, 5}, {}},
    };
    for (const auto& c : cases) {
        PlayComponents(WithRecorder(std::string(R"({"definition": "ComparatorComponent",
            "value": 5, "comparisonMode": ")") +
                                    c.mode + R"(", "triggerMode": ")" + c.trigger +
                                    R"(", "connections": )" + kToRecorder + "}"));
        for (const float x : c.inputs) Send(0, 1, x);
        EXPECT_EQ(RecorderAt(1).Indices(), c.outputs) << c.mode << " " << c.trigger;
    }

    // Input 0 moves the threshold without firing; input 2 fires the last result.
    PlayComponents(WithRecorder(R"({"definition": "ComparatorComponent", "value": 5,
        "triggerMode": "Manual", "startValue": true, "connections": )" +
                                std::string(kToRecorder) + "}"));
    // startValue makes the first trigger fire true before anything was compared. After the
    // threshold moves to 10, comparing 7 gives false without firing, and the second trigger
    // reports it on output 1.
    Send(0, 2);
    Send(0, 0, 10.0f);
    Send(0, 1, 7.0f);
    Send(0, 2);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{0, 1}));
}

TEST_F(LogicComponents, SwitchRoutesToTheSelectedOutputToEveryOutputOrToNone) {
    PlayComponents(R"({
        "0": {"definition": "ConnectionControl", "defaultIndex": 1,
              "connections": [{"output": 1, "input": 5, "target": 2},
                              {"output": 0, "input": 6, "target": 1},
                              {"output": 2, "input": 7, "target": 1}]},
        "1": {"definition": "Recorder"},
        "2": {"definition": "Recorder"}})");
    RecorderAt(1).answer = std::string("first");
    RecorderAt(2).answer = std::string("second");

    // Input 100 carries the value through; 101 opens all outputs, 102 closes them, 103 selects by
    // a value cut to a whole number (2.9 picks 2), and a small input such as 0 or 7 selects by its
    // own number.
    EXPECT_EQ(Send(0, 100, 1.0f).Get<std::string>(), "second") << "the default output";
    Send(0, 102);
    EXPECT_TRUE(Send(0, 100, 2.0f).IsNone());
    Send(0, 101);
    EXPECT_EQ(Send(0, 100, 3.0f).Get<std::string>(), "first") << "the last link's answer";
    Send(0, 103, 2.9f);
    Send(0, 100, 4.0f);
    Send(0, 0);
    Send(0, 100, 5.0f);
    Send(0, 7);
    EXPECT_TRUE(Send(0, 100, 6.0f).IsNone()) << "an output without links";

    EXPECT_EQ(RecorderAt(2).Indices(), (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(RecorderAt(2).Floats(), (std::vector<float>{1, 3}));
    // Value 3 went to every output and so arrives on inputs 6 and 7; 4 came through output 2 and 5
    // through output 0. Values 2 and 6 reached neither recorder.
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{6, 7, 7, 6}));
    EXPECT_EQ(RecorderAt(1).Floats(), (std::vector<float>{3, 3, 4, 5}));
}

TEST_F(LogicComponents, RelayFiresWhatItPulls) {
    PlayComponents(R"({
        "0": {"definition": "GetAndFireComponent",
              "connections": [{"output": 0, "input": 3, "target": 1},
                              {"output": 1, "input": 4, "target": 2}]},
        "1": {"definition": "Recorder"},
        "2": {"definition": "Recorder"}})");
    // The relay asks through output 0, takes this answer and passes it on through output 1.
    RecorderAt(1).answer = 9.0f;
    world.Step(2);
    EXPECT_TRUE(RecorderAt(2).calls.empty()) << "not triggered at start";
    EXPECT_TRUE(Send(0, 1).IsNone());
    EXPECT_TRUE(RecorderAt(1).calls.empty()) << "only input 0 triggers";
    Send(0, 0);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{3}));
    EXPECT_EQ(RecorderAt(2).Floats(), (std::vector<float>{9}));
}

TEST_F(LogicComponents, SeededRandomDrawsItsOwnSequenceAndLeavesTheSharedOneAlone) {
    // Works out the expected draws with the shared generator itself: seed 7 gives the component's
    // sequence, and the saved state gives the number that the shared generator must produce next.
    engine::Random::InitState(99);
    const engine::Random::State shared = engine::Random::GetState();
    engine::Random::InitState(7);
    const float first = engine::Random::Range(2.0f, 4.0f);
    const float second = engine::Random::Range(2.0f, 4.0f);
    engine::Random::SetState(shared);
    const float sharedNext = engine::Random::Value();
    // Value above advanced the generator, so it is put back before the component runs.
    engine::Random::SetState(shared);

    PlayComponents(WithRecorder(R"({"definition": "RandomComponent", "minValue": 2,
        "maxValue": 4, "seed": 7, "triggerAtStart": true, "connections": )" +
                                std::string(kToRecorder) + "}"));
    world.Step();
    EXPECT_EQ(RecorderAt(1).Floats(), (std::vector<float>{first}));
    EXPECT_EQ(Send(0, 0).Get<float>(), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(engine::Random::Value(), sharedNext);

    // Seed 0 draws from the shared generator.
    PlayComponents(WithRecorder(R"({"definition": "RandomComponent", "connections": )" +
                                std::string(kToRecorder) + "}"));
    // Set after the level has started, so that nothing done by the start shifts the draw. The
    // range without settings is 0 to 1.
    engine::Random::SetState(shared);
    const float drawn = Send(0, 0).Get<float>();
    engine::Random::SetState(shared);
    EXPECT_EQ(drawn, engine::Random::Range(0.0f, 1.0f));
    Send(0, 1);
    EXPECT_EQ(RecorderAt(1).calls.size(), 1u);
}

TEST_F(LogicComponents, ScoreComponentsOfOneKeyShareTheirTotalAndValue) {
    PlayComponents(R"({"0": {"definition": "ScoreComponent"},
                       "1": {"definition": "ScoreComponent", "maxPotentialValue": 2},
                       "2": {"definition": "ScoreComponent", "key": "Stars"}})");
    std::shared_ptr<ScoreComponent::ScoreData> data;
    // Tried before GetOrCreateScoreData, which would create missing data and hide that the
    // components had not.
    ASSERT_TRUE(ScoreComponent::TryGetScoreData(player, data));
    EXPECT_EQ(ScoreComponent::GetOrCreateScoreData(player), data);
    EXPECT_EQ(Send(0, 0).Get<float>(), 1.0f);
    EXPECT_EQ(Send(1, 1, 2.5f).Get<float>(), 3.5f);
    // Totals add up without any input, 1 + 2 under the default key Score; values come from the
    // inputs, 1 + 2.5 = 3.5. Stars counts separately and has a total but no value yet.
    EXPECT_EQ(data->Scores().At("Score").totalValue, 3.0f);
    EXPECT_EQ(data->Scores().At("Score").value, 3.5f);
    EXPECT_EQ(data->Scores().At("Stars").totalValue, 1.0f);
    EXPECT_EQ(data->Scores().At("Stars").value, 0.0f);
}
