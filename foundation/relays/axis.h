// A local frame along a path: up, right and forward axes.
#pragma once
#include "engine/math/vector.h"

struct Axis {
    engine::Vector3 up;
    engine::Vector3 right;
    engine::Vector3 forward;

    Axis() = default;
    /// Keeps `forward` and `up` as given (neither normalised nor made perpendicular) and sets
    /// right = forward x up.
    Axis(const engine::Vector3& forward, const engine::Vector3& up)
        : up(up), right(engine::Vector3::Cross(forward, up)), forward(forward) {}
};
