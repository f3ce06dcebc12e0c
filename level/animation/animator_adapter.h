// AnimatorAdapter: the track interface over the engine's state-machine animator. A track is an
// animator layer and an animation is a state named after its clip. Each track plays one entry
// and may hold one entry queued after it, which starts when the animator leaves the playing
// state. Entries come from one pool shared by every adapter.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "foundation/containers/exposed_list.h"
#include "level/animation/animation.h"

class AnimatorAdapter : public AAnimation {
public:
    /// One animation: a clip, played by the animator state of the clip's name.
    class AnimationDefinition : public ::Animation {
    public:
        engine::Ref<engine::AnimationClip> clip;
        /// The animator's hash of the clip's name, set when the adapter initialises.
        int32_t stateHash = 0;
        /// Name hash of the animator float parameter that scales this state's speed; 0 for the
        /// animator's overall speed.
        int32_t speedKey = 0;

        /// The clip's length.
        float Duration() const override;

        REFLECT(AnimatorAdapter::AnimationDefinition, clip, NONSERIALIZED(stateHash), speedKey)
    };

    /// One animation played or queued on a track.
    class Entry : public AnimationState {
    public:
        /// The entry queued after this one.
        std::shared_ptr<Entry> next;
        engine::Ref<AnimatorAdapter> adapter;
        std::shared_ptr<AnimationDefinition> definition;
        float speed = 1.0f;
        bool isPlaying = false;
        /// Seconds into the clip, refreshed each frame.
        float time = 0.0f;

        float Speed() const override { return speed; }
        /// Stores the speed and, while the entry plays, hands it to the animator.
        void SetSpeed(float value) override;
        float Duration() const override;
        /// Jumps the state on its layer to `seconds` and applies it at once.
        void SetTime(float seconds) override;
        void SetRealState(engine::Any realState) override {}
        void SetLoop(bool loop) override {}
    };

    /// The animator played; stored.
    engine::Ref<engine::Animator> animator;
    /// The animations by animation id; stored.
    engine::Array<std::shared_ptr<AnimationDefinition>> animations;

    /// The pool every adapter takes its entries from.
    static AnimationStatePool<Entry>& EntryPool();

    /// The clips' names (empty for a missing clip).
    engine::Array<std::string> AnimationList() const override;
    engine::Color Color() const override { return engine::Color::White; }
    std::shared_ptr<::Animation> GetAnimation(int32_t index) const override {
        return animations[index];
    }
    void QueueStop(int32_t track) override {}
    /// Sets the layer's weight to 0, empties the track and releases its entries.
    void StopAnimation(int32_t track) override;
    bool IsPlaying(int32_t track, int32_t animationId) const override;
    bool IsPlaying(const std::shared_ptr<AnimationState>& state) const override;
    std::shared_ptr<AnimationState> GetCurrent(int32_t track) const override;
    bool PrepareForEditor() override { return EnsureInit(); }
    /// Once: computes the state hashes of the animations.
    bool EnsureInit() override;
    using AAnimation::GetCurrent;
    using AAnimation::QueueStop;
    using AAnimation::StopAnimation;

    void Awake() override { (void)EnsureInit(); }
    /// Follows each track's state; when the animator has left it, the queued entry plays.
    void Update() override;
    /// Gives the entries back to the pool.
    void OnDestroy() override;

protected:
    std::shared_ptr<AnimationState> SetAnimation(int32_t track, int32_t animationId, bool loop,
                                                 float crossFadeTime) override;
    /// Queues after the track's entry, replacing an entry queued before.
    std::shared_ptr<AnimationState> AddAnimation(int32_t track, int32_t animationId,
                                                 bool loop) override;

private:
    std::shared_ptr<Entry> NewEntry(int32_t track, int32_t animationId);
    void PlayDirect(const std::shared_ptr<Entry>& entry, float crossFadeTime);
    /// Returns `entry` and what is queued after it to the pool.
    static void Release(std::shared_ptr<Entry> entry);
    const std::shared_ptr<Entry>* TrackEntry(int32_t track) const;

    bool _initialized = false;
    ExposedList<std::shared_ptr<Entry>> _tracks;

    REFLECT_DERIVED(AnimatorAdapter, AAnimation, animator, animations)
};
