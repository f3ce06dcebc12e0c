// The runner's services sample: a behaviour that stands in for the game's advert moments. It
// claims a rewarded advert once and asks for an interstitial at a fixed pace through the
// analytics context's hooks, saying what each answered.
#pragma once
#include <string>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "services/analytics/game_context_with_analytics.h"

class SampleAdvertCaller : public engine::Behaviour {
public:
    engine::Ref<GameContextWithAnalytics> context;
    /// The interstitial's placement, asked for every `interval` seconds of game time.
    std::string placement = "sample_break";
    float interval = 10.0f;
    /// The rewarded claim's event, claimed once after `claimAt` seconds of game time.
    std::string claim = "sample_reward";
    float claimAt = 5.0f;

    void Update() override;

private:
    float _elapsed = 0.0f;
    float _untilInterstitial = 0.0f;
    bool _claimed = false;

    REFLECT_DERIVED(SampleAdvertCaller, engine::Behaviour, context, placement, interval, claim,
                    claimAt)
};
