/*
 * Keeps a list of named playback states and moves their times and weights on each tick. Play,
 * cross-fade and blend calls only set flags, weights and fade rates; Advance then does the work
 * over time, first times, then fades, then the removal of finished queued copies and the start of
 * waiting ones. Queued copies live in the same list as ordinary states and are told apart by their
 * _queued record, which lookups by name skip. A copy is waiting, then playing, then dropped once
 * it is disabled.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/tick_list.h"
#include "engine/core/time.h"

REFLECT_DEFINE(engine::Animation)

namespace engine {

struct AnimationSystem {
    static void Tick() {
        const float dt = Time::DeltaTime();
        TickListOf<Animation>().ForEach([dt](Animation& a) {
            if (a.IsLive()) a.Advance(dt);
        });
    }
};

float AnimationState::Length() const { return _clip ? _clip->Length() : 0.0f; }

float AnimationState::NormalizedTime() const {
    const float length = Length();
    // Time is not wrapped, so a looping 2 second clip at 5 seconds gives 2.5.
    return length > 0.0f ? _time / length : 0.0f;
}

void AnimationState::SetEnabled(bool enabled) {
    _enabled = enabled;
    // A copy enabled by hand counts as started: StartWaitingCopies will not start it again, and
    // DropStoppedCopies may remove it once it stops.
    if (enabled && _queued) _queued->waiting = false;
}

void AnimationState::SetWeight(float weight) {
    _weight = weight;
    _fading = false;
}

namespace {

const char* kQueuedSuffix = " - Queued Clone";

/// Stops and rewinds a state and ends its fade.
void StopState(AnimationState& state) {
    state.SetEnabled(false);
    state.SetTime(0.0f);
    // Setting the weight to itself ends the fade through SetWeight and leaves the weight as it
    // was.
    state.SetWeight(state.Weight());
}

}  // namespace

Animation::Animation() {
    TickListOf<Animation>().Add(this, LoopPhase::Animators, &AnimationSystem::Tick, 1);
}

// The tick list was given this object's address, so the entry must go before the object does.
Animation::~Animation() { TickListOf<Animation>().Remove(this); }

void Animation::SetClip(const Ref<AnimationClip>& clip) {
    _clip = clip;
    // A state that already has the name keeps its own clip, and Play() then plays that one,
    // because it finds the default by name.
    if (clip && !Find(clip->Name())) AddClip(clip, clip->Name());
}

void Animation::AddClip(const Ref<AnimationClip>& clip, const std::string& newName) {
    if (!clip) {
        Debug::LogError("Animation.AddClip: the clip is none.");
        return;
    }
    if (!clip->Legacy()) {
        Debug::LogError("The AnimationClip '" + clip->Name() +
                        "' used by the Animation component '" + Name() +
                        "' must be marked as Legacy.");
        return;
    }
    if (auto existing = Find(newName)) {
        existing->_clip = clip;
        return;
    }
    auto state = std::make_shared<AnimationState>();
    state->_name = newName;
    state->_clip = clip;
    _states.push_back(std::move(state));
    StoreClips();
}

void Animation::RemoveClip(const std::string& name) {
    std::erase_if(_states, [&](const std::shared_ptr<AnimationState>& s) {
        return s->_name == name || (s->_queued && s->_queued->source == name);
    });
    StoreClips();
}

void Animation::RemoveClip(const Ref<AnimationClip>& clip) {
    // Queued copies share their source's clip, so they match here as well.
    std::erase_if(_states,
                  [&](const std::shared_ptr<AnimationState>& s) { return s->_clip == clip; });
    StoreClips();
}

void Animation::StoreClips() {
    std::vector<Ref<AnimationClip>> clips;
    // Restoring names each state after its clip, so only states that already follow that rule are
    // kept. A clip "run" added as "sprint" is left out.
    for (const auto& s : _states)
        if (!s->_queued && s->_clip && s->_clip->Name() == s->_name) clips.push_back(s->_clip);
    _animations = Array<Ref<AnimationClip>>(clips.begin(), clips.end());
}

void Animation::OnAfterDeserialize() {
    // Each AddClip that adds a state ends in StoreClips, which replaces _animations, so the loop
    // reads from its own handle to the stored list.
    const Array<Ref<AnimationClip>> stored = _animations;
    for (int32_t i = 0; i < stored.LengthOrZero(); ++i)
        if (stored[i] && !Find(stored[i]->Name())) AddClip(stored[i], stored[i]->Name());
    if (_clip && !Find(_clip->Name())) AddClip(_clip, _clip->Name());
}

int32_t Animation::GetClipCount() const {
    return static_cast<int32_t>(
        std::count_if(_states.begin(), _states.end(), [](const auto& s) { return !s->_queued; }));
}

Ref<AnimationClip> Animation::GetClip(const std::string& name) const {
    auto state = Find(name);
    return state ? state->_clip : Ref<AnimationClip>();
}

std::shared_ptr<AnimationState> Animation::operator[](const std::string& name) const {
    return Find(name);
}

std::shared_ptr<AnimationState> Animation::Find(const std::string& name) const {
    for (const auto& s : _states)
        if (!s->_queued && s->_name == name) return s;
    return nullptr;
}

std::shared_ptr<AnimationState> Animation::FindOrLog(const std::string& name) const {
    auto state = Find(name);
    if (!state)
        Debug::LogError("The animation state " + name +
                        " could not be played because it could not be found.");
    return state;
}

template <class F>
void Animation::ForOthers(const AnimationState& state, PlayMode mode, F&& f) {
    for (const auto& s : _states) {
        if (s.get() == &state || (s->_queued && s->_queued->waiting)) continue;
        if (mode == PlayMode::StopAll || s->_layer == state._layer) f(*s);
    }
}

void Animation::PlayState(AnimationState& state, PlayMode mode) {
    ForOthers(state, mode, [](AnimationState& s) { StopState(s); });
    state._enabled = true;
    // Full weight is set through SetWeight so that a fade still running on the state cannot pull
    // it away from 1.
    state.SetWeight(1.0f);
}

void Animation::CrossFadeState(AnimationState& state, float fadeLength, PlayMode mode) {
    // Written as a negation so that NaN also takes this path; past it, dividing by fadeLength is
    // sound.
    if (!(fadeLength > 0.0f)) {
        PlayState(state, mode);
        return;
    }
    ForOthers(state, mode, [fadeLength](AnimationState& s) {
        if (!s._enabled) return;
        s._fading = true;
        s._stopWhenFaded = true;
        s._fadeTarget = 0.0f;
        // The rate comes from each state's own weight, so all of them reach 0 together. A weight
        // of 0.6 over 0.3 seconds falls by 2 per second.
        s._fadeRate = s._weight / fadeLength;
    });
    // A stopped state fades in from 0 whatever weight it had left, while a playing one goes on
    // from its present weight: from 0.25 over 0.3 seconds it rises by 2.5 per second.
    if (!state._enabled) {
        state._enabled = true;
        state._weight = 0.0f;
    }
    state._fading = true;
    state._stopWhenFaded = false;
    state._fadeTarget = 1.0f;
    state._fadeRate = std::abs(1.0f - state._weight) / fadeLength;
}

bool Animation::Play(PlayMode mode) {
    if (!_clip) return false;
    return Play(_clip->Name(), mode);
}

bool Animation::Play(const std::string& name, PlayMode mode) {
    auto state = FindOrLog(name);
    if (!state) return false;
    PlayState(*state, mode);
    // Playing this state may have stopped queued copies that had started; they leave the list now,
    // not at the next tick.
    DropStoppedCopies();
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, PlayMode mode) {
    if (auto state = FindOrLog(name)) CrossFadeState(*state, fadeLength, mode);
    DropStoppedCopies();
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength) {
    auto state = FindOrLog(name);
    if (!state) return;
    state->_enabled = true;
    if (!(fadeLength > 0.0f)) {
        state->SetWeight(targetWeight);
        return;
    }
    state->_fading = true;
    // Clears what an earlier cross-fade may have left set. Without this, a blend to weight 0 could
    // stop and rewind the state; as it is, the state plays on at weight 0.
    state->_stopWhenFaded = false;
    state->_fadeTarget = targetWeight;
    state->_fadeRate = std::abs(targetWeight - state->_weight) / fadeLength;
}

std::shared_ptr<AnimationState> Animation::Enqueue(const std::string& name, float fadeLength,
                                                   QueueMode queue, PlayMode mode) {
    auto source = FindOrLog(name);
    if (!source) return nullptr;
    // The copy takes the source's speed, wrap mode and layer as they are now, so later changes to
    // the source do not reach it. Its time and weight start at 0.
    auto copy = std::make_shared<AnimationState>();
    copy->_name = name + kQueuedSuffix;
    copy->_clip = source->_clip;
    copy->_speed = source->_speed;
    copy->_wrapMode = source->_wrapMode;
    copy->_layer = source->_layer;
    copy->_queued = std::make_unique<AnimationState::Queued>();
    copy->_queued->waiting = true;
    copy->_queued->queueMode = queue;
    copy->_queued->playMode = mode;
    copy->_queued->fadeLength = fadeLength;
    copy->_queued->source = name;
    _states.push_back(copy);
    // A CompleteOthers copy waits for the next Advance even when nothing plays. The PlayNow pass
    // covers the whole list, so it can also start earlier copies whose wait is over.
    if (queue == QueueMode::PlayNow) {
        StartWaitingCopies();
        DropStoppedCopies();
    }
    return copy;
}

std::shared_ptr<AnimationState> Animation::PlayQueued(const std::string& name, QueueMode queue,
                                                      PlayMode mode) {
    return Enqueue(name, 0.0f, queue, mode);
}

std::shared_ptr<AnimationState> Animation::CrossFadeQueued(const std::string& name,
                                                           float fadeLength, QueueMode queue,
                                                           PlayMode mode) {
    return Enqueue(name, fadeLength, queue, mode);
}

void Animation::Stop() {
    for (const auto& s : _states) StopState(*s);
    std::erase_if(_states, [](const auto& s) { return s->_queued != nullptr; });
}

void Animation::Stop(const std::string& name) {
    // Uses Find, not FindOrLog, so stopping an unknown name logs nothing.
    if (auto state = Find(name)) StopState(*state);
    std::erase_if(_states, [&](const auto& s) { return s->_queued && s->_queued->source == name; });
}

void Animation::Rewind() {
    for (const auto& s : _states) s->_time = 0.0f;
}

void Animation::Rewind(const std::string& name) {
    if (auto state = Find(name)) state->_time = 0.0f;
}

bool Animation::IsPlaying() const {
    return std::any_of(_states.begin(), _states.end(), [](const auto& s) { return s->_enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : _states) {
        if (!s->_enabled) continue;
        if (s->_queued ? s->_queued->source == name : s->_name == name) return true;
    }
    return false;
}

void Animation::EngineEnable() {
    Behaviour::EngineEnable();
    // Play logs a default clip that has no state of its name and plays nothing then.
    if (_playAutomatically && _clip) (void)Play();
}

engine::WrapMode Animation::EffectiveWrapMode(const AnimationState& state) const {
    // Resolved on each Advance, so a mode changed on the state, clip or component applies to a
    // state already playing.
    if (state._wrapMode != engine::WrapMode::Default) return state._wrapMode;
    if (state._clip && state._clip->WrapMode() != engine::WrapMode::Default)
        return state._clip->WrapMode();
    if (_wrapMode != engine::WrapMode::Default) return _wrapMode;
    return engine::WrapMode::Once;
}

void Animation::StartWaitingCopies() {
    for (size_t i = 0; i < _states.size(); ++i) {
        AnimationState& copy = *_states[i];
        if (!copy._queued || !copy._queued->waiting) continue;
        if (copy._queued->queueMode == QueueMode::CompleteOthers) {
            // States that are fading out are still enabled and hold the queue back. A copy started
            // earlier in this loop does too: with A and B both queued, A starts and B waits until
            // A has stopped.
            const bool othersPlay = std::any_of(_states.begin(), _states.end(), [&](const auto& s) {
                return s.get() != &copy && s->_enabled;
            });
            if (othersPlay) continue;
        }
        copy._queued->waiting = false;
        CrossFadeState(copy, copy._queued->fadeLength, copy._queued->playMode);
    }
}

void Animation::DropStoppedCopies() {
    // Waiting copies are disabled as well, so the waiting test is what keeps them in the list.
    std::erase_if(_states,
                  [](const auto& s) { return s->_queued && !s->_queued->waiting && !s->_enabled; });
}

void Animation::Advance(float deltaTime) {
    // Nothing here calls out of the component, so the list stays as it is during the passes.
    for (const auto& s : _states) {
        if (!s->_enabled) continue;
        s->_time += deltaTime * s->_speed;
        const float length = s->Length();
        const engine::WrapMode mode = EffectiveWrapMode(*s);
        // Only Once ends by itself; in other modes time runs on. With negative speed the end is
        // time 0, so a state played backwards from time 0 stops on its first tick; set its time to
        // the clip's length beforehand.
        if (mode == engine::WrapMode::Once) {
            const bool ended =
                (s->_speed > 0.0f && s->_time >= length) || (s->_speed < 0.0f && s->_time <= 0.0f);
            if (ended) StopState(*s);
        }
    }
    for (const auto& s : _states) {
        if (!s->_fading) continue;
        const float step = s->_fadeRate * deltaTime;
        // Snapping when the rest fits in one step prevents overshoot: at 2 per second and a 0.1
        // second tick, a weight of 0.15 goes straight to 0. It also makes the exact comparison
        // with 0 below reliable, and ends a fade whose rate is 0.
        if (std::abs(s->_fadeTarget - s->_weight) <= step) {
            s->_weight = s->_fadeTarget;
            s->_fading = false;
            if (s->_stopWhenFaded && s->_fadeTarget == 0.0f) StopState(*s);
        } else {
            s->_weight += s->_weight < s->_fadeTarget ? step : -step;
        }
    }
    // Dropping and starting come after both passes, so a queued copy can start in the same tick in
    // which the last playing state stopped. Its time and fade first move on the next tick.
    DropStoppedCopies();
    StartWaitingCopies();
}

}  // namespace engine
