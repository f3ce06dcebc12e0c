// The outside-service adapters: impressions forwarded as two app-analytics events, the
// dependency check, the social service's start and activation, attribution tokens at level
// numbers, and the guard against a second event dispatcher.
#include "services/adapters/service_adapters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/sdk/call_log.h"
#include "engine/sdk/simulated_services.h"
#include "engine/ui/event_system.h"
#include "services/analytics/game_context_with_analytics.h"
#include "tests/services/services_fixture.h"

namespace {

using engine::sdk::SimulatedServices;
using services_test::Calls;
using Strings = std::vector<std::string>;
using ID = ALevelSet::ID;

// Runs the adapter components against simulated services and reads the calls they make, with order
// and arguments, from a shared log. A test puts the scenario in place, creates the component, then
// steps the world or raises an event and compares the lines of one service. The log gathers calls
// from setup too, so it is cleared before the step that is being checked. Restart separates two
// cases inside one test.
class Adapters : public services_test::ServicesTest {};

// Each call makes an object of its own, so calling it twice gives two controllers that compete for
// the single instance.
engine::Ref<ControllerFirebase> NewController() {
    return engine::GameObject::Create("Firebase")->AddComponent<ControllerFirebase>();
}

}  // namespace

TEST_F(Adapters, EachImpressionIsLoggedAsTwoEventsByTheOneController) {
    const auto first = NewController();
    const auto second = NewController();
    // The later controller is gone only once a frame has run, so its reference is checked after
    // this step.
    _world->Step();
    EXPECT_EQ(ControllerFirebase::Instance(), first);
    EXPECT_FALSE(second) << "a later controller removes itself";
    // The surviving controller has moved to the persistent scene, so that loading another scene
    // does not take it away.
    EXPECT_EQ(first->GetGameObject()->GetScene(), &engine::SceneManager::PersistentScene());

    // The dependency check ends on its own thread; its calls are not impressions.
    SimulatedServices::AppAnalytics().WaitForChecks();
    engine::sdk::CallLog::Clear();
    auto& adverts = SimulatedServices::Adverts();
    adverts.onImpression.Invoke({"network", "instance 1", "interstitial", 0.0125});
    // Without a value the impression is still forwarded, and both events carry value 0.
    adverts.onImpression.Invoke({"network", "instance 2", "banner", std::nullopt});
    const std::string first6 =
        "{ad_platform: ironSource, ad_source: network, ad_unit_name: instance 1, ad_format: "
        "interstitial, value: 0.0125, currency: USD}";
    const std::string second6 =
        "{ad_platform: ironSource, ad_source: network, ad_unit_name: instance 2, ad_format: "
        "banner, value: 0, currency: USD}";
    // Two impressions give four lines, each pair with the same parameters; a second controller
    // still listening would double them.
    EXPECT_EQ(Calls("appAnalytics"), (Strings{
                                         "LogEvent(ad_impression, " + first6 + ")",
                                         "LogEvent(custom_ad_impression, " + first6 + ")",
                                         "LogEvent(ad_impression, " + second6 + ")",
                                         "LogEvent(custom_ad_impression, " + second6 + ")",
                                     }));
}

TEST_F(Adapters, TheDependencyCheckSwitchesCollectionOnAndStartsTheServiceWhenAvailable) {
    // A null error means that the case must log no error at all.
    const struct {
        engine::sdk::DependencyStatus status;
        bool instance;
        const char* error;
    } cases[] = {
        {engine::sdk::DependencyStatus::Available, true, nullptr},
        {engine::sdk::DependencyStatus::UnavailableMissing, false,
         "Could not resolve all Firebase dependencies: UnavailableMissing"},
    };
    for (const auto& c : cases) {
        // The order matters: the restart comes first, then the scenario, and the controller last,
        // because it starts the check with whatever status is set by then.
        Restart();
        engine::sdk::ServiceScenario scenario;
        scenario.appAnalytics.dependencyStatus = c.status;
        SimulatedServices::Apply(scenario);
        NewController();
        SimulatedServices::AppAnalytics().WaitForChecks();
        auto& service = SimulatedServices::AppAnalytics();
        // Collection is switched on whatever the check answers; only the default instance depends
        // on the status.
        EXPECT_TRUE(service.IsCollectionEnabled());
        EXPECT_EQ(service.HasDefaultInstance(), c.instance);
        EXPECT_EQ(_log.Count(engine::LogType::Error), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_TRUE(_log.Contains(c.error));
        }
    }
}

TEST_F(Adapters, TheSocialServiceIsStartedThenActivatedAndActivatedAgainOnResume) {
    engine::GameObject::Create("Social")->AddComponent<FacebookSdkInitializer>();
    // Both calls are made as soon as the component is added, before any frame. Activation is
    // absent here because the service has yet to finish starting.
    EXPECT_EQ(Calls("socialEvents"), (Strings{"IsInitialized()", "Init()"}));
    _world->Step(2);
    EXPECT_TRUE(SimulatedServices::SocialEvents().AdvertiserTracking());
    engine::sdk::CallLog::Clear();
    // The pause itself makes no call. The two lines expected after both signals come from the
    // resume, which asks again whether the service has started before activating it.
    engine::PlayerLoop::SendApplicationPause(true);
    engine::PlayerLoop::SendApplicationPause(false);
    EXPECT_EQ(Calls("socialEvents"), (Strings{"IsInitialized()", "ActivateApp()"}));

    Restart();
    engine::sdk::ServiceScenario scenario;
    // With the service already started, the component activates it directly and leaves out Init.
    scenario.socialEvents.initialised = true;
    SimulatedServices::Apply(scenario);
    engine::GameObject::Create("Social")->AddComponent<FacebookSdkInitializer>();
    EXPECT_EQ(Calls("socialEvents"), (Strings{"IsInitialized()", "ActivateApp()"}));
}

TEST_F(Adapters, AttributionTracksTheTokensOfANumberInListOrder) {
    Boot();
    const auto object = engine::GameObject::Create("Attribution");
    // Inactive until the context and the event list are set, as the helper wakes with what it
    // finds there.
    object->SetActive(false);
    const auto helper = object->AddComponent<AdjustHelper>();
    helper->gameContext = context;
    helper->events = {{3, "token-a"}, {5, "token-b"}, {3, "token-c"}};
    object->SetActive(true);

    // Number 3 stands twice in the list, so token-a and token-c are both tracked; number 4 has no
    // entry and tracks nothing.
    helper->TryFireEventFor(3);
    helper->TryFireEventFor(4);
    EXPECT_EQ(Calls("attribution"), (Strings{"TrackEvent(token-a)", "TrackEvent(token-c)"}));

    engine::sdk::CallLog::Clear();
    const auto player = engine::GameObject::Create("Level")->AddComponent<LevelPlayer>();
    // The helper learns of a player through this event, so it has to come before the player's game
    // start is raised.
    flow->onPlayerCreated.Invoke(flow, player);
    // Levels are counted from zero in an ID and from one in the event list: index 2 in set 0 is
    // number 3.
    flow->SetLastOpened(ID::New(0, 2));
    player->OnGameStart.Invoke(player);
    flow->SetLastOpened(ID::New(4, 0));
    player->OnGameStart.Invoke(player);
    EXPECT_EQ(Calls("attribution"), (Strings{"TrackEvent(token-a)", "TrackEvent(token-c)"}))
        << "the third level tracks number 3; a level outside the catalogue nothing";

    engine::sdk::CallLog::Clear();
    const auto manual = engine::GameObject::Create("Manual");
    manual->SetActive(false);
    const auto off = manual->AddComponent<AdjustHelper>();
    off->autoFireOnLevels = false;
    off->events = {{3, "token-d"}};
    manual->SetActive(true);
    // The first helper is still active, now with a null list, while the second has a token for 3
    // but does not fire by itself. An empty log therefore covers both cases.
    helper->events = nullptr;
    const auto next = engine::GameObject::Create("Level 2")->AddComponent<LevelPlayer>();
    flow->onPlayerCreated.Invoke(flow, next);
    flow->SetLastOpened(ID::New(0, 2));
    next->OnGameStart.Invoke(next);
    EXPECT_TRUE(Calls("attribution").empty()) << "without automatic events nothing is tracked";
    // Switching automatic firing off leaves direct calls working.
    off->TryFireEventFor(3);
    EXPECT_EQ(Calls("attribution"), Strings{"TrackEvent(token-d)"});
}

TEST_F(Adapters, ASecondEventDispatcherGoesWhenOneLivesInThePersistentScene) {
    const auto kept = engine::GameObject::Create("Kept Events");
    kept->AddComponent<engine::EventSystem>();
    engine::Object::DontDestroyOnLoad(kept);
    const auto plain = engine::GameObject::Create("Scene Events");
    plain->AddComponent<engine::EventSystem>();
    plain->AddComponent<DeleteOtherEventSystemsThatAreInDoNotDestroyOnLoadScene>();
    // Has no dispatcher of its own and is removed all the same: the one in the persistent scene
    // decides, and the whole object goes.
    const auto alone = engine::GameObject::Create("Other Events");
    alone->AddComponent<DeleteOtherEventSystemsThatAreInDoNotDestroyOnLoadScene>();
    _world->Step();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(plain);
    EXPECT_FALSE(alone);

    Restart();
    const auto only = engine::GameObject::Create("Scene Events");
    only->AddComponent<engine::EventSystem>();
    // The dispatcher on the same object does not count as another one, since it lives in an
    // ordinary scene.
    only->AddComponent<DeleteOtherEventSystemsThatAreInDoNotDestroyOnLoadScene>();
    _world->Step();
    EXPECT_TRUE(only) << "no dispatcher in the persistent scene: it stays";
}
