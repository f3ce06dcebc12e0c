/*
 * Steps a world once and checks that the scrambler's curve, until then held at its last key, loops
 * past its end from then on.
 */
#include "foundation/diagnostics/fps_scrambler.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"

TEST(FPSScrambler, ItsCurveRepeatsAfterItsLastKeyOnceItStarts) {
    engine::TestWorld world;
    auto scrambler = engine::GameObject::Create("fps")->AddComponent<FPSScrambler>();
    scrambler->fpsWaveCurve = engine::AnimationCurve::Linear(0.0f, 30.0f, 1.0f, 60.0f);
    EXPECT_FLOAT_EQ(scrambler->fpsWaveCurve.Evaluate(1.25f), 60.0f) << "held before the start";
    world.Step();
    EXPECT_EQ(scrambler->fpsWaveCurve.PostWrapMode(), engine::WrapMode::Loop);
    EXPECT_EQ(scrambler->fpsWaveCurve.PreWrapMode(), engine::WrapMode::Clamp)
        << "the start side stays";
    // Looping takes 1.25 back to 0.25, and 30 + 0.25 * 30 = 37.5.
    EXPECT_NEAR(scrambler->fpsWaveCurve.Evaluate(1.25f), 37.5f, 1e-4f);
}
