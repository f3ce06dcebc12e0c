/*
 * One World, built on first use, holds every simulator. Services hands them out as interfaces and
 * SimulatedServices as concrete types, and both return the same objects, so a scenario applied
 * through one governs the answers seen through the other. Apply spreads a scenario over the
 * simulators that take one, and Reset returns them all to their starting state in a fixed order.
 */
#include "engine/sdk/simulated_services.h"

#include "engine/core/player_loop.h"
#include "engine/sdk/detail/deliveries.h"
#include "engine/sdk/services.h"

namespace engine::sdk {

namespace {

struct World {
    SimulatedAdverts adverts;
    SimulatedPublisherAnalytics publisherAnalytics;
    SimulatedRemoteConfig remoteConfig;
    SimulatedAppAnalytics appAnalytics;
    SimulatedSocialEvents socialEvents;
    SimulatedAttribution attribution;
    SimulatedStoreReview review;
    SimulatedHaptics haptics;

    // Hooked up once, when the World is first needed, so an engine reset also resets the
    // simulators.
    World() { PlayerLoop::AddResetHook(&SimulatedServices::Reset); }
};

// Never destroyed: game objects may still hold subscriptions while the program exits.
World& W() {
    static auto* world = new World();
    return *world;
}

}  // namespace

void SimulatedServices::Apply(const ServiceScenario& scenario) {
    auto& w = W();
    w.adverts.Apply(scenario.adverts);
    // A null set is replaced by an empty one, so a scenario without remote values clears those
    // held before.
    w.remoteConfig.SetValues(scenario.remoteConfig.IsNull() ? RemoteValues{}
                                                            : scenario.remoteConfig);
    w.appAnalytics.Apply(scenario.appAnalytics);
    w.socialEvents.Apply(scenario.socialEvents);
    w.review.Apply(scenario.review);
}

void SimulatedServices::Reset() {
    auto& w = W();
    // Goes first because it joins the check threads, whose continuations may still call other
    // services or queue deliveries.
    w.appAnalytics.Reset();
    // Pending deliveries go before the simulators are reset; otherwise a waiting social Init could
    // mark the service initialised again afterwards.
    detail::ForgetDeliveries();
    w.adverts.Reset();
    w.remoteConfig.SetValues({});
    w.socialEvents.Reset();
    w.review.Reset();
    w.haptics.Reset();
    // Last, so that answers recorded while the checks were being joined are cleared too.
    CallLog::Clear();
}

SimulatedAdverts& SimulatedServices::Adverts() { return W().adverts; }
SimulatedPublisherAnalytics& SimulatedServices::PublisherAnalytics() {
    return W().publisherAnalytics;
}
SimulatedRemoteConfig& SimulatedServices::RemoteConfig() { return W().remoteConfig; }
SimulatedAppAnalytics& SimulatedServices::AppAnalytics() { return W().appAnalytics; }
SimulatedSocialEvents& SimulatedServices::SocialEvents() { return W().socialEvents; }
SimulatedAttribution& SimulatedServices::Attribution() { return W().attribution; }
SimulatedStoreReview& SimulatedServices::Review() { return W().review; }
SimulatedHaptics& SimulatedServices::Haptics() { return W().haptics; }

IAdvertMediation& Services::Adverts() { return W().adverts; }
IPublisherAnalytics& Services::PublisherAnalytics() { return W().publisherAnalytics; }
IRemoteConfiguration& Services::RemoteConfig() { return W().remoteConfig; }
IAppAnalytics& Services::AppAnalytics() { return W().appAnalytics; }
ISocialEvents& Services::SocialEvents() { return W().socialEvents; }
IAttribution& Services::Attribution() { return W().attribution; }
IStoreReview& Services::Review() { return W().review; }
IHaptics& Services::Haptics() { return W().haptics; }

}  // namespace engine::sdk
