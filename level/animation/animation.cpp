/*
 * Builds two compound play calls from the primitives an implementation supplies: GetCurrent,
 * SetAnimation and AddAnimation.
 */
#include "level/animation/animation.h"

REFLECT_DEFINE(AAnimation)

std::shared_ptr<AnimationState> AAnimation::PlayIfNotPlaying(int32_t track, int32_t animationId,
                                                             bool loop) {
    std::shared_ptr<AnimationState> current = GetCurrent(track);
    // The running state is kept as it is, so a different `loop` has no effect here.
    if (current && current->AnimationId() == animationId) return current;
    return SetAnimation(track, animationId, loop, 0.0f);
}

std::shared_ptr<AnimationState> AAnimation::PlayOrdered(int32_t track, int32_t anim1, int32_t anim2,
                                                        bool loopLast) {
    if (anim1 < 0) {
        if (anim2 < 0) return nullptr;
        return SetAnimation(track, anim2, loopLast, 0.0f);
    }
    std::shared_ptr<AnimationState> first = SetAnimation(track, anim1, false, 0.0f);
    // `anim1` was started without looping so that it can end and let this one follow.
    if (anim2 >= 0) AddAnimation(track, anim2, loopLast);
    return first;
}
