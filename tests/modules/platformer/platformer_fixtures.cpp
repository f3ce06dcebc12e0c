/*
 * Each track holds at most one state: SetAnimation replaces it with a new one and logs the id in
 * `played`, StopAnimation erases it, and FixedUpdate advances the time that IsPlaying compares
 * with the duration. Nothing here removes a finished state, so GetCurrent and Playing still return
 * it.
 */
#include "tests/modules/platformer/platformer_fixtures.h"

REFLECT_DEFINE(platformer_test::TestAnimation)
REFLECT_DEFINE(platformer_test::TestState)
REFLECT_DEFINE(platformer_test::TestControl)

namespace platformer_test {

bool TestAnimation::IsPlaying(int32_t track, int32_t animationId) const {
    const auto state = Playing(track, animationId);
    return state && IsPlaying(state);
}

bool TestAnimation::IsPlaying(const std::shared_ptr<AnimationState>& state) const {
    // A null state is looked up on track 0 and never matches, since stored states are not null. A
    // state replaced on its track counts as stopped even with time left.
    const auto it = _tracks.find(state ? state->Track() : 0);
    if (it == _tracks.end() || it->second != state) return false;
    return it->second->loop || it->second->time < it->second->duration;
}

std::shared_ptr<AnimationState> TestAnimation::GetCurrent(int32_t track) const {
    const auto it = _tracks.find(track);
    return it == _tracks.end() ? nullptr : it->second;
}

std::shared_ptr<TestAnimation::State> TestAnimation::Playing(int32_t track,
                                                             int32_t animationId) const {
    const auto it = _tracks.find(track);
    return it != _tracks.end() && it->second->AnimationId() == animationId ? it->second : nullptr;
}

std::shared_ptr<AnimationState> TestAnimation::SetAnimation(int32_t track, int32_t animationId,
                                                            bool loop, float) {
    auto state = std::make_shared<State>();
    state->SetTrack(track);
    state->SetAnimationId(animationId);
    state->loop = loop;
    // Negative ids and ids past the authored list get 1 s.
    state->duration =
        animationId >= 0 && animationId < durations.LengthOrZero() ? durations[animationId] : 1.0f;
    _tracks[track] = state;
    played.push_back(animationId);
    return state;
}

void TestAnimation::FixedUpdate() {
    for (auto& [track, state] : _tracks)
        state->time += state->speed * engine::Time::FixedDeltaTime();
}

}  // namespace platformer_test
