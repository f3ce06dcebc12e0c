#include "idle/navigation/base_navigation_character.h"

#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "foundation/relays/animation_extensions.h"

REFLECT_DEFINE(BaseNavigationCharacter)
REFLECT_DEFINE(BaseNavigationCharacter::OverridableAnimation)
REFLECT_DEFINE(BaseNavigationCharacter::AnimationModule)

namespace {

constexpr float kForever = std::numeric_limits<float>::infinity();

float Now() { return engine::Time::TimeSeconds(); }

}  // namespace

// ---- AnimationModule ---------------------------------------------------------------------------

void BaseNavigationCharacter::AnimationModule::Play(int32_t state, int32_t layer) {
    if (!animator) return;
    const engine::AnimatorStateInfo active = AnimationExtensions::GetActiveStateInfo(animator, 0);
    if (active.ShortNameHash() == state) return;
    animator->CrossFadeInFixedTime(state, kCrossFade, layer);
    // The hold lasts as long as the state being left, not the one faded into.
    _autoAnimationDisabledTill = Now() + active.Length();
}

void BaseNavigationCharacter::AnimationModule::Play(int32_t state, int32_t layer,
                                                    float normalizedTime, float& duration) {
    duration = 0.0f;
    if (!animator) return;
    if (normalizedTime != 0.0f) {
        animator->Play(state, layer, normalizedTime);
    } else {
        animator->CrossFade(state, kPlayCrossFade, layer);
    }
    animator->Update(0.0f);
    const engine::AnimatorStateInfo active =
        AnimationExtensions::GetActiveStateInfo(animator, layer);
    duration = (1.0f - normalizedTime) * active.Length();
    UpdateDisableDuration(duration);
}

void BaseNavigationCharacter::AnimationModule::PlayDirect(int32_t state, int32_t layer) {
    if (!animator) return;
    if (AnimationExtensions::GetActiveStateInfo(animator, 0).ShortNameHash() != state)
        animator->CrossFadeInFixedTime(state, kCrossFade, layer);
}

void BaseNavigationCharacter::AnimationModule::UpdateDisableDuration(float duration) {
    if (_autoAnimationDisabledTill != kForever) _autoAnimationDisabledTill = Now() + duration;
}

bool BaseNavigationCharacter::AnimationModule::AutoAnimationEnabled() const {
    return _autoAnimationDisabledTill < Now();
}

void BaseNavigationCharacter::AnimationModule::SetAutoAnimationEnabled(bool enabled) {
    _autoAnimationDisabledTill = enabled ? 0.0f : kForever;
}

void BaseNavigationCharacter::AnimationModule::Update(const BaseNavigationCharacter& character) {
    if (!animator || !AutoAnimationEnabled()) return;
    const engine::Vector3 velocity = character.moveModule->CurrentVelocity();
    if (velocity.SqrMagnitude() > kWalkThreshold) {
        PlayDirect(walkAnimation.CurrentAnimation(), 0);
        if (walkAnimationSpeed != 0)
            animator->SetFloat(walkAnimationSpeed, walkSpeedRate * velocity.Magnitude());
    } else {
        PlayDirect(idleAnimation.CurrentAnimation(), 0);
    }
}

// ---- ActionCache -------------------------------------------------------------------------------

void BaseNavigationCharacter::ActionCache::Recycle(std::shared_ptr<IAction> action) {
    IAction& object = *action;
    _cache[typeid(object)].push_back(std::move(action));
}

// ---- StateManager ------------------------------------------------------------------------------

void BaseNavigationCharacter::StateManager::AddState(std::shared_ptr<IAction> action) {
    _queue.Enqueue({std::move(action), false, _nextSerial++});
    if (_queue.Count() == 1) _needsStart = true;
}

bool BaseNavigationCharacter::StateManager::ActivateHead(BaseNavigationCharacter& character) {
    ActionState& head = _queue.Peek();
    head.started = true;
    const uint64_t serial = head.serial;
    const std::shared_ptr<IAction> action = head.action;
    action->Activated(character);
    return IsHead(serial);
}

void BaseNavigationCharacter::StateManager::Step(BaseNavigationCharacter& character) {
    if (_queue.Count() == 0) {
        _needsStart = false;
        return;
    }
    // A head that has not been activated is activated first: normally the one queued into an
    // empty queue, else one left behind by an action whose callback failed.
    if (_needsStart || !_queue.Peek().started) {
        _needsStart = false;
        if (!ActivateHead(character)) return;
    }
    // The entry is read before Update: queuing from inside it may move the ring.
    const ActionState& head = _queue.Peek();
    const std::shared_ptr<IAction> action = head.action;
    const uint64_t serial = head.serial;
    if (action->Update(character)) return;
    // An Update that cleared the queue has finished its action already, and what stands at the
    // head now is another entry.
    if (!IsHead(serial)) return;
    // Out of the queue before its Finished, so that a clear from there does not meet it.
    ActionState done = _queue.Dequeue();
    done.action->Finished(character, FinishReason::Finished);
    character._actionCache.Recycle(std::move(done.action));
    if (_queue.Count() > 0 && !_queue.Peek().started) {
        _needsStart = false;
        (void)ActivateHead(character);
    }
}

void BaseNavigationCharacter::StateManager::Clear(BaseNavigationCharacter& character) {
    // A clear from inside a running one: that walk reaches whatever is queued meanwhile.
    if (_clearing) return;
    _clearing = true;
    struct Done {
        bool& clearing;
        ~Done() { clearing = false; }
    } done{_clearing};

    // Entries below `queuedBefore` were queued before the clear; those below `followUps` were
    // queued by their Finished. Anything later comes from a follow-up's Finished and is dropped.
    const uint64_t queuedBefore = _nextSerial;
    uint64_t followUps = 0;
    bool pastFollowUps = false;
    int32_t dropped = 0;
    while (_queue.Count() > 0) {
        ActionState entry = _queue.Dequeue();
        if (entry.serial >= queuedBefore && !pastFollowUps) {
            pastFollowUps = true;
            followUps = _nextSerial;
        }
        if (entry.serial < queuedBefore || entry.serial < followUps) {
            try {
                entry.action->Finished(
                    character, entry.started ? FinishReason::Interrupted : FinishReason::Cancelled);
            } catch (...) {
                character._actionCache.Recycle(std::move(entry.action));
                throw;
            }
        } else {
            ++dropped;
        }
        character._actionCache.Recycle(std::move(entry.action));
    }
    _needsStart = false;
    if (dropped > 0)
        engine::Debug::LogWarning(character.Name() + ": clearing its actions dropped " +
                                  std::to_string(dropped) +
                                  " queued by the Finished of actions queued during the clear");
}

// ---- BaseNavigationCharacter -------------------------------------------------------------------

float BaseNavigationCharacter::Time() const { return engine::Time::TimeSeconds(); }

float BaseNavigationCharacter::DeltaTime() const { return engine::Time::DeltaTime(); }

engine::Ref<engine::Animator> BaseNavigationCharacter::GetAnimator() const {
    return animationModule ? animationModule->animator : engine::Ref<engine::Animator>();
}

void BaseNavigationCharacter::Awake() { _stateManager.Clear(*this); }

void BaseNavigationCharacter::OnEnable() {
    if (animationModule) animationModule->_autoAnimationDisabledTill = 0.0f;
}

void BaseNavigationCharacter::Update() {
    _stateManager.Step(*this);
    if (animationModule) animationModule->Update(*this);
}
