// Legacy named-clip animation: an Animation component holds one AnimationState per clip, by name,
// and plays, cross-fades, blends and queues them. Playing states advance each frame on scaled
// game time (the player loop's animator phase) while the component is enabled on an active
// object. No poses are computed: states keep times and weights that game code reads.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/wrap_mode.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

namespace engine {

/// What playing a state does to the others.
enum class PlayMode {
    /// Stops the states of the same layer.
    StopSameLayer = 0,
    /// Stops every other state.
    StopAll = 4,
};

/// When a queued state starts.
enum class QueueMode {
    /// Once no other state plays (earlier queued states included).
    CompleteOthers = 0,
    /// At once, alongside what plays.
    PlayNow = 2,
};

/// The playback of one clip inside an Animation component, handed out as a shared record.
/// Once its component has forgotten it (its clip removed, a queued copy finished), changing it
/// affects nothing.
class AnimationState {
public:
    const std::string& Name() const { return _name; }
    const Ref<AnimationClip>& Clip() const { return _clip; }
    /// The clip's length in seconds (0 without a clip).
    float Length() const;
    /// Seconds played; looping states keep counting past the length.
    float Time() const { return _time; }
    void SetTime(float seconds) { _time = seconds; }
    /// Time / Length (0 for a clip of length 0).
    float NormalizedTime() const;
    void SetNormalizedTime(float value) { _time = value * Length(); }
    /// Rate of play; 0 holds the state where it is (it never reaches its end by itself).
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    /// Blend weight; setting it ends a fade that runs on this state.
    float Weight() const { return _weight; }
    void SetWeight(float weight);
    /// Whether the state plays. Enabling plays it from its present time and weight (a queued
    /// copy then no longer waits).
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Default takes the clip's wrap mode, then the component's, then Once.
    engine::WrapMode WrapMode() const { return _wrapMode; }
    void SetWrapMode(engine::WrapMode mode) { _wrapMode = mode; }
    int32_t Layer() const { return _layer; }
    void SetLayer(int32_t layer) { _layer = layer; }

private:
    friend class Animation;
    struct Queued {
        bool waiting = false;  // not started yet
        QueueMode queueMode = QueueMode::CompleteOthers;
        PlayMode playMode = PlayMode::StopSameLayer;
        float fadeLength = 0.0f;
        std::string source;  // the name of the state it copies
    };

    std::string _name;
    Ref<AnimationClip> _clip;
    float _time = 0.0f;
    float _speed = 1.0f;
    float _weight = 0.0f;
    bool _enabled = false;
    engine::WrapMode _wrapMode = engine::WrapMode::Default;
    int32_t _layer = 0;
    // A fade moves the weight toward _fadeTarget by _fadeRate per second.
    bool _fading = false;
    bool _stopWhenFaded = false;
    float _fadeTarget = 0.0f;
    float _fadeRate = 0.0f;
    // Set on queued copies only.
    std::unique_ptr<Queued> _queued;
};

class Animation : public Behaviour {
public:
    Animation();
    ~Animation() override;

    /// The default clip, played by Play() and when the component starts with PlayAutomatically.
    /// Setting it adds a state for it when none has its name.
    const Ref<AnimationClip>& Clip() const { return _clip; }
    void SetClip(const Ref<AnimationClip>& clip);
    /// Whether the default clip plays each time the component becomes enabled (true at first).
    bool PlayAutomatically() const { return _playAutomatically; }
    void SetPlayAutomatically(bool play) { _playAutomatically = play; }
    /// The wrap mode of states whose own and whose clip's mode are Default.
    engine::WrapMode WrapMode() const { return _wrapMode; }
    void SetWrapMode(engine::WrapMode mode) { _wrapMode = mode; }

    /// Adds a state named `newName` for a legacy clip (a state of that name takes the clip).
    /// A clip that is none or not legacy is refused with a logged error.
    void AddClip(const Ref<AnimationClip>& clip, const std::string& newName);
    /// Removes the state `name` and its queued copies; nothing when there is none.
    void RemoveClip(const std::string& name);
    /// Removes every state of `clip`.
    void RemoveClip(const Ref<AnimationClip>& clip);
    /// The number of clips (queued copies do not count).
    int32_t GetClipCount() const;
    /// The clip of state `name`, or none.
    Ref<AnimationClip> GetClip(const std::string& name) const;
    /// The state `name` (never a queued copy), or null.
    std::shared_ptr<AnimationState> operator[](const std::string& name) const;
    /// Every state, queued copies included, in the order they were added.
    const std::vector<std::shared_ptr<AnimationState>>& States() const { return _states; }

    /// Plays the default clip's state; false when there is none.
    [[nodiscard]] bool Play(PlayMode mode = PlayMode::StopSameLayer);
    /// Plays state `name` at full weight at once, from where it is (a playing state does not
    /// rewind), and stops the others as `mode` says. False, with a logged error, when there is
    /// no such state.
    [[nodiscard]] bool Play(const std::string& name, PlayMode mode = PlayMode::StopSameLayer);
    /// Fades state `name` in to weight 1 over `fadeLength` seconds while the others (as `mode`
    /// says) fade out and stop once at 0. A fade of 0 or less is Play.
    void CrossFade(const std::string& name, float fadeLength = 0.3f,
                   PlayMode mode = PlayMode::StopSameLayer);
    /// Moves state `name`'s weight to `targetWeight` over `fadeLength` seconds and plays it; the
    /// other states are left alone.
    void Blend(const std::string& name, float targetWeight = 1.0f, float fadeLength = 0.3f);
    /// Queues a copy of state `name` (named "<name> - Queued Clone") that plays when `queue`
    /// allows and then goes away once it stops; null, with a logged error, without the state.
    std::shared_ptr<AnimationState> PlayQueued(const std::string& name,
                                               QueueMode queue = QueueMode::CompleteOthers,
                                               PlayMode mode = PlayMode::StopSameLayer);
    /// PlayQueued whose copy cross-fades in over `fadeLength` when it starts.
    std::shared_ptr<AnimationState> CrossFadeQueued(const std::string& name,
                                                    float fadeLength = 0.3f,
                                                    QueueMode queue = QueueMode::CompleteOthers,
                                                    PlayMode mode = PlayMode::StopSameLayer);
    /// Stops and rewinds every state and drops every queued copy.
    void Stop();
    /// Stops and rewinds state `name` and drops its queued copies.
    void Stop(const std::string& name);
    /// Sets every state's time (or state `name`'s) back to 0.
    void Rewind();
    void Rewind(const std::string& name);
    /// Applies the states as they stand; there are no poses here, so times and weights stay.
    void Sample() {}

    /// Whether any state plays.
    bool IsPlaying() const;
    /// Whether state `name`, or a started queued copy of it, plays.
    bool IsPlaying(const std::string& name) const;

    /// After the stored fields were read or copied: a state for the default clip and for each
    /// stored clip that has none (states of clips added under another name are not stored).
    void OnAfterDeserialize();

protected:
    void EngineEnable() override;

private:
    friend struct AnimationSystem;
    std::shared_ptr<AnimationState> Find(const std::string& name) const;
    /// Keeps `_animations` in step with the states.
    void StoreClips();
    std::shared_ptr<AnimationState> FindOrLog(const std::string& name) const;
    void PlayState(AnimationState& state, PlayMode mode);
    void CrossFadeState(AnimationState& state, float fadeLength, PlayMode mode);
    std::shared_ptr<AnimationState> Enqueue(const std::string& name, float fadeLength,
                                            QueueMode queue, PlayMode mode);
    /// Calls `f` on the states that `mode` counts as the others of `state` (waiting queued
    /// copies aside).
    template <class F>
    void ForOthers(const AnimationState& state, PlayMode mode, F&& f);
    engine::WrapMode EffectiveWrapMode(const AnimationState& state) const;
    void StartWaitingCopies();
    void DropStoppedCopies();
    /// Advances the playing states by `deltaTime` seconds, then fades and the queue.
    void Advance(float deltaTime);

    std::vector<std::shared_ptr<AnimationState>> _states;
    Ref<AnimationClip> _clip;
    // The clips of the states named after their clip, as stored.
    Array<Ref<AnimationClip>> _animations;
    bool _playAutomatically = true;
    engine::WrapMode _wrapMode = engine::WrapMode::Default;

    REFLECT_DERIVED(Animation, Behaviour, SERIALIZED(_clip), SERIALIZED(_animations),
                    SERIALIZED(_playAutomatically), SERIALIZED(_wrapMode))
};

}  // namespace engine
