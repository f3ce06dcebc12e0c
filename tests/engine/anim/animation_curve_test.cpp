/*
 * Checks a keyframe curve between its keys, outside them, while its keys are edited and when it is
 * read from JSON. The first two tests are tables of times and values that can be worked out by
 * hand from the cubic Hermite formula and the wrap rules. The edit test takes one curve through a
 * chain of changes, each building on the state left by the one before, so its order matters. The
 * JSON test reads one valid curve and then expects faulty ones to be refused with a message that
 * names the place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_curve.h"
#include "engine/base/errors.h"
#include "tests/engine/format_error.h"

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;

namespace {
// An infinite tangent marks a stepped segment, which holds its first key's value up to the next
// key.
constexpr float kInf = std::numeric_limits<float>::infinity();
}

TEST(AnimationCurve, EvaluatesHermiteSegmentsFromTheKeysTangents) {
    // A Keyframe takes time, value, in tangent and out tangent. Between two zero values at t =
    // 0.5, an out tangent of 1 adds t^3 - 2t^2 + t = 0.125. Tangents are multiplied by the
    // segment's length, so the same tangent over 2 seconds gives 0.25. The ease curve is 3t^2 -
    // 2t^3, which is 0.15625 at a quarter.
    const struct {
        const char* what;
        AnimationCurve curve;
        float time;
        float expected;
    } cases[] = {
        {"no keys", AnimationCurve(), 3.0f, 0.0f},
        {"one key", AnimationCurve({Keyframe(2.0f, 7.0f)}), -5.0f, 7.0f},
        {"slope tangents reproduce a line", AnimationCurve::Linear(0, 0, 1, 2), 0.5f, 1.0f},
        {"line at a quarter", AnimationCurve::Linear(0, 0, 1, 2), 0.25f, 0.5f},
        {"ease is symmetric", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease is slow at the start", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"constant", AnimationCurve::Constant(0, 4, 3.0f), 1.5f, 3.0f},
        {"out tangent bends the start",
         AnimationCurve({Keyframe(0, 0, 0, 1), Keyframe(1, 0, 0, 0)}), 0.5f, 0.125f},
        {"in tangent bends the end", AnimationCurve({Keyframe(0, 0, 0, 0), Keyframe(1, 0, -1, 0)}),
         0.5f, 0.125f},
        {"tangents scale with the segment's length",
         AnimationCurve({Keyframe(0, 0, 0, 1), Keyframe(2, 0, 0, 0)}), 1.0f, 0.25f},
        {"at a middle key", AnimationCurve({Keyframe(0, 0), Keyframe(1, 5), Keyframe(2, 0)}), 1.0f,
         5.0f},
        {"infinite out tangent steps", AnimationCurve({Keyframe(0, 1, 0, kInf), Keyframe(1, 3)}),
         0.99f, 1.0f},
        {"a step lands on the next key", AnimationCurve({Keyframe(0, 1, 0, kInf), Keyframe(1, 3)}),
         1.0f, 3.0f},
        {"infinite in tangent steps", AnimationCurve({Keyframe(0, 1), Keyframe(1, 3, -kInf, 0)}),
         0.5f, 1.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.curve.Evaluate(c.time), c.expected) << c.what;
    // NaN compares false with every key time, so it could slip through a range check and come out
    // as some key's value; it has to stay NaN.
    EXPECT_TRUE(std::isnan(AnimationCurve::Linear(0, 0, 1, 1).Evaluate(std::nanf(""))));
}

TEST(AnimationCurve, WrapModesRepeatOrHoldOutsideTheKeys) {
    const struct {
        WrapMode pre, post;
        float time, expected;
    } cases[] = {
        {WrapMode::Clamp, WrapMode::Clamp, 1.25f, 2.0f},
        {WrapMode::Clamp, WrapMode::Clamp, -3.0f, 0.0f},
        {WrapMode::Clamp, WrapMode::ClampForever, 9.0f, 2.0f},
        {WrapMode::Clamp, WrapMode::Default, 9.0f, 2.0f},
        {WrapMode::Clamp, WrapMode::Loop, 1.25f, 0.5f},
        {WrapMode::Clamp, WrapMode::Loop, 3.5f, 1.0f},
        {WrapMode::Clamp, WrapMode::PingPong, 1.25f, 1.5f},
        {WrapMode::Clamp, WrapMode::PingPong, 2.25f, 0.5f},
        {WrapMode::Loop, WrapMode::Clamp, -0.25f, 1.5f},
        {WrapMode::PingPong, WrapMode::Clamp, -0.25f, 0.5f},
    };
    for (const auto& c : cases) {
        AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 2);
        curve.SetPreWrapMode(c.pre);
        curve.SetPostWrapMode(c.post);
        EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.expected) << "time " << c.time;
    }
}

TEST(AnimationCurve, KeyEditsKeepTimeOrderAndRefuseClashes) {
    AnimationCurve curve;
    // AddKey returns the index in time order, not in order of insertion. The key at 0 therefore
    // also gets index 0 and pushes the key at 1 to index 1.
    EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 0);
    EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(curve.AddKey(2.0f, 20.0f), 2);
    EXPECT_EQ(curve.AddKey(1.0f, 99.0f), -1) << "a key at a taken time is refused";
    EXPECT_EQ(curve.Length(), 3);
    EXPECT_FLOAT_EQ(curve[1].value, 10.0f);

    // The key at 0 moves to 3, leaving times 1, 2 and 3, and the new index 2 is returned. Indices
    // held from before a move may point at other keys.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(3.0f, 30.0f)), 2) << "moved past the others";
    EXPECT_FLOAT_EQ(curve[0].time, 1.0f);
    // Time 1 is taken by another key. The moved key keeps its time 3 but still takes the new value
    // 31, so this is only half a refusal, unlike AddKey's -1.
    EXPECT_EQ(curve.MoveKey(2, Keyframe(1.0f, 31.0f)), 2)
        << "onto a taken time: the old time stays";
    EXPECT_EQ(curve[2], Keyframe(3.0f, 31.0f));

    curve.RemoveKey(0);
    EXPECT_EQ(curve.Length(), 2);
    EXPECT_FLOAT_EQ(curve[0].time, 2.0f);
    // Index 2 equals the length after the removal, so this is the first index out of range. The
    // length check at the end shows that the failed calls removed nothing.
    EXPECT_THROW(curve.RemoveKey(2), engine::IndexOutOfRangeException);
    EXPECT_THROW(curve.MoveKey(-1, Keyframe()), engine::IndexOutOfRangeException);
    EXPECT_THROW((void)curve[5], engine::IndexOutOfRangeException);
    EXPECT_EQ(curve.Length(), 2);
}

TEST(AnimationCurve, ReadsJsonAndNamesTheFaultyPlace) {
    // The keys are listed out of time order and have to be sorted on reading. JSON has no literal
    // for infinity, so infinite tangents are written as strings. At 0.5 the curve still holds 1,
    // the value of the key at time 0.
    const auto curve = AnimationCurve::FromJson(nlohmann::json::parse(R"({
        "keys": [{"time": 1, "value": 3, "inTangent": "-Infinity"}, {"time": 0, "value": 1, "outTangent": "Infinity"}],
        "postWrapMode": "Loop"})"));
    ASSERT_EQ(curve.Length(), 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f) << "a step";
    EXPECT_EQ(curve.PostWrapMode(), WrapMode::Loop);
    EXPECT_EQ(curve.PreWrapMode(), WrapMode::Clamp);

    // Each entry breaks one thing, and the message gives the path down to the faulty field. 1e300
    // is a valid JSON number that fits a double but not a float, and it is refused instead of
    // turning into infinity.
    const struct {
        const char* json;
        const char* message;
    } bad[] = {
        {R"([])", "AnimationCurve: expected an object"},
        {R"({"keys": [{"time": 0}]})", "AnimationCurve.keys[0]: missing \"value\""},
        {R"({"keys": [{"time": 0, "value": "x"}]})",
         "AnimationCurve.keys[0].value: expected a number"},
        {R"({"keys": [{"time": 0, "value": 1}, {"time": 0, "value": 2}]})",
         "AnimationCurve.keys[1]: a second key"},
        {R"({"keys": [{"time": 0, "value": 1, "inTangent": "up"}]})",
         "AnimationCurve.keys[0].inTangent: expected"},
        {R"({"keys": {}})", "AnimationCurve.keys: expected an array"},
        {R"({"preWrapMode": "Sometimes"})",
         "AnimationCurve.preWrapMode: unknown value \"Sometimes\""},
        {R"({"keys": [{"time": 1e300, "value": 1}]})",
         "AnimationCurve.keys[0].time: the number is out of range"},
    };
    for (const auto& c : bad)
        testing_support::ExpectFormatError(
            [](const auto& j) { return AnimationCurve::FromJson(j); }, c.json, c.message);
}
