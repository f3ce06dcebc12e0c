// A diagnostic behaviour for test scenes that prepares a frame-rate wave: when it starts, its
// curve is set to repeat after its last key. Nothing else reads or changes the frame rate.
#pragma once
#include "engine/anim/animation_curve.h"
#include "engine/core/behaviour.h"

class FPSScrambler : public engine::Behaviour {
public:
    /// The wave, set in the editor.
    engine::AnimationCurve fpsWaveCurve;

    /// Makes the curve loop after its last key.
    void Start() override;
};
