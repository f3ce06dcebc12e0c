/*
 * Turns a trigger contact into a one-time pickup and plays idle animations until then. Awake hangs
 * a relay on the collider objects; a contact goes from there to TriggerEntered or
 * TriggerEntered2D, is filtered by Collects and ends in Collect, which sets _collected. Start
 * clears that flag and supplies the level player, the score player and the components that Collect
 * uses. Start and Update share _animationState, which tells when the next idle animation is due.
 */
#include "modules/collect/collectable_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/rigidbody2d.h"
#include "foundation/containers/weighted_selector.h"

#include "foundation/relays/engine_extensions.h"

REFLECT_DEFINE(CollectableBehaviour)

namespace {

/// Hands the object's trigger entries to its collectable, held weakly.
struct CollectableTriggerRelay : TriggerListener, Trigger2DListener {
    engine::Ref<CollectableBehaviour> owner;

    explicit CollectableTriggerRelay(engine::Ref<CollectableBehaviour> collectable)
        : owner(std::move(collectable)) {}
    void OnTriggerEnter(const engine::Ref<TriggerCallbacks>&,
                        const engine::Ref<engine::Collider>& collider) override {
        if (owner) owner->TriggerEntered(collider);
    }
    void OnTriggerExit(const engine::Ref<TriggerCallbacks>&,
                       const engine::Ref<engine::Collider>&) override {}
    void OnTriggerEnter2D(const engine::Ref<Trigger2DCallbacks>&,
                          const engine::Ref<engine::Collider2D>& collider) override {
        if (owner) owner->TriggerEntered2D(collider);
    }
    void OnTriggerExit2D(const engine::Ref<Trigger2DCallbacks>&,
                         const engine::Ref<engine::Collider2D>&) override {}
};

}  // namespace

void CollectableBehaviour::Awake() {
    auto relay = std::make_shared<CollectableTriggerRelay>(engine::Ref<CollectableBehaviour>(this));
    // The colliders may sit on other objects than this one, so each relay goes on its collider's
    // object and falls back to this object when that collider is unset.
    const auto object3D = collider3D ? collider3D->GetGameObject() : GetGameObject();
    const auto object2D = collider ? collider->GetGameObject() : GetGameObject();
    EngineExtensions::GetOrAddComponent<TriggerCallbacks>(object3D)->listener = relay;
    EngineExtensions::GetOrAddComponent<Trigger2DCallbacks>(object2D)->listener = relay;
}

void CollectableBehaviour::Start(const BaseComponent::InitArgs& initData) {
    _collected = false;
    // Update switches the behaviour off after a collection or without an animation, so a restarted
    // object has to be switched on again here.
    SetEnabled(true);
    _components = initData.components;
    _levelPlayer = initData.player;
    _animationState = nullptr;
    if (animation) {
        (void)animation->EnsureInit();
        if (appearAnimation >= 0) _animationState = PlayAnimation(appearAnimation, false);
    }
    // Cleared first, so that an object started again with another type or level does not keep
    // scoring for the earlier player.
    _player = nullptr;
    if (type == 0) {
        if (const auto shell = initData.player.As<BaseLevelPlayer<>>()) {
            _player = shell;
            // Collect later adds the same amount to the score: three pickups worth 1 raise the
            // total by 3 here, and collecting two of them raises the score by 2.
            shell->SetTotalScore(shell->TotalScore() + availableScore);
        }
    }
}

bool CollectableBehaviour::ColliderEnabled() const {
    // The 2D trigger decides alone when it is set; a disabled one gives false without a look at
    // the 3D one.
    if (collider) return collider->Enabled();
    if (collider3D) return collider3D->Enabled();
    return false;
}

void CollectableBehaviour::SetColliderEnabled(bool enabled) {
    if (collider) {
        collider->SetEnabled(enabled);
    } else if (collider3D) {
        collider3D->SetEnabled(enabled);
    }
}

bool CollectableBehaviour::Simulated() const {
    if (collider) {
        const auto body = collider->AttachedRigidbody();
        return body && body->Simulated();
    }
    if (collider3D) {
        const auto body = collider3D->AttachedRigidbody();
        return body && body->DetectCollisions();
    }
    return false;
}

void CollectableBehaviour::SetSimulated(bool simulated) {
    if (collider) {
        if (const auto body = collider->AttachedRigidbody()) body->SetSimulated(simulated);
    } else if (collider3D) {
        if (const auto body = collider3D->AttachedRigidbody()) body->SetDetectCollisions(simulated);
    }
}

std::shared_ptr<AnimationState> CollectableBehaviour::PlayAnimation(int32_t animationId,
                                                                    bool loop) {
    if (animationId < 0 || !animation) return nullptr;
    return animation->PlayAnimation(animationId, loop, 0.0f);
}

void CollectableBehaviour::Update() {
    if (_collected || !animation) {
        SetEnabled(false);
        return;
    }
    // A null state, as when there is no appear animation, falls through and starts the first idle
    // animation at once.
    if (_animationState && animation->IsPlaying(_animationState)) return;
    PlayNextCycle();
}

void CollectableBehaviour::PlayNextCycle() {
    const int32_t count = cycleAnimations.LengthOrZero();
    if (count == 0) return;
    WeightedSelector selector;
    const int32_t weights = cycleAnimationWeights.LengthOrZero();
    // With three animations and weights {2, 0.5} the selector gets 2, 0.5 and 1.
    for (int32_t i = 0; i < count; ++i)
        selector.AddWeight(i < weights ? cycleAnimationWeights[i] : 1.0f);
    const int32_t chosen = selector.SelectNext();
    _animationState = PlayAnimation(cycleAnimations[chosen], false);
    // The speed belongs to the state just started, so it is drawn anew for each idle animation; a
    // delta of 0.3 gives 0.7 to 1.3.
    if (_animationState && randomSpeedDelta != 0.0f)
        _animationState->SetSpeed(
            engine::Random::Range(1.0f - randomSpeedDelta, 1.0f + randomSpeedDelta));
}

bool CollectableBehaviour::Collects(const engine::Component* body) const {
    // The layer tested is that of the rigidbody's object, not of the collider that touched. A
    // collider without a body never collects, and a switched-off trigger refuses contacts that
    // still arrive.
    return body && ColliderEnabled() &&
           engine::LayerMask::Contains(layerMask, body->Owner()->Layer());
}

void CollectableBehaviour::TriggerEntered(const engine::Ref<engine::Collider>& other) {
    if (!other) return;
    const auto body = other->AttachedRigidbody();
    if (Collects(body.Get())) Collect();
}

void CollectableBehaviour::TriggerEntered2D(const engine::Ref<engine::Collider2D>& other) {
    if (!other) return;
    const auto body = other->AttachedRigidbody();
    if (Collects(body.Get())) Collect();
}

void CollectableBehaviour::Collect() {
    // Two contacts of one step collect once.
    if (_collected) return;
    if (_player) _player->SetScore(_player->Score() + availableScore);
    const std::shared_ptr<AnimationState> collected = PlayAnimation(collectedAnimation, false);
    if (_connections && _components)
        (void)_connections->InvokeSimple(this, 0, engine::Any(GetTransform()), *_components);
    _collected = true;
    // With no animation to wait for, or no level player to time the wait, the object goes out at
    // once.
    if (!collected || !_levelPlayer) {
        Deactivate();
        return;
    }
    // The object stays active while the collected animation plays, so its trigger and body are
    // switched off for that time.
    SetColliderEnabled(false);
    SetSimulated(false);
    (void)takeEffect.SpawnItem(GetTransform()->Position());
    // The delayed action captures the object rather than this behaviour, and tests it when it runs
    // because the object may have been destroyed during the wait.
    const engine::Ref<engine::GameObject> object = GetGameObject();
    (void)_levelPlayer->RoutineManager().DoAction(
        [object](bool, engine::Any) {
            if (object) object->SetActive(false);
        },
        collected->Duration());
}

void CollectableBehaviour::Deactivate() { GetGameObject()->SetActive(false); }
