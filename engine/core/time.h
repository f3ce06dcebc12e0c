// Frame and physics time as the player loop sets it. All values are in seconds.
#pragma once
#include <chrono>
#include <cstdint>

namespace engine {

class Time {
public:
    /// Scaled time of the current frame (the fixed step inside FixedUpdate).
    static float DeltaTime();
    /// Unscaled time of the current frame, after the maximum-delta cap.
    static float UnscaledDeltaTime();
    /// Scaled game time at the start of this frame (the fixed time inside FixedUpdate).
    static float TimeSeconds();
    static double TimeSecondsAsDouble();
    static float UnscaledTime();
    static double UnscaledTimeAsDouble();
    /// Scaled time at the start of the current fixed step.
    static float FixedTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float FixedUnscaledDeltaTime();
    static float TimeScale();
    /// Scales game time; 0 pauses it (fixed steps stop too). Negative values are refused.
    static void SetTimeScale(float scale);
    /// The longest frame time that counts; longer frames are cut to it.
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    /// Frames begun since start.
    static int32_t FrameCount();
    /// Real seconds since start, from the loop's clock.
    static float RealtimeSinceStartup();
    static double RealtimeSinceStartupAsDouble();
    static bool InFixedTimeStep();

    /// The date and time now, in UTC: the system clock, or, once pinned by SetUtcNow, the
    /// pinned moment plus the loop's real time since it was pinned.
    static std::chrono::system_clock::time_point UtcNow();
    /// Pins the wall clock to `now` (tests set the date this way); Reset unpins it.
    static void SetUtcNow(std::chrono::system_clock::time_point now);
    /// How far local time is ahead of UTC at `utc`: the system's time zone, or the offset
    /// pinned by SetUtcOffset.
    static std::chrono::seconds UtcOffset(std::chrono::system_clock::time_point utc);
    /// Pins the local time zone's offset from UTC; Reset unpins it.
    static void SetUtcOffset(std::chrono::seconds offset);

    /// Back to the start values (tests and engine reset).
    static void Reset();

    /// Written by the player loop only.
    struct State {
        double time = 0, unscaledTime = 0, fixedTime = 0, realtime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f, timeScale = 1.0f, maximumDeltaTime = 0.3333333f;
        int32_t frameCount = 0;
        bool inFixedTimeStep = false;
    };
    static State& Mutable();
};

}  // namespace engine
