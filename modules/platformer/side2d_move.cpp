/*
 * Turns input into forces on the character's body and picks the matching animation. Side2DMove
 * refreshes the ground contact, pushes toward the wanted speed, then animates while grounded.
 * Side2DJump starts a lift on a fresh press and continues it while the button stays down, with
 * _continueJump and _jumpStartTime carrying it between steps. Both derive force from a wanted
 * velocity change, the mass and the fixed step, so they belong in the physics step.
 */
#include "modules/platformer/side2d_move.h"

#include "engine/core/time.h"
#include "modules/platformer/character2d.h"

REFLECT_DEFINE(Side2DMove)
REFLECT_DEFINE(Side2DJump)

namespace {

constexpr float kJumpAirTime = 0.2f;

}  // namespace

bool Side2DMove::UpdateModule(Character2D& character, GroundContact& groundContact,
                              WalkMode walkMode) {
    const bool wasOnGround = groundContact.OnGround();
    const engine::Vector2 move = character.Input().MoveInput;
    const float x = move.x;
    const float vx = character.CurrentVelocity().x;
    // A sleeping body without input skips the ground search and the push, and keeps its previous
    // contact.
    if (!(character.IsRigidbodySleeping() && move.SqrMagnitude() < 1e-10f)) {
        // Runs before the walk mode is checked, so the contact stays current even while movement
        // is blocked.
        UpdateGround(character, groundContact);
        if (walkMode == WalkMode::NoMoveOrAnimate) return true;
        const bool onGround = groundContact.OnGround();
        // Without input in the air there is no braking, so horizontal speed is kept; on the ground
        // zero input goes on to Push, which brakes.
        if (!onGround && x == 0.0f) return true;
        character.SetDirection(x);
        Push(character, x, vx, onGround ? groundForce : airForce);
    }
    if (walkMode == WalkMode::Normal && groundContact.OnGround())
        Animate(character, wasOnGround, x, vx);
    return true;
}

void Side2DMove::UpdateGround(Character2D& character, GroundContact& groundContact) {
    engine::Vector2 normal;
    const engine::Ref<engine::Rigidbody2D> ground = character.FindGround(normal);
    const float now = engine::Time::FixedTime();
    // A lost ground is kept for the tolerance, so that a step off a ledge still jumps.
    if (groundContact.OnGround() && !ground && now <= _lastGroundTime + GroundToleranceTime) return;
    groundContact = {ground, normal};
    if (groundContact.OnGround()) _lastGroundTime = now;
}

// Computes the force that would reach the target speed in one step, then limits it. With mass 1, a
// step of 0.02 and a target of 10, a body at rest wants 500 and gets 30 at the default
// groundForce; at 9.9 it wants 5 and gets it all, so it does not overshoot. A force of 0 or less
// also rules out braking, as the check comes before breakForce is added.
void Side2DMove::Push(Character2D& character, float x, float vx, float force) const {
    if (force <= 0.0f) return;
    const float target = x * walkSpeed;
    if (engine::Mathf::Approximately(target, vx)) return;
    if (target == 0.0f || vx * target < 0.0f) force += breakForce;
    const float wanted = (target - vx) * character.Mass() / engine::Time::FixedDeltaTime();
    character.AddForce({engine::Mathf::Clamp(wanted, -force, force), 0.0f});
}

void Side2DMove::Animate(Character2D& character, bool wasOnGround, float x, float vx) {
    const engine::Ref<AAnimation> animation = character.Animation();
    if (!animation) return;
    if (!wasOnGround && landingAnimation >= 0)
        _landingAnimState = animation->PlayAnimation(landingAnimation, false, 0.0f);
    // Idle and walk wait until the landing animation has ended.
    if (_landingAnimState && animation->IsPlaying(_landingAnimState)) return;
    _landingAnimState = nullptr;
    const int32_t wanted = x == 0.0f ? 0 : walkAnimation;
    std::shared_ptr<AnimationState> current = animation->GetCurrent();
    if (!current || current->AnimationId() != wanted)
        current = animation->PlayAnimation(wanted, true, 0.0f);
    // Playback follows the real speed: vx 5 with walkSpeed 10 and a multiplier of 1 plays at half
    // rate.
    if (x != 0.0f && current)
        current->SetSpeed(engine::Mathf::Abs(vx * walkAnimMultiplayer / walkSpeed));
}

bool Side2DJump::UpdateModule(Character2D& character, int32_t& airJumps, WalkMode walkMode) {
    if (walkMode == WalkMode::NoMoveOrAnimate) return false;
    const bool onGround = character.OnGround();
    bool started = false;
    const CharacterInput::Button jump = character.Input().Jump;
    if (!jump.Value()) {
        _continueJump = false;
    } else if (_continueJump) {
        JumpStep(character, false);
    } else if (!jump.PreviousValue()) {
        // Only a fresh press gets here, so a button held through the landing does not jump again.
        // A jump from the ground leaves airJumps untouched.
        if (onGround) {
            started = true;
        } else if (airJumps < airJumpCount) {
            ++airJumps;
            started = true;
        }
        if (started) StartJump(character);
    }
    if ((!onGround || started) && walkMode == WalkMode::Normal)
        UpdateJumpAnim(character, jumpStartVelocity, jumpAnimation,
                       character.Animation() ? character.Animation()->defaultTrack : 0);
    return !onGround || started;
}

void Side2DJump::SetEnabled(Character2D& character, bool enabled) {
    if (!enabled) _continueJump = false;
}

void Side2DJump::StartJump(Character2D& character) {
    _continueJump = true;
    _jumpStartTime = engine::Time::FixedTime();
    JumpStep(character, true);
    character.JumpStart(kJumpAirTime);
}

void Side2DJump::JumpStep(Character2D& character, bool first) {
    const float t = engine::Time::FixedTime() - _jumpStartTime;
    const float share = t > jumpInputTime ? 1.0f : t / jumpInputTime;
    const float wanted = engine::Mathf::Lerp(jumpStartVelocity, jumpEndVelocity, share);
    const float vy = character.CurrentVelocity().y;
    if (wanted > vy) {
        float change = wanted - vy;
        if (!first) change = engine::Mathf::Min(change, maxJumpImpulse);
        character.AddForce({0.0f, character.Mass() / engine::Time::FixedDeltaTime() * change});
    }
    // Updated after the push, so the first step past jumpInputTime still lifts toward
    // jumpEndVelocity before the lift ends.
    _continueJump = t <= jumpInputTime;
}

void Side2DJump::UpdateJumpAnim(Character2D& character, float jumpStartVelocity,
                                int32_t jumpAnimation, int32_t track, float limitAngularVelocity) {
    const engine::Ref<AAnimation> animation = character.Animation();
    if (!animation) return;
    std::shared_ptr<AnimationState> state = animation->GetCurrent(track);
    if (!state || state->AnimationId() != jumpAnimation) {
        state = animation->PlayAnimation(track, jumpAnimation, false, 0.0f);
        if (!state) return;
        // The time is set from the vertical speed on each call, so playback must not advance by
        // itself.
        state->SetSpeed(0.0f);
    }
    const float spin = character.AngularVelocity();
    // For a start velocity of 6, a vertical speed of 6 gives 0, 0 gives 0.5 and -6 gives 1; faster
    // falls stay at 1.
    const float progress =
        spin > -limitAngularVelocity && spin < limitAngularVelocity
            ? engine::Mathf::Clamp01((jumpStartVelocity - character.CurrentVelocity().y) /
                                     (2.0f * jumpStartVelocity))
            : 0.5f;
    state->SetTime(progress * state->Duration());
}
