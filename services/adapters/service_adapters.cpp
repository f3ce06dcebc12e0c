/*
 * Connects start-scene objects to the analytics, social and attribution services, and drops a
 * surplus event system. Each behaviour does its wiring in Awake. Advert impressions go straight to
 * the analytics service, while attribution takes a longer path: menu manager, created player, game
 * start, then the level number looked up in the events list. The callbacks of AdjustHelper test
 * their reference before use, since the behaviour may be gone by then; the impression handler is
 * removed in OnDestroy instead.
 */
#include "services/adapters/service_adapters.h"

#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/text_format.h"
#include "engine/sdk/services.h"
#include "engine/ui/event_system.h"
#include "services/analytics/game_context_with_analytics.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(ControllerFirebase)
REFLECT_DEFINE(FacebookSdkInitializer)
REFLECT_DEFINE(AdjustHelper)
REFLECT_DEFINE(AdjustEvent)
REFLECT_DEFINE(DeleteOtherEventSystemsThatAreInDoNotDestroyOnLoadScene)

namespace {

using ImpressionHandler = engine::Action<const engine::sdk::AdvertImpression&>::Handler;

}  // namespace

engine::Ref<ControllerFirebase>& ControllerFirebase::Instance() {
    static engine::Ref<ControllerFirebase> instance;
    return instance;
}

void ControllerFirebase::Awake() {
    engine::Ref<ControllerFirebase>& instance = Instance();
    if (instance && instance.Get() != this) {
        GetGameObject()->SetActive(false);
        engine::Object::Destroy(GetGameObject());
        // Leaving here keeps a duplicate from subscribing below, which would log each impression
        // twice.
        return;
    }
    instance = engine::Ref<ControllerFirebase>(this);
    engine::Object::DontDestroyOnLoad(GetGameObject());

    // The check may end on another thread: its continuation touches only the service (whose
    // calls are thread-safe), the status names taken here, and the log; never an engine object.
    engine::sdk::IAppAnalytics* service = &engine::sdk::Services::AppAnalytics();
    std::vector<std::pair<int64_t, std::string>> names;
    for (const auto& value : engine::TypeOf<engine::sdk::DependencyStatus>().EnumValues())
        names.emplace_back(value.value, value.name);
    service->CheckAndFixDependencies([service, names](engine::sdk::DependencyStatus status) {
        // Collection is switched on whatever the status; only taking the default instance depends
        // on Available.
        service->SetCollectionEnabled(true);
        if (status == engine::sdk::DependencyStatus::Available) {
            service->TakeDefaultInstance();
            return;
        }
        // A status without a known name is logged as its number.
        std::string name = std::to_string(static_cast<int32_t>(status));
        for (const auto& [value, text] : names)
            if (value == static_cast<int64_t>(status)) name = text;
        engine::Debug::LogError(
            engine::Format("Could not resolve all Firebase dependencies: {0}", name));
    });
    engine::sdk::Services::Adverts().onImpression +=
        ImpressionHandler::Bind(this, &ControllerFirebase::OnImpressionTrackedEvent);
}

void ControllerFirebase::OnDestroy() {
    // Takes off the handler that Awake added: it is bound to `this` and must not remain once the
    // object is gone.
    engine::sdk::Services::Adverts().onImpression -=
        ImpressionHandler::Bind(this, &ControllerFirebase::OnImpressionTrackedEvent);
}

void ControllerFirebase::OnImpressionTrackedEvent(
    const engine::sdk::AdvertImpression& impressionData) {
    engine::sdk::EventParameters parameters;
    // Platform and currency are fixed texts; the other four values come from the impression.
    parameters["ad_platform"] = std::string("ironSource");
    parameters["ad_source"] = impressionData.adNetwork;
    parameters["ad_unit_name"] = impressionData.instanceName;
    parameters["ad_format"] = impressionData.adUnit;
    parameters["value"] = impressionData.revenue.value_or(0.0);
    parameters["currency"] = std::string("USD");
    engine::sdk::IAppAnalytics& service = engine::sdk::Services::AppAnalytics();
    service.LogEvent("ad_impression", parameters);
    service.LogEvent("custom_ad_impression", parameters);
}

void FacebookSdkInitializer::Awake() {
    engine::Object::DontDestroyOnLoad(GetGameObject());
    engine::sdk::ISocialEvents* service = &engine::sdk::Services::SocialEvents();
    // The service may be running already; it is then activated without a second Init.
    if (service->IsInitialized()) {
        service->ActivateApp();
        return;
    }
    service->Init([service] {
        // Activation waits for this callback, as Init may finish later. The callback holds the
        // service and not the behaviour, so it does not depend on the object's life.
        service->ActivateApp();
        service->SetAdvertiserTrackingEnabled(true);
    });
}

void FacebookSdkInitializer::OnApplicationPause(bool paused) {
    if (paused) return;
    engine::sdk::ISocialEvents* service = &engine::sdk::Services::SocialEvents();
    if (service->IsInitialized()) {
        service->ActivateApp();
        return;
    }
    service->Init([service] { service->ActivateApp(); });
}

void AdjustHelper::TryFireEventFor(int32_t number) {
    if (events.IsNull()) return;
    for (int32_t i = 0; i < events.Count(); ++i) {
        // The search does not stop at a match, so two entries numbered 5 are both tracked.
        if (events[i].number == number)
            engine::sdk::Services::Attribution().TrackEvent(events[i].event);
    }
}

void AdjustHelper::Awake() {
    if (!autoFireOnLevels) return;
    // The context is required only with autoFireOnLevels; TryFireEventFor works without one.
    if (!gameContext) engine::ThrowNullReference();
    const engine::Ref<AdjustHelper> self(this);
    gameContext->GetMenuManagerSafe([self](engine::Ref<VarivAdovovOzozu::UI::MenuManager> flow) {
        if (!self || !flow) return;
        // Added once to the flow and run for each player it creates, so each player gets its own
        // OnGameStart handler.
        flow->onPlayerCreated += [self](engine::Ref<VarivAdovovOzozu::UI::MenuManager>,
                                        engine::Ref<LevelPlayer> player) {
            if (self) self->OnPlayerCreated(player);
        };
    });
}

void AdjustHelper::OnPlayerCreated(const engine::Ref<LevelPlayer>& player) {
    if (!player) return;
    const engine::Ref<AdjustHelper> self(this);
    player->OnGameStart += [self](engine::Ref<LevelPlayer>) {
        if (self) self->OnLevelStart();
    };
}

void AdjustHelper::OnLevelStart() {
    int32_t index = -1;
    // The index counts from 0: index 4 tracks the entries numbered 5. When no index is found,
    // nothing is tracked.
    if (gameContext && GameContextWithAnalytics::TryGetLastOpenedLinearIndex(*gameContext, index))
        TryFireEventFor(index + 1);
}

void DeleteOtherEventSystemsThatAreInDoNotDestroyOnLoadScene::Awake() {
    const engine::Ref<engine::GameObject> own = GetGameObject();
    engine::Scene* persistent = &engine::SceneManager::PersistentScene();
    for (const auto& system : engine::Object::FindObjectsOfType<engine::EventSystem>()) {
        const engine::Ref<engine::GameObject> other = system->GetGameObject();
        if (other == own || other->GetScene() != persistent) continue;
        // The object that goes is this one, not the other, whatever the class name suggests.
        // Returning at once keeps a further match from destroying it again.
        engine::Object::Destroy(own);
        return;
    }
}
