/*
 * Implements what a navigation character can be told to do: walk to a point, face a direction,
 * play an animation, run a callback, or wait under a handle that can stop it. Parameters are set
 * before activation; Activated starts the work, and Update returns true for as long as the action
 * needs more frames. Movement goes through the character's move module and animation through its
 * animation module, so progress is read from them or from the character's clock.
 */
#include "idle/navigation/navigation_actions.h"

#include "engine/base/errors.h"

namespace {

// Facing counts as reached above this dot product of the direction and the forward axis.
constexpr float kFacingDot = 0.995f;

// Turns a missing animation module into a null-reference error at the point of use, instead of
// dereferencing an empty reference.
BaseNavigationCharacter::AnimationModule& AnimationOf(BaseNavigationCharacter& character) {
    if (!character.animationModule) engine::ThrowNullReference();
    return *character.animationModule;
}

}  // namespace

// ---- MoveAction --------------------------------------------------------------------------------

void BaseNavigationCharacter::MoveAction::Init(const engine::Vector3& localTarget,
                                               const engine::Ref<engine::Transform>& frame) {
    target = localTarget;
    parent = frame;
}

engine::Vector3 BaseNavigationCharacter::MoveAction::WorldTarget() const {
    // The parent is read at the time of the call, so its movement since Init is taken into
    // account; without a parent the target is already in world space.
    return parent ? parent->TransformPoint(target) : target;
}

void BaseNavigationCharacter::MoveAction::Activated(BaseNavigationCharacter& character) {
    // The world target is resolved once, so a parent that moves later does not redirect the walk.
    character.moveModule->Navigate(WorldTarget());
}

bool BaseNavigationCharacter::MoveAction::Update(BaseNavigationCharacter& character) {
    // The grace window opened by Navigate keeps this true before the agent reports a path; without
    // it the action could end on its first update.
    return character.moveModule->IsNavigating();
}

// ---- SetDirection ------------------------------------------------------------------------------

void BaseNavigationCharacter::SetDirection::Init(const engine::Vector3& localDirection,
                                                 const engine::Ref<engine::Transform>& frame) {
    direction = localDirection;
    parent = frame;
}

engine::Vector3 BaseNavigationCharacter::SetDirection::WorldDirection() const {
    return parent ? parent->TransformDirection(direction) : direction;
}

bool BaseNavigationCharacter::SetDirection::Update(BaseNavigationCharacter& character) {
    // Resolved again on every update, so a turning parent is followed.
    const engine::Vector3 world = WorldDirection();
    const engine::Vector3 horizontal(world.x, 0.0f, world.z);
    // For unit vectors the threshold allows about 5.7 degrees. The dot product scales with length,
    // so the direction needs to be horizontal and about 1 long.
    if (engine::Vector3::Dot(horizontal, character.GetTransform()->Forward()) > kFacingDot) {
        // Clears the turn as well as the forward input; otherwise the last turn value would keep
        // the character rotating after the action ends.
        character.moveModule->SetInput(engine::Vector2::Zero);
        return false;
    }
    character.moveModule->Turn(horizontal);
    return true;
}

// ---- PlayAnimation -----------------------------------------------------------------------------

void BaseNavigationCharacter::PlayAnimation::Init(int32_t state, int32_t stateLayer) {
    animationState = state;
    layer = stateLayer;
    // Zero means no custom duration, so an earlier one does not carry over when the action is set
    // up again.
    _customDuration = 0.0f;
}

void BaseNavigationCharacter::PlayAnimation::InitWithCustomDuration(int32_t state,
                                                                    int32_t stateLayer,
                                                                    float customDuration) {
    animationState = state;
    layer = stateLayer;
    _customDuration = customDuration;
}

void BaseNavigationCharacter::PlayAnimation::Activated(BaseNavigationCharacter& character) {
    AnimationModule& module = AnimationOf(character);
    float duration = 0.0f;
    module.Play(animationState, layer, 0.0f, duration);
    // A custom duration above 0 replaces the one from Play, and the module is told too, so that
    // its disable time agrees with the end time below.
    if (_customDuration > 0.0f) {
        duration = _customDuration;
        module.UpdateDisableDuration(duration);
    }
    _endTime = character.Time() + duration;
}

bool BaseNavigationCharacter::PlayAnimation::Update(BaseNavigationCharacter& character) {
    // The comparison is strict, so a duration of 0 ends the action at its first update.
    return _endTime > character.Time();
}

void BaseNavigationCharacter::PlayAnimation::Finished(BaseNavigationCharacter& character,
                                                      FinishReason reason) {
    // Only an interruption cuts the module's disable time short; an animation that ran to its end
    // leaves it as it is.
    if (reason == FinishReason::Interrupted) AnimationOf(character).UpdateDisableDuration(0.0f);
    _customDuration = 0.0f;
}

// ---- CallAction --------------------------------------------------------------------------------

void BaseNavigationCharacter::CallAction::Activated(BaseNavigationCharacter& character) {
    // The callback is moved out and the member cleared before the call, so it runs once per
    // assignment, and a new one stored during the call is not wiped afterwards.
    const Callback action = std::move(_action);
    _action = nullptr;
    if (action) action(character);
}

// ---- WaitAction --------------------------------------------------------------------------------

bool BaseNavigationCharacter::WaitAction::Handle::IsRunning() const {
    // The versions must match, so a handle with a different number reports not running even while
    // the action itself runs; an empty handle does the same.
    return _waitAction && _waitAction->_version == _version && _waitAction->_isRunning;
}

bool BaseNavigationCharacter::WaitAction::Handle::Stop() {
    // A second stop, or one through an empty or outdated handle, returns false and leaves the
    // action untouched.
    if (!IsRunning()) return false;
    _waitAction->_isRunning = false;
    return true;
}
