/*
 * Keeps poise without per-step updates: recovery is worked out on reading from a stored value and
 * its time, so the methods here that write the value also stamp the time.
 */
#include "modules/platformer/character_types.h"

#include <algorithm>

#include "engine/core/time.h"

REFLECT_DEFINE(Platformer::DamageData)
REFLECT_DEFINE(Poise)

float Poise::GetCurrent() const {
    // With 4 stored, a rate of 2 and a maximum of 8, three seconds give 10, capped to 8.
    return std::min(_current + _revocerRate * (engine::Time::FixedTime() - _lastSetTime), _max);
}

bool Poise::DecreasePoise(float amount) {
    // A NaN (a zero hit with an unbounded multiplier) counts as nothing left.
    const float left = GetCurrent() - amount;
    _current = left > 0.0f ? left : 0.0f;
    _lastSetTime = engine::Time::FixedTime();
    if (_current != 0.0f) return false;
    _current = _max;
    return true;
}

void Poise::Reset(float recoverRate) {
    _revocerRate = recoverRate;
    Reset();
}

void Poise::Reset() {
    _current = std::max(_max, 0.0f);
    _lastSetTime = engine::Time::FixedTime();
}

void Poise::SetCurrent(float value) {
    _current = std::max(value, 0.0f);
    _lastSetTime = engine::Time::FixedTime();
}
