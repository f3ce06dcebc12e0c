/*
 * Holds the loop's time values in one static state, written through Mutable and the setters and
 * read by the getters, some of which switch to fixed-step values while inFixedTimeStep is set. A
 * second static state holds optional pins for the wall clock and the time zone; without them the
 * system is asked on each call. A pinned wall clock moves with the loop's realtime, so it advances
 * only as that value does.
 */
#include "engine/core/time.h"

#include <ctime>
#include <optional>

#include "engine/base/errors.h"

namespace engine {

namespace {
Time::State& Clock() {
    static Time::State state;
    return state;
}

/// The pinned wall clock and time zone; unset while the system's are used.
struct WallClockPins {
    std::optional<std::chrono::system_clock::time_point> utc;
    double realtimeAtPin = 0;
    std::optional<std::chrono::seconds> offset;
};
WallClockPins& WallClock() {
    static WallClockPins pins;
    return pins;
}
}  // namespace

Time::State& Time::Mutable() { return Clock(); }

float Time::DeltaTime() {
    // In a fixed step the delta is the whole fixed step or, at time scale 0, nothing; the scale
    // doesn't stretch it otherwise.
    return Clock().inFixedTimeStep ? Clock().fixedDeltaTime * (Clock().timeScale > 0 ? 1.0f : 0.0f)
                                   : Clock().deltaTime;
}
float Time::UnscaledDeltaTime() { return Clock().unscaledDeltaTime; }
float Time::TimeSeconds() {
    return static_cast<float>(Clock().inFixedTimeStep ? Clock().fixedTime : Clock().time);
}
double Time::TimeSecondsAsDouble() {
    return Clock().inFixedTimeStep ? Clock().fixedTime : Clock().time;
}
float Time::UnscaledTime() { return static_cast<float>(Clock().unscaledTime); }
double Time::UnscaledTimeAsDouble() { return Clock().unscaledTime; }
float Time::FixedTime() { return static_cast<float>(Clock().fixedTime); }
float Time::FixedDeltaTime() { return Clock().fixedDeltaTime; }
float Time::FixedUnscaledDeltaTime() {
    // Real time covered by one fixed step: 0.02 at scale 0.5 lasts 0.04 real seconds. The test
    // avoids dividing by zero while paused.
    return Clock().timeScale > 0 ? Clock().fixedDeltaTime / Clock().timeScale : 0.0f;
}

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(seconds > 0.0f)) throw ArgumentOutOfRangeException("fixedDeltaTime must be positive.");
    Clock().fixedDeltaTime = seconds;
}

float Time::TimeScale() { return Clock().timeScale; }

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.0f)) throw ArgumentException("Time scale can't be negative.");
    Clock().timeScale = scale;
}

float Time::MaximumDeltaTime() { return Clock().maximumDeltaTime; }

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) throw ArgumentOutOfRangeException("maximumDeltaTime must be positive.");
    Clock().maximumDeltaTime = seconds;
}

int32_t Time::FrameCount() { return Clock().frameCount; }
float Time::RealtimeSinceStartup() { return static_cast<float>(Clock().realtime); }
double Time::RealtimeSinceStartupAsDouble() { return Clock().realtime; }
bool Time::InFixedTimeStep() { return Clock().inFixedTimeStep; }
// Both states go together: a pin kept past the reset would still hold the old realtime, and UtcNow
// would run backwards from it.
void Time::Reset() {
    Clock() = State{};
    WallClock() = WallClockPins{};
}

std::chrono::system_clock::time_point Time::UtcNow() {
    const WallClockPins& pins = WallClock();
    if (!pins.utc) return std::chrono::system_clock::now();
    // Pinned at realtime 10 and asked at 12.5, the clock shows the pinned moment plus 2.5 seconds.
    const std::chrono::duration<double> since(Clock().realtime - pins.realtimeAtPin);
    return *pins.utc + std::chrono::duration_cast<std::chrono::system_clock::duration>(since);
}

void Time::SetUtcNow(std::chrono::system_clock::time_point now) {
    WallClock().utc = now;
    WallClock().realtimeAtPin = Clock().realtime;
}

// Without a pin the offset is looked up for the given moment, not for now, so daylight saving on
// that date counts. A failed lookup gives 0.
std::chrono::seconds Time::UtcOffset(std::chrono::system_clock::time_point utc) {
    if (WallClock().offset) return *WallClock().offset;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(utc);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::chrono::seconds(0);
    return std::chrono::seconds(local.tm_gmtoff);
}

void Time::SetUtcOffset(std::chrono::seconds offset) { WallClock().offset = offset; }

}  // namespace engine
