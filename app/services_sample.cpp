/*
 * Runs two clocks off the frame time, for a single reward claim and a repeating interstitial
 * request, both through the assigned context.
 */
#include "app/services_sample.h"

#include "app/sample_boot.h"
#include "engine/core/time.h"

REFLECT_DEFINE(SampleAdvertCaller)

void SampleAdvertCaller::Update() {
    if (!context) return;
    const float dt = engine::Time::DeltaTime();
    _elapsed += dt;
    if (!_claimed && _elapsed >= claimAt) {
        _claimed = true;
        Say("claiming the rewarded advert '" + claim + "'");
        context->ClaimReward(claim, [name = claim](AGameContext::ClaimResult result) {
            const char* answers[] = {"Claimed", "Failed", "Canceled"};
            Say("claim '" + name + "' answered " + answers[static_cast<int>(result)]);
        });
    }
    _untilInterstitial -= dt;
    if (interval > 0.0f && _untilInterstitial <= 0.0f) {
        // The countdown starts at zero, so the first request comes on the first update; adding
        // keeps the overshoot, -0.02 becoming 9.98 with 10 s.
        _untilInterstitial += interval;
        Say("asking for the interstitial at '" + placement + "'");
        context->ShowInterstitial(placement);
    }
}
