// Health: a maximum and a current value that stays within 0 and the maximum.
#pragma once
#include "engine/reflect/reflect.h"

class Health {
public:
    Health() = default;
    /// Full health of `max`.
    explicit Health(float max) : _max(max), _current(max) {}

    float Max() const { return _max; }
    /// Stores the maximum and brings the current value within 0 and it.
    void SetMax(float max);
    float Current() const { return _current; }
    /// Stores the value kept within 0 and the maximum.
    void SetCurrent(float current);
    bool Alive() const { return _current != 0.0f; }
    bool Full() const { return _current == _max; }
    /// Current over maximum; 0 when the maximum is 0.
    float Percentage() const { return _max != 0.0f ? _current / _max : 0.0f; }

private:
    float _max = 0.0f;
    float _current = 0.0f;

    REFLECT_STRUCT(Health, SERIALIZED(_max), SERIALIZED(_current))
};
