/*
 * Checks the frame clock, the fixed steps, the order of systems and the wall clock of the player
 * loop. A TestWorld advances frames of a chosen length, and systems registered with AddSystem
 * record what runs in them. Time scale and the delta cap shape game time, while unscaled time
 * keeps the full length of the frames.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "recorder.h"

using engine::Time;

TEST(PlayerLoop, TimeIsCappedScaledAndKeptApartFromUnscaledTime) {
    engine::TestWorld world;
    Time::SetTimeScale(0.5f);
    world.StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    Time::SetMaximumDeltaTime(0.2f);
    // The 1 s frame is capped to 0.2 s and then halved by the scale, giving 0.1 s. Game time is
    // 0.05 + 0.1 = 0.15 s, while unscaled time adds the uncapped frames: 0.1 + 1.0 = 1.1 s.
    world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::TimeSeconds(), 0.15f);
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), 1.1f);
    EXPECT_EQ(Time::FrameCount(), 2);
    EXPECT_THROW(Time::SetTimeScale(-1), engine::ArgumentException);
}

TEST(PlayerLoop, FixedStepsFollowTheAccumulatedScaledTime) {
    engine::TestWorld world(0.05f, 0.02f);
    int fixed = 0;
    engine::PlayerLoop::AddSystem(engine::LoopPhase::FixedPhysics3D, [&] {
        ++fixed;
        EXPECT_TRUE(Time::InFixedTimeStep());
        EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.02f);
    });
    world.Step(2);  // 0.1 s of frames
    // 0.1 s split into steps of 0.02 s makes 5.
    EXPECT_EQ(fixed, 5);
    Time::SetTimeScale(0);
    world.Step(3);
    EXPECT_EQ(fixed, 5) << "no fixed steps while time is stopped";
}

TEST(PlayerLoop, SystemsRunInPhaseAndOrder) {
    engine::TestWorld world(0.02f, 0.02f);
    std::vector<std::string> calls;
    using P = engine::LoopPhase;
    // The phase decides first and the order number second, lower first, so 3d-a with 1 runs before
    // 3d-b with 5 although it is added later.
    const int later =
        engine::PlayerLoop::AddSystem(P::FixedCallbacks, [&] { calls.push_back("callbacks"); });
    engine::PlayerLoop::AddSystem(P::FixedPhysics2D, [&] { calls.push_back("2d"); });
    engine::PlayerLoop::AddSystem(
        P::FixedPhysics3D, [&] { calls.push_back("3d-b"); }, 5);
    engine::PlayerLoop::AddSystem(
        P::FixedPhysics3D, [&] { calls.push_back("3d-a"); }, 1);
    engine::PlayerLoop::AddSystem(P::EndOfFrame, [&] { calls.push_back("end"); });
    world.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"3d-a", "3d-b", "2d", "callbacks", "end"}));
    engine::PlayerLoop::RemoveSystem(later);
}

TEST(PlayerLoop, APinnedWallClockRunsOnWithRealTimeUntilTheEngineResets) {
    using namespace std::chrono;
    engine::TestWorld world(0.25f);
    const sys_time<seconds> pinned = sys_days(year(2024) / March / 3) + hours(23) + minutes(59);
    engine::Time::SetUtcNow(pinned);
    engine::Time::SetUtcOffset(hours(2));
    engine::Time::SetTimeScale(0.0f);  // real time runs on while game time stands
    // Eight frames of 0.25 s move the pinned clock on by 2 s.
    world.Step(8);
    EXPECT_EQ(time_point_cast<seconds>(engine::Time::UtcNow()), pinned + seconds(2));
    EXPECT_EQ(engine::Time::UtcOffset(pinned), hours(2));

    // The reset drops the pin, so UtcNow reads the machine's clock, which is more than a year
    // ahead of the pinned time.
    engine::ResetEngine();
    EXPECT_GT(engine::Time::UtcNow(), pinned + years(1)) << "the system clock again";
}
