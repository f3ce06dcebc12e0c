// Splitters stretch one animation over a sequence of timed divisions: at each division the
// playback speed changes so that the clip reaches the division's point exactly when the
// division ends. AnimatorSplitter drives an animator state through a speed parameter;
// AnimationSpliter drives an AAnimation's state. Both step on the fixed-step clock.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "level/animation/animation.h"

struct AnimatorSplitter {
    struct Division {
        /// Seconds.
        float duration = 0.0f;
        /// The point of the clip (0 to 1) reached at the end of the division.
        float animationProgress = 0.0f;

        REFLECT_STRUCT(AnimatorSplitter::Division, duration, animationProgress)
    };

    /// The progress of one use of a splitter.
    struct Updater {
        int32_t currentIndex = 0;
        float stateStartTime = 0.0f;
        /// Seconds of the clip already covered.
        float lastAnimStartTime = 0.0f;
        /// The clip's length.
        float animationDuration = 0.0f;

        /// Makes the next Update end the current division.
        void FinishCurrentState();
    };

    /// Animator state hash; 0 for none (the divisions are then only timed).
    int32_t animation = 0;
    /// Name hash of the animator float parameter that sets the state's speed.
    int32_t animationSpeed = 0;
    int32_t layer = 0;
    engine::Array<Division> divisions;

    bool HasAnimation() const { return animation != 0; }
    /// Cross-fades to the state (0.07 s) and applies division 0.
    void Start(const engine::Ref<engine::Animator>& animator, Updater& updater) const;
    /// False once the last division has ended; `indexChanged` tells whether a division ended in
    /// this call.
    [[nodiscard]] bool Update(const engine::Ref<engine::Animator>& animator, Updater& updater,
                              bool& indexChanged) const;

    REFLECT_STRUCT(AnimatorSplitter, animation, animationSpeed, layer, divisions)

private:
    void Apply(const engine::Ref<engine::Animator>& animator, Updater& updater) const;
};

class AnimationSpliter {
public:
    struct Division {
        /// Seconds.
        float duration = 0.0f;
        /// The point of the clip (0 to 1) reached at the end of the division.
        float aimationProgress = 0.0f;

        REFLECT_STRUCT(AnimationSpliter::Division, duration, aimationProgress)
    };

    /// The progress of one use of a splitter.
    struct Updater {
        int32_t currentIndex = 0;
        std::shared_ptr<AnimationState> state;
        float stateStartTime = 0.0f;
        /// Seconds of the clip already covered.
        float lastAnimStartTime = 0.0f;
        float animDuration = 0.0f;

        /// Makes the next Update end the current division.
        void FinishCurrentState();
    };

    /// Animation id of the AAnimation played.
    int32_t animation = 0;
    engine::Array<Division> divisions;

    /// Plays the animation on `track` and applies division 0, taking `startState` seconds of
    /// the clip as already covered.
    void Start(int32_t track, const engine::Ref<AAnimation>& animation, Updater& updater,
               int32_t startState = 0) const;
    /// False once the last division has ended; `indexChanged` tells whether a division ended in
    /// this call.
    [[nodiscard]] bool Update(const engine::Ref<AAnimation>& animation, Updater& updater,
                              bool& indexChanged) const;
    /// The time the whole sequence takes: the sum of the divisions' durations.
    float TotalTime() const;

    REFLECT(AnimationSpliter, animation, divisions)

private:
    void Apply(Updater& updater) const;
};
