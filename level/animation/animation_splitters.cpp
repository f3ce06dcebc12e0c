/*
 * Runs a clip through timed divisions by setting a new playback speed whenever a division begins.
 * Start fills the caller's Updater and applies division 0; Update then hands it to StepDivision,
 * which watches the clock and calls Apply for each later division. The splitters themselves stay
 * unchanged, since the running state is in the Updater. Start must come before Update, and after
 * Update answers false the index is past the end, so Start is needed again.
 */
#include "level/animation/animation_splitters.h"

#include <limits>

#include "engine/core/time.h"
#include "foundation/relays/animation_extensions.h"

REFLECT_DEFINE(AnimatorSplitter::Division)
REFLECT_DEFINE(AnimatorSplitter)
REFLECT_DEFINE(AnimationSpliter::Division)
REFLECT_DEFINE(AnimationSpliter)

namespace {

constexpr float kCrossFadeSeconds = 0.07f;

// The stepping both splitters share: true while the current division runs or after the next one
// began (`apply` then applies it), false past the last division.
template <class Division, class Updater, class Apply>
bool StepDivision(const engine::Array<Division>& divisions, Updater& updater, bool& indexChanged,
                  Apply&& apply) {
    indexChanged = false;
    const float now = engine::Time::FixedTime();
    // At most one division ends per call, and the next is timed from `now`, not from the planned
    // end: a 0.5 s division begun at 2.0 and noticed at 2.52 makes the next begin at 2.52.
    if (now - updater.stateStartTime < divisions[updater.currentIndex].duration) return true;
    indexChanged = true;
    if (++updater.currentIndex >= divisions.Length()) return false;
    updater.stateStartTime = now;
    apply();
    return true;
}

}  // namespace

void AnimatorSplitter::Updater::FinishCurrentState() {
    // The elapsed time becomes infinite, which no finite duration exceeds. Only the current
    // division is cut short, because the next one gets a fresh start time.
    stateStartTime = -std::numeric_limits<float>::infinity();
}

void AnimatorSplitter::Start(const engine::Ref<engine::Animator>& animator,
                             Updater& updater) const {
    updater.currentIndex = 0;
    updater.lastAnimStartTime = 0.0f;
    updater.stateStartTime = engine::Time::FixedTime();
    if (!HasAnimation()) {
        updater.animationDuration = 1.0f;
        return;
    }
    animator->CrossFadeInFixedTime(animation, kCrossFadeSeconds, layer);
    // A zero-length update makes the animator take up the fade now, so the length read next is
    // that of the new state.
    animator->Update(0.0f);
    updater.animationDuration = AnimationExtensions::GetActiveStateInfo(animator, layer).Length();
    Apply(animator, updater);
}

bool AnimatorSplitter::Update(const engine::Ref<engine::Animator>& animator, Updater& updater,
                              bool& indexChanged) const {
    return StepDivision(divisions, updater, indexChanged, [&] {
        if (HasAnimation()) Apply(animator, updater);
    });
}

// Speed is the clip distance of this division over its duration. With a 2 s clip, progress 0.5 in
// 0.5 s gives speed 2; a following progress 1 in 2 s gives (2 - 1) / 2 = 0.5.
void AnimatorSplitter::Apply(const engine::Ref<engine::Animator>& animator,
                             Updater& updater) const {
    const Division& division = divisions[updater.currentIndex];
    const float previous = updater.lastAnimStartTime;
    updater.lastAnimStartTime = division.animationProgress * updater.animationDuration;
    animator->SetFloat(animationSpeed, (updater.lastAnimStartTime - previous) / division.duration);
}

void AnimationSpliter::Updater::FinishCurrentState() {
    stateStartTime = -std::numeric_limits<float>::infinity();
}

void AnimationSpliter::Start(int32_t track, const engine::Ref<AAnimation>& target, Updater& updater,
                             int32_t startState) const {
    updater.state = target->PlayAnimation(track, animation, false, 0.0f);
    updater.currentIndex = 0;
    // Counts as covered, which shortens division 0's distance: a 4 s clip with progress 0.5 in 1 s
    // gives speed 2 from 0, but speed 1 from 1.
    updater.lastAnimStartTime = static_cast<float>(startState);
    updater.stateStartTime = engine::Time::FixedTime();
    updater.animDuration = updater.state->Duration();
    Apply(updater);
}

bool AnimationSpliter::Update(const engine::Ref<AAnimation>& target, Updater& updater,
                              bool& indexChanged) const {
    return StepDivision(divisions, updater, indexChanged, [&] { Apply(updater); });
}

void AnimationSpliter::Apply(Updater& updater) const {
    const Division& division = divisions[updater.currentIndex];
    const float previous = updater.lastAnimStartTime;
    updater.lastAnimStartTime = division.aimationProgress * updater.animDuration;
    updater.state->SetSpeed((updater.lastAnimStartTime - previous) / division.duration);
}

float AnimationSpliter::TotalTime() const {
    float total = 0.0f;
    for (const Division& division : divisions) total += division.duration;
    return total;
}
