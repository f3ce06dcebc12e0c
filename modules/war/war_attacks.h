// How war units fight: a detector of enemy units, attack components that the AI graph starts
// and watches (melee hits and homing shots timed by an animator splitter), and the graph states
// that watch for an enemy in range.
#pragma once
#include <cstdint>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/pool.h"
#include "level/animation/animation.h"
#include "level/animation/animation_splitters.h"
#include "modules/ai/ai_detectors.h"
#include "modules/ai/ai_states.h"
#include "modules/ai/state_ai.h"
#include "modules/war/damage.h"
#include "modules/war/following_projectile.h"

namespace War {
class Character;
}

/// Remembers living units and buildings of the enemy teams of its own unit.
class AICharacterDetector : public AIObjectDetector<engine::Ref<IDamagable>> {
public:
    /// Forgets everything, then finds its unit again.
    void OnAIEnable(bool enabled) override;
    /// An IDamagable on the collider's object that lives and is an enemy of the unit's team.
    bool TryGetObject(const engine::Ref<engine::Collider>& collider,
                      engine::Ref<IDamagable>& value) const override;
    bool IsValid(const engine::Ref<IDamagable>& value) const override {
        return value && value->IsAlive();
    }
    void Awake() override;

private:
    engine::Ref<War::Character> _character;

    REFLECT_DERIVED(AICharacterDetector, AIObjectDetector<engine::Ref<IDamagable>>)
};

extern template class AIObjectDetector<engine::Ref<IDamagable>>;

/// An attack as two AI actions: 0 "enemy is in range", 1 "attacking".
class BaseAIAttack : public engine::Behaviour,
                     public IAIActionSource,
                     public IAIComponent,
                     public IAnimatorOwner {
public:
    float attackRange = 0.0f;
    engine::Ref<AICharacterDetector> characterDetector;

    int32_t ActionCount() const override { return 2; }
    std::string GetActionName(int32_t index) const override {
        return index == 1 ? "attacking" : "enemy is in range";
    }
    bool StartAction(int32_t index) override { return index == 1 ? TryStartAttack() : true; }
    /// 1: the attack still runs; other: the chosen target is within attackRange.
    bool CheckAction(int32_t index) override;
    /// Advances a running attack; whether it still runs.
    virtual bool UpdateAttack() = 0;
    /// Starts an attack on the detector's target; false while attacking or without a target.
    virtual bool TryStartAttack() = 0;
    /// The animator of the first IAnimatorOwner from the parent object upwards.
    engine::Ref<engine::Animator> GetAnimator() const override;
    /// Ends any attack.
    void OnAIEnable(bool enabled) override;
    bool IsAttacking() const { return _isAttacking; }

    void Awake() override;

protected:
    /// The attack timing: starts the splitter on the target the detector chose.
    bool StartAttack(const AnimatorSplitter& splitter);
    /// Advances the splitter, turning towards the target; `hit` is true in the step in which
    /// division 1 begins.
    bool StepAttack(const AnimatorSplitter& splitter, bool& hit);

    engine::Ref<War::Character> _character;
    AnimatorSplitter::Updater _updater;
    engine::Ref<IDamagable> _attackTarget;
    bool _isAttacking = false;

    REFLECT_DERIVED(BaseAIAttack, engine::Behaviour, attackRange, characterDetector,
                    PRIVATE(_character))
};

/// Hits its target when the attack reaches division 1.
class AIMeleeAttackComponent : public BaseAIAttack {
public:
    AnimatorSplitter attackAnimation;
    int32_t animationLayer = 0;
    float damage = 10.0f;

    bool UpdateAttack() override;
    bool TryStartAttack() override { return StartAttack(attackAnimation); }

    REFLECT_DERIVED(AIMeleeAttackComponent, BaseAIAttack, attackAnimation, animationLayer, damage)
};

/// Fires a pooled homing projectile when the attack reaches division 1; the target takes the
/// damage when the projectile arrives, and the projectile goes back to the pool (or, once the
/// shooter is destroyed, goes with it).
class AIRangeAttackComponent : public BaseAIAttack {
public:
    AnimatorSplitter attackAnimation;
    int32_t animationLayer = 0;
    float damage = 10.0f;
    Pool<FollowingProjectile> projectile;

    bool UpdateAttack() override;
    bool TryStartAttack() override { return StartAttack(attackAnimation); }
    /// Makes the projectile pool as well.
    void Awake() override;

private:
    void Shoot();
    /// The shot's target, when it reached one, takes the damage; the shot goes back to the pool.
    void ProjectileFinished(const engine::Ref<FollowingProjectile>& shot,
                            const engine::Ref<IDamagable>& target);

    REFLECT_DERIVED(AIRangeAttackComponent, BaseAIAttack, attackAnimation, animationLayer, damage,
                    projectile)
};

/// Sets a trigger while the chosen enemy stands within attack range.
class AIAttackRangeTrigger : public BaseAIState {
public:
    AIComponentReference<BaseAIAttack> attack;
    AIComponentReference<AICharacterDetector> characterDetector;
    /// Trigger parameter hash.
    int32_t trigger = 0;
    float updateTargetCooldown = 0.15f;

    void InitializeComponents(StateAI& stateAi) override {
        attack.Init(stateAi);
        characterDetector.Init(stateAi);
    }
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                       int32_t layerIndex) override;

    REFLECT_DERIVED(AIAttackRangeTrigger, BaseAIState, attack, characterDetector, trigger,
                    updateTargetCooldown, SERIALIZED(_nextUpdateTime))

private:
    float _nextUpdateTime = 0.0f;
};

/// Binds an attack; the state has no behaviour of its own.
class AIAttackstate : public BaseAIState {
public:
    AIComponentReference<BaseAIAttack> attack;

    void InitializeComponents(StateAI& stateAi) override { attack.Init(stateAi); }

    REFLECT_DERIVED(AIAttackstate, BaseAIState, attack)
};
