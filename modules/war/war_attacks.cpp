/*
 * Carries an attack from choosing an enemy to dealing damage. The detector narrows colliders down
 * to living enemies of its unit; BaseAIAttack takes its target from there, starts the splitter and
 * steps it whenever action 1 is checked. The melee and ranged kinds act on the step that reports a
 * hit: melee damages at once, while ranged fires a pooled projectile whose callback deals the
 * damage on arrival. StepAttack does nothing until StartAttack has succeeded.
 */
#include "modules/war/war_attacks.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "modules/ai/detail/object_detector_impl.h"
#include "modules/war/war_character.h"

// Emits the template's code that the header declares extern; without it, users of the header would
// not link.
template class AIObjectDetector<engine::Ref<IDamagable>>;

REFLECT_DEFINE(AICharacterDetector)
REFLECT_DEFINE(BaseAIAttack)
REFLECT_DEFINE(AIMeleeAttackComponent)
REFLECT_DEFINE(AIRangeAttackComponent)
REFLECT_DEFINE(AIAttackRangeTrigger)
REFLECT_DEFINE(AIAttackstate)

void AICharacterDetector::Awake() {
    AIObjectDetector::Awake();
    _character = GetComponentInParent<War::Character>();
}

void AICharacterDetector::OnAIEnable(bool enabled) {
    AIObjectDetector::OnAIEnable(enabled);
    _character = GetComponentInParent<War::Character>();
}

bool AICharacterDetector::TryGetObject(const engine::Ref<engine::Collider>& collider,
                                       engine::Ref<IDamagable>& value) const {
    value = collider->GetComponent<IDamagable>();
    // The null check inside IsValid must come before Team() is called. value may stay set when the
    // answer is false, so go by the result.
    if (!IsValid(value) || !_character) return false;
    const auto& manager = _character->WarManager();
    return manager && manager->IsEnemy(value->Team(), _character->Team());
}

void BaseAIAttack::Awake() { _character = GetComponentInParent<War::Character>(); }

bool BaseAIAttack::CheckAction(int32_t index) {
    // Asking about action 1 is not a plain query: each call advances the attack by one step.
    if (index == 1) return UpdateAttack();
    if (!characterDetector || !_character) return false;
    engine::Ref<IDamagable> target;
    if (!characterDetector->ChooseTarget(target) || !target) return false;
    return DamagableExtensions::GetDistanceSquared(*_character, *target) <=
           attackRange * attackRange;
}

// The search starts at the parent because this component is an IAnimatorOwner too; starting at its
// own object could find itself and recurse without end.
engine::Ref<engine::Animator> BaseAIAttack::GetAnimator() const {
    const engine::Ref<engine::Transform> parent = GetTransform()->Parent();
    if (!parent) return {};
    const auto owner = parent->GetComponentInParent<IAnimatorOwner>();
    return owner ? owner->GetAnimator() : engine::Ref<engine::Animator>();
}

// Shots already in flight carry on, since each projectile holds its own target.
void BaseAIAttack::OnAIEnable(bool) {
    _isAttacking = false;
    _attackTarget = nullptr;
    _updater.FinishCurrentState();
}

bool BaseAIAttack::StartAttack(const AnimatorSplitter& splitter) {
    if (_isAttacking || !characterDetector) return false;
    engine::Ref<IDamagable> target;
    if (!characterDetector->ChooseTarget(target) || !target) return false;
    // The target is fixed for the whole attack, even if the detector would choose another one
    // later.
    _attackTarget = target;
    splitter.Start(GetAnimator(), _updater);
    _isAttacking = true;
    if (_character && _character->navigationModule)
        _character->navigationModule->animationModule->SetAutoAnimationEnabled(false);
    return true;
}

bool BaseAIAttack::StepAttack(const AnimatorSplitter& splitter, bool& hit) {
    hit = false;
    if (!_isAttacking) return false;
    bool indexChanged = false;
    const bool running = splitter.Update(GetAnimator(), _updater, indexChanged);
    // Requiring the index change limits the hit to the step that enters division 1; otherwise it
    // would repeat for as long as that division lasts.
    hit = indexChanged && _updater.currentIndex == 1;
    if (running) {
        const auto& navigation = _character ? _character->navigationModule : nullptr;
        if (navigation && navigation->moveModule && _attackTarget)
            navigation->moveModule->Turn(DamagableExtensions::GetPosition(*_attackTarget) -
                                         _character->GetTransform()->Position());
        return true;
    }
    _isAttacking = false;
    if (_character && _character->navigationModule)
        _character->navigationModule->animationModule->SetAutoAnimationEnabled(true);
    return false;
}

bool AIMeleeAttackComponent::UpdateAttack() {
    bool hit = false;
    const engine::Ref<IDamagable> target = _attackTarget;
    const bool running = StepAttack(attackAnimation, hit);
    // The hit is tested apart from running, so one that falls in the attack's last step still
    // counts.
    if (hit && target) (void)target->TakeDamage({damage, false});
    return running;
}

void AIRangeAttackComponent::Awake() {
    BaseAIAttack::Awake();
    if (projectile.referenceObject) projectile.Init();
}

bool AIRangeAttackComponent::UpdateAttack() {
    bool hit = false;
    const bool running = StepAttack(attackAnimation, hit);
    if (hit) Shoot();
    return running;
}

void AIRangeAttackComponent::Shoot() {
    if (!_attackTarget || !projectile.referenceObject || !_character) return;
    const engine::Ref<engine::Transform> muzzle = projectile.referenceObject->GetTransform();
    // The shot is parented beside the unit, not under it, so the unit's own movement does not drag
    // it along.
    const engine::Ref<FollowingProjectile> shot =
        projectile.New(_character->GetTransform()->Parent());
    // The shot leaves from where its template stands on the unit.
    shot->GetTransform()->SetPositionAndRotation(muzzle->Position(), muzzle->Rotation());
    // Flight is steered from the body's position, so the body is placed as well as the transform.
    if (shot->rb) shot->rb->SetPosition(muzzle->Position());
    // The shooter is held as a checked handle: it may be destroyed while the shot flies.
    const engine::Ref<AIRangeAttackComponent> self(this);
    // Copied for the case where the shooter is gone. If damage goes from 10 to 15 in flight, a
    // living shooter deals 15 and a destroyed one 10.
    const float hit = damage;
    shot->Fire(_attackTarget,
               [self, hit](engine::Ref<FollowingProjectile> done, engine::Ref<IDamagable> target) {
                   if (self) return self->ProjectileFinished(done, target);
                   // The pool went with the shooter: the shot still hits, then goes.
                   if (target) (void)target->TakeDamage({hit, false});
                   if (done) engine::Object::Destroy(done->GetGameObject());
               });
}

void AIRangeAttackComponent::ProjectileFinished(const engine::Ref<FollowingProjectile>& shot,
                                                const engine::Ref<IDamagable>& target) {
    if (target) (void)target->TakeDamage({damage, false});
    // A shot that ended without reaching its target deals nothing but still returns to the pool.
    if (shot) projectile.Release(shot);
}

void AIAttackRangeTrigger::OnStateUpdate(engine::Animator& animator,
                                         const engine::AnimatorStateInfo&, int32_t) {
    const float now = engine::Time::TimeSeconds();
    if (now < _nextUpdateTime) return;
    // Set before the checks below, so a look that finds nobody also waits: after one at 2.00 s,
    // the next comes at 2.15 s by default.
    _nextUpdateTime = now + updateTargetCooldown;
    if (!characterDetector.component || !attack.component) return;
    engine::Ref<IDamagable> target;
    const auto chosen = characterDetector.component->ChooseTarget(target);
    if (!chosen || !target) return;
    const float range = attack.component->attackRange;
    // Measured between object positions, whereas CheckAction measures between colliders. With
    // range 3, positions 4 apart and a collider gap of 2.5, CheckAction accepts the target but
    // this trigger stays unset.
    if ((DamagableExtensions::GetPosition(*target) - animator.GetTransform()->Position())
            .SqrMagnitude() <= range * range)
        animator.SetTrigger(trigger);
}
