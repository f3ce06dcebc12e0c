// CollectableBehaviour: a pickup on an object template that a level component places. It idles
// through weighted animations, counts towards the level's total score, and when a body of the
// wanted layers touches its trigger it is collected: the level's score rises, a collected
// animation and a take effect play, output 0 fires with its transform and the object goes out.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/physics2d/collider2d.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_cache.h"
#include "foundation/relays/contact_relays.h"
#include "level/animation/animation.h"
#include "level/runtime/base_component.h"
#include "shell/context/base_level_player.h"

class CollectableBehaviour : public engine::Behaviour,
                             public IComponentExtension,
                             public ILogicComponent {
public:
    /// 0 counts towards the level's score; other kinds do not.
    int32_t type = 0;
    engine::Ref<AAnimation> animation;
    /// The trigger used first.
    engine::Ref<engine::Collider2D> collider;
    /// The trigger used when there is no 2D one.
    engine::Ref<engine::Collider> collider3D;
    /// Played once at the start; -1 for none.
    int32_t appearAnimation = -1;
    /// Played once when collected; -1 for none.
    int32_t collectedAnimation = -1;
    engine::Array<int32_t> cycleAnimations;
    /// The weights of the idle animations; a missing entry weighs 1.
    engine::Array<float> cycleAnimationWeights;
    /// Layers of the bodies that collect.
    int32_t layerMask = -1;
    ReusableReference takeEffect;
    float availableScore = 1.0f;
    /// Idle animations play at a speed in [1 - d, 1 + d].
    float randomSpeedDelta = 0.3f;

    /// Resets the collected state, enables the behaviour, plays the appear animation and, for
    /// type 0 in a shell level, adds the score to the level's total.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

    /// Answers none for every input.
    engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                            const engine::Any& input) override {
        return {};
    }
    std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
    void SetConnections(std::shared_ptr<LogicConnections> connections) override {
        _connections = std::move(connections);
    }

    /// The 2D trigger's enabled flag, else the 3D one's, else false.
    bool ColliderEnabled() const;
    void SetColliderEnabled(bool enabled);
    /// The 2D trigger's body simulation flag, else the 3D trigger's body collision detection.
    bool Simulated() const;
    void SetSimulated(bool simulated);
    /// Plays `animationId` with no cross-fade; none for a negative id or without an animation.
    std::shared_ptr<AnimationState> PlayAnimation(int32_t animationId, bool loop);
    bool IsCollected() const { return _collected; }

    /// Joins the trigger relays of its object, which hear contacts also while this behaviour
    /// is switched off.
    void Awake() override;
    /// Picks the next idle animation once the current one ended.
    void Update() override;
    /// A body entering the 3D or the 2D trigger.
    void TriggerEntered(const engine::Ref<engine::Collider>& other);
    void TriggerEntered2D(const engine::Ref<engine::Collider2D>& other);

private:
    void Collect();
    void PlayNextCycle();
    [[nodiscard]] bool Collects(const engine::Component* body) const;
    void Deactivate();

    std::shared_ptr<LogicConnections> _connections;
    /// The shell level player whose score this collectable counts in (type 0 only).
    engine::Ref<BaseLevelPlayer<>> _player;
    /// The level player whose frame clock times the deactivation, whatever the type.
    engine::Ref<LevelPlayer> _levelPlayer;
    std::shared_ptr<ComponentDictionary> _components;
    bool _collected = false;
    std::shared_ptr<AnimationState> _animationState;

    REFLECT_DERIVED(CollectableBehaviour, engine::Behaviour, type, animation, collider, collider3D,
                    appearAnimation, collectedAnimation, cycleAnimations, cycleAnimationWeights,
                    layerMask, takeEffect, availableScore, randomSpeedDelta,
                    SERIALIZED(_connections))
};
