// SinglePointerControl: a touch pad held by one pointer at a time, read by game code through
// its positions, rays and press flags.
#pragma once
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "shell/controls/pointer_control.h"

class SinglePointerControl : public PointerControl {
public:
    /// Where the held pointer went down, in the control's local space.
    engine::Vector2 PressPosition() const { return ToLocal(ScreenPressPosition()); }
    /// A screen position in the control's local space, read off its canvas rectangle.
    engine::Vector2 ToLocal(const engine::Vector2& screen) const {
        return PointerControl::ToLocal(screen);
    }

    REFLECT_DERIVED(SinglePointerControl, PointerControl)
};
