/*
 * Keeps one playing Entry per animator layer, with a possible successor in its `next`.
 * SetAnimation and AddAnimation take an entry from the pool through NewEntry, and PlayDirect puts
 * it in the track's slot and starts its state. Each frame Update compares the layer's state with
 * the entry's hash; once they differ, the entry is released and its successor plays. EnsureInit
 * must run before anything plays, because it computes those hashes.
 */
#include "level/animation/animator_adapter.h"

#include <utility>

#include "engine/base/errors.h"
#include "foundation/relays/animation_extensions.h"

REFLECT_DEFINE(AnimatorAdapter::AnimationDefinition)
REFLECT_DEFINE(AnimatorAdapter)

AnimationStatePool<AnimatorAdapter::Entry>& AnimatorAdapter::EntryPool() {
    static AnimationStatePool<Entry> pool;
    return pool;
}

float AnimatorAdapter::AnimationDefinition::Duration() const {
    if (!clip) engine::ThrowNullReference();
    return clip->Length();
}

float AnimatorAdapter::Entry::Duration() const {
    if (!definition) engine::ThrowNullReference();
    return definition->Duration();
}

void AnimatorAdapter::Entry::SetSpeed(float value) {
    speed = value;
    if (!isPlaying) return;
    if (!definition) engine::ThrowNullReference();
    // With a speed key only the states reading that parameter change; without one the whole
    // animator does, other layers included.
    if (definition->speedKey != 0) {
        adapter->animator->SetFloat(definition->speedKey, value);
    } else {
        adapter->animator->SetSpeed(value);
    }
}

void AnimatorAdapter::Entry::SetTime(float seconds) {
    if (!definition) engine::ThrowNullReference();
    const engine::Ref<engine::Animator>& target = adapter->animator;
    // Play expects a fraction of the clip, not seconds: 0.5 s into a 2 s clip is passed as 0.25.
    target->Play(definition->stateHash, Track(), seconds / Duration());
    time = seconds;
    target->Update(0.0f);
}

bool AnimatorAdapter::EnsureInit() {
    if (_initialized) return true;
    // A second run would replace the track list and drop its entries without giving them back to
    // the pool.
    _initialized = true;
    _tracks = ExposedList<std::shared_ptr<Entry>>();
    if (animations.IsNull()) animations = engine::Array<std::shared_ptr<AnimationDefinition>>();
    for (const auto& definition : animations)
        if (definition && definition->clip)
            definition->stateHash = engine::Animator::StringToHash(definition->clip->Name());
    return true;
}

engine::Array<std::string> AnimatorAdapter::AnimationList() const {
    engine::Array<std::string> names(animations.Length());
    for (int32_t i = 0; i < animations.Length(); ++i)
        if (animations[i] && animations[i]->clip) names[i] = animations[i]->clip->Name();
    return names;
}

// The answer points into the track list, so finish with it before the slot is emptied or
// PlayDirect grows the list.
const std::shared_ptr<AnimatorAdapter::Entry>* AnimatorAdapter::TrackEntry(int32_t track) const {
    if (track < 0 || track >= _tracks.Count() || !_tracks.array[track]) return nullptr;
    return &_tracks.array[track];
}

std::shared_ptr<AnimationState> AnimatorAdapter::GetCurrent(int32_t track) const {
    const std::shared_ptr<Entry>* entry = TrackEntry(track);
    return entry ? *entry : nullptr;
}

bool AnimatorAdapter::IsPlaying(int32_t track, int32_t animationId) const {
    const std::shared_ptr<Entry>* entry = TrackEntry(track);
    // Compares definitions, not ids: two ids that share one definition both count as playing.
    return entry && (*entry)->definition == animations[animationId];
}

bool AnimatorAdapter::IsPlaying(const std::shared_ptr<AnimationState>& state) const {
    if (!state) return false;
    const std::shared_ptr<Entry>* entry = TrackEntry(state->Track());
    // An entry still waiting in `next` answers false, since only the slot's own entry is compared.
    return entry && *entry == state;
}

std::shared_ptr<AnimatorAdapter::Entry> AnimatorAdapter::NewEntry(int32_t track,
                                                                  int32_t animationId) {
    std::shared_ptr<AnimationDefinition> definition = animations[animationId];
    // Checked before the pool is asked, so a missing definition leaves no entry marked active.
    if (!definition) engine::ThrowNullReference();
    std::shared_ptr<Entry> entry = EntryPool().NewState({}, track, animationId);
    entry->SetAnimation(definition);
    // Pooled entries keep the values of their last use, so each field is set anew.
    entry->next = nullptr;
    entry->adapter = engine::Ref<AnimatorAdapter>(this);
    entry->definition = std::move(definition);
    entry->speed = 1.0f;
    entry->isPlaying = false;
    entry->time = 0.0f;
    return entry;
}

void AnimatorAdapter::Release(std::shared_ptr<Entry> entry) {
    while (entry) {
        // The successor is taken out first, so the entry enters the pool without a link and the
        // loop can go on to release the whole chain.
        std::shared_ptr<Entry> next = std::move(entry->next);
        entry->isPlaying = false;
        // The pool outlives the adapters, so a free entry must not hold on to its adapter or
        // definition.
        entry->adapter = nullptr;
        entry->definition = nullptr;
        entry->SetAnimation(nullptr);
        EntryPool().ReleaseState(entry);
        entry = std::move(next);
    }
}

void AnimatorAdapter::PlayDirect(const std::shared_ptr<Entry>& entry, float crossFadeTime) {
    const int32_t track = entry->Track();
    // The list grows on demand: playing on track 2 of an empty list makes the count 3.
    if (track >= _tracks.Count()) _tracks.SetCount(track + 1);
    _tracks.array[track] = entry;
    // StopAnimation leaves the layer at weight 0, where its state would not show.
    animator->SetLayerWeight(track, 1.0f);
    animator->CrossFade(entry->definition->stateHash, crossFadeTime, track);
    // Makes the animator enter the state at once; otherwise Update could still see the old state's
    // hash and release this entry.
    animator->Update(0.0f);
    entry->isPlaying = true;
}

std::shared_ptr<AnimationState> AnimatorAdapter::SetAnimation(int32_t track, int32_t animationId,
                                                              bool loop, float crossFadeTime) {
    // Taken before the old entry is released, so a missing definition throws while the track still
    // plays, and the new handle is never the object just stopped. `loop` is not used: repeating is
    // up to the animator's state.
    std::shared_ptr<Entry> entry = NewEntry(track, animationId);
    StopAnimation(track);
    PlayDirect(entry, crossFadeTime);
    return entry;
}

std::shared_ptr<AnimationState> AnimatorAdapter::AddAnimation(int32_t track, int32_t animationId,
                                                              bool loop) {
    std::shared_ptr<Entry> entry = NewEntry(track, animationId);
    if (const std::shared_ptr<Entry>* current = TrackEntry(track)) {
        // One entry waits per track: one queued before goes back to the pool.
        Release(std::exchange((*current)->next, entry));
    } else {
        PlayDirect(entry, 0.0f);
    }
    return entry;
}

void AnimatorAdapter::StopAnimation(int32_t track) {
    const std::shared_ptr<Entry>* current = TrackEntry(track);
    if (!current) return;
    animator->SetLayerWeight(track, 0.0f);
    // Moving the pointer out empties the slot, and Release also returns the queued entry, so
    // nothing follows a stop.
    Release(std::move(_tracks.array[track]));
}

void AnimatorAdapter::Update() {
    for (int32_t track = 0; track < _tracks.Count(); ++track) {
        // A copy, so the entry stays alive when its slot is cleared below.
        const std::shared_ptr<Entry> entry = _tracks.array[track];
        if (!entry) continue;
        // A state faded into counts as playing from the moment the fade starts.
        const engine::AnimatorStateInfo info =
            AnimationExtensions::GetActiveStateInfo(animator, track);
        if (info.ShortNameHash() == entry->definition->stateHash) {
            // Turns the fraction back into seconds: a length of 2 at 0.25 gives 0.5.
            entry->time = info.Length() * info.NormalizedTime();
            continue;
        }
        // Must be taken out before Release, which would otherwise send the successor to the pool
        // as well. With no successor the track stays idle, its layer weight unchanged.
        std::shared_ptr<Entry> next = std::move(entry->next);
        _tracks.array[track] = nullptr;
        Release(entry);
        if (next) PlayDirect(next, 0.0f);
    }
}

void AnimatorAdapter::OnDestroy() {
    // Covers queued entries too, since Release follows `next`.
    for (int32_t track = 0; track < _tracks.Count(); ++track)
        Release(std::move(_tracks.array[track]));
    _tracks.Clear();
}
