// Small value types shared by the user-interface components.
#pragma once
#include <cstdint>

#include "engine/reflect/reflect.h"

namespace engine {

/// Where content sits in its box: rows upper, middle, lower; columns left, center, right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
REFLECT_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
             LowerLeft, LowerCenter, LowerRight)

/// Padding of a box in whole units.
struct RectOffset {
    int32_t left = 0, right = 0, top = 0, bottom = 0;

    constexpr int32_t Horizontal() const { return left + right; }
    constexpr int32_t Vertical() const { return top + bottom; }
    friend constexpr bool operator==(const RectOffset&, const RectOffset&) = default;

    REFLECT_STRUCT(RectOffset, left, right, top, bottom)
};

}  // namespace engine
