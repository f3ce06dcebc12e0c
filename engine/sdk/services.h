// The outside services the game talks to, one interface each. On this machine every one is
// simulated (simulated_services.h): it records each call and answers as its scenario says.
#pragma once
#include "engine/sdk/adverts.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/device.h"
#include "engine/sdk/remote_config.h"

namespace engine::sdk {

class Services {
public:
    static IAdvertMediation& Adverts();
    static IPublisherAnalytics& PublisherAnalytics();
    /// The publisher package's remote-configuration instance.
    static IRemoteConfiguration& RemoteConfig();
    static IAppAnalytics& AppAnalytics();
    static ISocialEvents& SocialEvents();
    static IAttribution& Attribution();
    static IStoreReview& Review();
    static IHaptics& Haptics();
};

}  // namespace engine::sdk
