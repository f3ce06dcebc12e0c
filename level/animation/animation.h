// The track-based animation interface: game code starts, queues, stops and inspects animations
// by number on numbered tracks, without knowing the animation system that plays them. A playing
// animation is an AnimationState handle taken from a pool; a handle that went back to its pool
// has a new id, so holders can tell that it was recycled.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/any.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/math/color.h"
#include "engine/reflect/reflect.h"

/// One animation that an AAnimation can play.
class Animation {
public:
    virtual ~Animation() = default;
    /// Seconds.
    virtual float Duration() const = 0;
};

/// A handle of one playing animation.
class AnimationState {
public:
    virtual ~AnimationState() = default;

    /// Raised each time the state goes back to its pool.
    int32_t id = 0;

    int32_t Track() const { return _track; }
    void SetTrack(int32_t track) { _track = track; }
    int32_t AnimationId() const { return _animationId; }
    void SetAnimationId(int32_t animationId) { _animationId = animationId; }
    const std::shared_ptr<::Animation>& Animation() const { return _animation; }
    void SetAnimation(std::shared_ptr<::Animation> animation) { _animation = std::move(animation); }

    virtual float Speed() const = 0;
    virtual void SetSpeed(float speed) = 0;
    /// Seconds of the animation at speed 1.
    virtual float Duration() const = 0;
    /// Jumps to `seconds` into the animation.
    virtual void SetTime(float seconds) = 0;
    /// The implementation's own state object.
    virtual void SetRealState(engine::Any realState) = 0;
    virtual void SetLoop(bool loop) = 0;
    /// Seconds the animation takes at its speed.
    float PlayDuration() const { return Duration() / Speed(); }

private:
    int32_t _track = 0;
    int32_t _animationId = 0;
    std::shared_ptr<::Animation> _animation;
};

/// Free and active states of one kind; released states are reused, so steady play allocates
/// nothing.
template <class T>
class AnimationStatePool {
public:
    /// A free state (or a new one) for `track` and `animationId`, now active.
    std::shared_ptr<T> NewState(engine::Any realState, int32_t track, int32_t animationId) {
        std::shared_ptr<T> state;
        if (_list.empty()) {
            state = std::make_shared<T>();
        } else {
            state = std::move(_list.back());
            _list.pop_back();
        }
        state->SetRealState(std::move(realState));
        state->SetTrack(track);
        state->SetAnimationId(animationId);
        _activeList.push_back(state);
        return state;
    }
    /// Raises the state's id and makes it free; a state that is not active is left alone.
    void ReleaseState(const std::shared_ptr<T>& state) {
        for (size_t i = 0; i < _activeList.size(); ++i) {
            if (_activeList[i] != state) continue;
            _activeList[i] = std::move(_activeList.back());
            _activeList.pop_back();
            ++state->id;
            state->SetRealState({});
            _list.push_back(state);
            return;
        }
    }
    int32_t FreeCount() const { return static_cast<int32_t>(_list.size()); }
    int32_t ActiveCount() const { return static_cast<int32_t>(_activeList.size()); }

private:
    std::vector<std::shared_ptr<T>> _list;
    std::vector<std::shared_ptr<T>> _activeList;
};

/// Plays numbered animations on numbered tracks.
class AAnimation : public engine::Behaviour {
public:
    /// The track of the overloads without one.
    int32_t defaultTrack = 0;
    /// Raised with true when the object becomes visible to some camera, false when it becomes
    /// invisible to all.
    engine::Action<bool> VisibilityChanged;

    /// The display names of the animations, by animation id.
    virtual engine::Array<std::string> AnimationList() const = 0;
    virtual engine::Color Color() const = 0;
    virtual std::shared_ptr<::Animation> GetAnimation(int32_t index) const = 0;
    /// Ends what plays on `track` once it finishes (implementations may ignore it).
    virtual void QueueStop(int32_t track) = 0;
    /// Stops what plays on `track` at once; nothing on an idle track.
    virtual void StopAnimation(int32_t track) = 0;
    virtual bool IsPlaying(int32_t track, int32_t animationId) const = 0;
    /// Whether `state` is what plays on its track.
    virtual bool IsPlaying(const std::shared_ptr<AnimationState>& state) const = 0;
    /// What plays on `track`; none when idle.
    virtual std::shared_ptr<AnimationState> GetCurrent(int32_t track) const = 0;
    /// Makes the object ready for editing tools; false when it cannot be.
    [[nodiscard]] virtual bool PrepareForEditor() = 0;
    /// Makes the object ready to play; false when it cannot be.
    [[nodiscard]] virtual bool EnsureInit() { return true; }
    virtual float GetTrackWeight(int32_t track) const { return 0.0f; }

    /// Replaces what plays on `track` by `animationId`.
    std::shared_ptr<AnimationState> PlayAnimation(int32_t track, int32_t animationId, bool loop,
                                                  float crossFadeTime) {
        return SetAnimation(track, animationId, loop, crossFadeTime);
    }
    std::shared_ptr<AnimationState> PlayAnimation(int32_t animationId, bool loop,
                                                  float crossFadeTime) {
        return SetAnimation(defaultTrack, animationId, loop, crossFadeTime);
    }
    /// Queues `animationId` after what plays on `track`.
    std::shared_ptr<AnimationState> QueueAnimation(int32_t track, int32_t animationId, bool loop) {
        return AddAnimation(track, animationId, loop);
    }
    /// The track's state when it plays `animationId`; otherwise plays it without cross-fade.
    std::shared_ptr<AnimationState> PlayIfNotPlaying(int32_t track, int32_t animationId, bool loop);
    std::shared_ptr<AnimationState> PlayIfNotPlaying(int32_t animationId, bool loop) {
        return PlayIfNotPlaying(defaultTrack, animationId, loop);
    }
    /// Plays `anim1` once and then `anim2` (looping when `loopLast`); a negative id is left out.
    /// Answers the first state played (none when both are left out).
    std::shared_ptr<AnimationState> PlayOrdered(int32_t track, int32_t anim1, int32_t anim2,
                                                bool loopLast);
    std::shared_ptr<AnimationState> PlayOrdered(int32_t anim1, int32_t anim2, bool loopLast) {
        return PlayOrdered(defaultTrack, anim1, anim2, loopLast);
    }
    void StopAnimation() { StopAnimation(defaultTrack); }
    std::shared_ptr<AnimationState> GetCurrent() const { return GetCurrent(defaultTrack); }
    void QueueStop() { QueueStop(defaultTrack); }

    void OnBecameVisible() override { VisibilityChanged.Invoke(true); }
    void OnBecameInvisible() override { VisibilityChanged.Invoke(false); }

protected:
    /// Replaces what plays on `track`.
    virtual std::shared_ptr<AnimationState> SetAnimation(int32_t track, int32_t animationId,
                                                         bool loop, float crossFadeTime) = 0;
    /// Queues after what plays on `track` (plays at once on an idle track).
    virtual std::shared_ptr<AnimationState> AddAnimation(int32_t track, int32_t animationId,
                                                         bool loop) = 0;

    REFLECT_DERIVED(AAnimation, engine::Behaviour, defaultTrack)
};

/// An object that exposes the animation it plays.
class IAnimationOwner {
public:
    virtual ~IAnimationOwner() = default;
    virtual engine::Ref<AAnimation> Animation() const = 0;
};

/// An object that exposes its animator.
class IAnimatorOwner {
public:
    virtual ~IAnimatorOwner() = default;
    virtual engine::Ref<engine::Animator> GetAnimator() const = 0;
};

/// An object that exposes the animator controller it plays.
class IAnimatorControllerOwner {
public:
    virtual ~IAnimatorControllerOwner() = default;
    virtual engine::Ref<engine::RuntimeAnimatorController> GetAnimatorController() const = 0;
};
