// The simulated outside world: the scenario the services answer by, and each simulator, for
// tests and the runner. The engine reset (ResetEngine) also resets the world: the default
// scenario, nothing pending, no subscriptions, an empty call log.
#pragma once
#include "engine/sdk/call_log.h"
#include "engine/sdk/scenario.h"
#include "engine/sdk/simulated_adverts.h"
#include "engine/sdk/simulated_analytics.h"
#include "engine/sdk/simulated_device.h"
#include "engine/sdk/simulated_remote_config.h"

namespace engine::sdk {

class SimulatedServices {
public:
    /// Answers by `scenario` from now on: its advert answers and script (timed from now), its
    /// remote values (replacing those held), its dependency status, social start and review
    /// answers. Calls already answered stay as they were.
    static void Apply(const ServiceScenario& scenario);
    /// Back to the start (see above); waits for background work first.
    static void Reset();

    static SimulatedAdverts& Adverts();
    static SimulatedPublisherAnalytics& PublisherAnalytics();
    static SimulatedRemoteConfig& RemoteConfig();
    static SimulatedAppAnalytics& AppAnalytics();
    static SimulatedSocialEvents& SocialEvents();
    static SimulatedAttribution& Attribution();
    static SimulatedStoreReview& Review();
    static SimulatedHaptics& Haptics();
};

}  // namespace engine::sdk
