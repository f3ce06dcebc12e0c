#include "engine/core/time.h"

#include "engine/base/errors.h"

namespace engine {

namespace {
Time::State& S() {
    static Time::State state;
    return state;
}
}  // namespace

Time::State& Time::Mutable() { return S(); }

float Time::DeltaTime() { return S().inFixedTimeStep ? S().fixedDeltaTime * (S().timeScale > 0 ? 1.0f : 0.0f) : S().deltaTime; }
float Time::UnscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::TimeSeconds() { return static_cast<float>(S().inFixedTimeStep ? S().fixedTime : S().time); }
double Time::TimeSecondsAsDouble() { return S().inFixedTimeStep ? S().fixedTime : S().time; }
float Time::UnscaledTime() { return static_cast<float>(S().unscaledTime); }
double Time::UnscaledTimeAsDouble() { return S().unscaledTime; }
float Time::FixedTime() { return static_cast<float>(S().fixedTime); }
float Time::FixedDeltaTime() { return S().fixedDeltaTime; }
float Time::FixedUnscaledDeltaTime() { return S().timeScale > 0 ? S().fixedDeltaTime / S().timeScale : 0.0f; }

void Time::SetFixedDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) throw ArgumentOutOfRangeException("fixedDeltaTime must be positive.");
    S().fixedDeltaTime = seconds;
}

float Time::TimeScale() { return S().timeScale; }

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.0f)) throw ArgumentException("Time scale can't be negative.");
    S().timeScale = scale;
}

float Time::MaximumDeltaTime() { return S().maximumDeltaTime; }

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) throw ArgumentOutOfRangeException("maximumDeltaTime must be positive.");
    S().maximumDeltaTime = seconds;
}

int32_t Time::FrameCount() { return S().frameCount; }
float Time::RealtimeSinceStartup() { return static_cast<float>(S().realtime); }
double Time::RealtimeSinceStartupAsDouble() { return S().realtime; }
bool Time::InFixedTimeStep() { return S().inFixedTimeStep; }
void Time::Reset() { S() = State{}; }

}  // namespace engine
