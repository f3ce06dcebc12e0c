/*
 * Sequences the start, loop and end clips of an effect. The action handle in _current tracks the
 * running clip only when a manager is set; otherwise the animation component does the queuing.
 */
#include "foundation/pools/animation_reusable.h"

#include "foundation/relays/animation_extensions.h"

REFLECT_DEFINE(AnimationReusable)

void AnimationReusable::OnPlay() {
    StopAnimation();
    if (startClip) _current = PlayAnimation(startClip);
    if (!loopClip) return;
    if (!_actionManager) {
        animation->PlayQueued(loopClip->Name(), engine::QueueMode::CompleteOthers);
    } else if (_current.IsFinished()) {
        // No start clip is still running, so the loop begins at once.
        _current = PlayAnimation(loopClip);
    } else {
        const engine::Ref<AnimationReusable> self(this);
        _current.SetOnFinish([self](engine::Any, bool completed) {
            if (completed && self) self->_current = self->PlayAnimation(self->loopClip);
        });
    }
}

::ActionManager::Action AnimationReusable::PlayAnimation(
    const engine::Ref<engine::AnimationClip>& clip) {
    if (!_actionManager) {
        animation->CrossFade(clip->Name(), fadeTime);
        return {};
    }
    return AnimationExtensions::CrossFadeState(animation, clip->Name(), *_actionManager, fadeTime);
}

void AnimationReusable::StopAnimation() {
    animation->Stop();
    _current.Stop();
}

void AnimationReusable::Stop() {
    if (!endClip) {
        StopAnimation();
        return;
    }
    // A loop still waiting for the start clip to end must not begin after the end clip.
    _current.Stop();
    // Without a manager the component plays the loop itself and _current has no hold on it, so it
    // is stopped by name.
    if (loopClip && !_actionManager) animation->Stop(loopClip->Name());
    _current = PlayAnimation(endClip);
}

void AnimationReusable::StopImmediately() { StopAnimation(); }

bool AnimationReusable::IsActive() const {
    // Without a manager the handle is a finished one even during play, so it counts only when a
    // manager is set.
    return animation->Enabled() && animation->IsPlaying() &&
           (!_actionManager || !_current.IsFinished());
}
