// Small behaviours of idle levels' trigger zones and navigation: a buy zone that arms another
// trigger while the player stands in it, a navigation blocker that stands while its owner is
// inactive, and a relay of trigger contacts to callbacks.
#pragma once
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"

class BuyZoneController : public engine::Behaviour {
public:
    /// The tag of the colliders that arm the zone.
    std::string p_tag = "Player";
    engine::Ref<engine::Collider> zoneTrigger;

    void Awake() override;
    /// A tagged collider arriving enables `zoneTrigger`.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    /// A tagged collider leaving disables it.
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;

private:
    engine::Ref<engine::Collider> _playerTrigger;

    REFLECT_DERIVED(BuyZoneController, engine::Behaviour, p_tag, zoneTrigger)
};

class NavigationBlocker : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> blockerObject;

    /// At the first update the blocker moves beside this object (world pose kept), so that it
    /// no longer follows this object's activation.
    void Update() override;
    /// The blocker is inactive while this behaviour is enabled...
    void OnEnable() override;
    /// ...and active while it is not.
    void OnDisable() override;

private:
    void SetBlocking(bool blocking);

    bool _detached = false;

    REFLECT_DERIVED(NavigationBlocker, engine::Behaviour, blockerObject)
};

class ObstacleChecker : public engine::Behaviour {
public:
    using TriggerHandler = engine::Delegate<void(engine::Ref<engine::Collider>)>;

    TriggerHandler handleEnterTrigger;
    TriggerHandler handleStayTrigger;
    TriggerHandler handleExitTrigger;

    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerStay(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;

    REFLECT_DERIVED(ObstacleChecker, engine::Behaviour)
};
