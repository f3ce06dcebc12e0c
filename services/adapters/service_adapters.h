// Small behaviours of the start scene that connect the game to outside services: the
// app-analytics controller (one pair of events per advert impression), the social network's
// app-events initializer, the attribution helper (event tokens at chosen level numbers), and a
// guard against a second user-interface event dispatcher.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "engine/sdk/adverts.h"
#include "level/runtime/level_player.h"

class GameContextWithAnalytics;

/// The app-analytics controller: the first one lives for the whole run, later ones remove
/// themselves. It starts the service and forwards every advert impression to it.
class ControllerFirebase : public engine::Behaviour {
public:
    /// The controller that survives; none until the first is created.
    static engine::Ref<ControllerFirebase>& Instance();

    /// Becomes the instance (kept across scene loads) or goes away; the instance starts the
    /// service's dependency check and listens to the mediation service's impressions.
    void Awake() override;
    void OnDestroy() override;
    /// Logs "ad_impression" and then "custom_ad_impression" with the impression's six
    /// parameters (a value of 0 for an impression without revenue).
    void OnImpressionTrackedEvent(const engine::sdk::AdvertImpression& impressionData);

    REFLECT_DERIVED(ControllerFirebase, engine::Behaviour)
};

/// Starts and activates the social network's app events; kept across scene loads.
class FacebookSdkInitializer : public engine::Behaviour {
public:
    void Awake() override;
    /// Back from a pause: activates the app (starting the service first when needed).
    void OnApplicationPause(bool paused) override;

    REFLECT_DERIVED(FacebookSdkInitializer, engine::Behaviour)
};

/// An attribution event token and the number it is tracked at.
struct AdjustEvent {
    int32_t number = 0;
    std::string event;

    REFLECT_STRUCT(AdjustEvent, number, event)
};

/// Tracks attribution events at level numbers: explicitly, and at each level start when
/// `autoFireOnLevels` is set.
class AdjustHelper : public engine::Behaviour {
public:
    engine::Ref<GameContextWithAnalytics> gameContext;
    bool autoFireOnLevels = true;
    engine::List<AdjustEvent> events;

    /// Tracks the token of every entry numbered `number`, in list order.
    void TryFireEventFor(int32_t number);

    /// With `autoFireOnLevels`: once the context's screen flow exists, every level player it
    /// makes tracks its level's number (linear index + 1) when it starts.
    void Awake() override;

    REFLECT_DERIVED(AdjustHelper, engine::Behaviour, gameContext, autoFireOnLevels, events)

private:
    void OnPlayerCreated(const engine::Ref<LevelPlayer>& player);
    void OnLevelStart();
};

/// Removes its own object when another event dispatcher already lives in the persistent scene.
class DeleteOtherEventSystemsThatAreInDoNotDestroyOnLoadScene : public engine::Behaviour {
public:
    void Awake() override;

    REFLECT_DERIVED(DeleteOtherEventSystemsThatAreInDoNotDestroyOnLoadScene, engine::Behaviour)
};
