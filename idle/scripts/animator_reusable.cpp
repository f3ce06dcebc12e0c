/*
 * Uses the animator's enabled flag as the sign that the item is playing: cleared at wake-up and by
 * both stops, set by a play, and read back by the activity test.
 */
#include "idle/scripts/animator_reusable.h"

#include "engine/core/random.h"

REFLECT_DEFINE(AnimatorReusable)

void AnimatorReusable::Awake() {
    if (animator) animator->SetEnabled(false);
}

void AnimatorReusable::OnPlay() {
    if (!animator) return;
    animator->SetEnabled(true);
    // Without start states the animator stays enabled in whatever state it holds, and IsActive
    // follows that state.
    if (startAnims.IsNull() || startAnims.Length() == 0) return;
    animator->Play(startAnims[engine::Random::Range(0, startAnims.Length())], 0, 0.0f);
}

void AnimatorReusable::Stop() {
    if (animator) animator->SetEnabled(false);
}

void AnimatorReusable::StopImmediately() { Stop(); }

bool AnimatorReusable::IsActive() const {
    return animator && animator->Enabled() &&
           animator->GetCurrentAnimatorStateInfo(0).NormalizedTime() < 1.0f;
}
