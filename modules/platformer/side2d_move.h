// The walking and jumping modules of the platformer character. Walking pushes the body toward a
// target speed with a limited force, keeps the ground for a short tolerance after losing it,
// brakes harder when stopping or turning, faces the move direction and plays the walk, idle
// and landing animations. Jumping is variable: holding the button keeps lifting for a while
// toward a falling target speed; presses in the air use the air jumps.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/mathf.h"
#include "engine/reflect/reflect.h"
#include "level/animation/animation.h"
#include "modules/platformer/character_modules.h"

class Side2DMove : public engine::Behaviour, public BaseMoveModule {
public:
    /// Seconds for which a lost ground still counts.
    static constexpr float GroundToleranceTime = 0.05f;

    float groundForce = 30.0f;
    float airForce = 15.0f;
    /// Added to the force while stopping or reversing.
    float breakForce = 30.0f;
    float walkSpeed = 10.0f;
    float walkAnimMultiplayer = 1.0f;
    /// Played once on landing; below 0 none.
    int32_t landingAnimation = -1;
    int32_t walkAnimation = 1;

    /// Always handles the step.
    bool UpdateModule(Character2D& character, GroundContact& groundContact,
                      WalkMode walkMode) override;
    void SetEnabled(Character2D& character, bool enabled) override {}
    using engine::Behaviour::SetEnabled;

    REFLECT_DERIVED(Side2DMove, engine::Behaviour, groundForce, airForce, breakForce, walkSpeed,
                    walkAnimMultiplayer, landingAnimation, walkAnimation)

private:
    void UpdateGround(Character2D& character, GroundContact& groundContact);
    void Push(Character2D& character, float x, float vx, float force) const;
    void Animate(Character2D& character, bool wasOnGround, float x, float vx);

    float _lastGroundTime = 0.0f;
    std::shared_ptr<AnimationState> _landingAnimState;
};

class Side2DJump : public engine::Behaviour, public BaseJumpModule {
public:
    /// Seconds for which holding the button keeps lifting.
    float jumpInputTime = 0.3f;
    float jumpStartVelocity = 6.0f;
    float jumpEndVelocity = 1.0f;
    /// The largest velocity change of one lifting step after the first.
    float maxJumpImpulse = 40.0f;
    int32_t airJumpCount = 1;
    int32_t jumpAnimation = 0;

    /// Handles the step while in the air or when a jump started in it.
    bool UpdateModule(Character2D& character, int32_t& airJumps, WalkMode walkMode) override;
    /// Disabling ends the lift.
    void SetEnabled(Character2D& character, bool enabled) override;
    using engine::Behaviour::SetEnabled;

    /// Shows `jumpAnimation` on `track` paused at the point of the vertical speed: rising at
    /// `jumpStartVelocity` is its first frame, falling at it its last; the middle while the
    /// body spins at least `limitAngularVelocity`.
    static void UpdateJumpAnim(Character2D& character, float jumpStartVelocity,
                               int32_t jumpAnimation, int32_t track,
                               float limitAngularVelocity = engine::Mathf::Infinity);

    REFLECT_DERIVED(Side2DJump, engine::Behaviour, jumpInputTime, jumpStartVelocity,
                    jumpEndVelocity, maxJumpImpulse, airJumpCount, jumpAnimation)

private:
    void StartJump(Character2D& character);
    void JumpStep(Character2D& character, bool first);

    bool _continueJump = false;
    float _jumpStartTime = 0.0f;
};
