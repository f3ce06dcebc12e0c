// The small value types of the 2D platformer character: how far its active state lets the move
// and jump modules act, the ground it stands on, one hit and the poise that resists being
// interrupted by hits.
#pragma once
#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"

/// What move and jump modules may do this step.
enum class WalkMode : int32_t {
    Normal = 0,
    /// They act but leave the animation alone.
    NoAnimation = 1,
    /// They neither move nor animate.
    NoMoveOrAnimate = 2,
};
REFLECT_ENUM(WalkMode, Normal, NoAnimation, NoMoveOrAnimate)

/// The body a character stands on and the contact's normal.
struct GroundContact {
    engine::Ref<engine::Rigidbody2D> ground;
    engine::Vector2 normal;

    bool OnGround() const { return static_cast<bool>(ground); }
};

/// What the active state allows the character's modules in this step.
struct Character2DState {
    WalkMode walkMode = WalkMode::Normal;
};

namespace Platformer {

/// One hit on a platformer character.
struct DamageData {
    float damage = 0.0f;
    float poiseMultiplayer = 1.0f;
    float knockbackMultiplayer = 1.0f;
    engine::Vector3 damagePosition;

    DamageData() = default;
    /// Both multipliers 1.
    DamageData(float damage, const engine::Vector3& position)
        : damage(damage), damagePosition(position) {}

    REFLECT_STRUCT(Platformer::DamageData, damage, poiseMultiplayer, knockbackMultiplayer,
                   damagePosition)
};

}  // namespace Platformer

/// Resistance to being interrupted: it recovers linearly over physics time and breaks at zero.
class Poise {
public:
    Poise() = default;
    Poise(float max, float recoverRate) : _max(max), _current(max), _revocerRate(recoverRate) {}

    /// The stored value plus what it recovered since it was set, at most the maximum.
    float GetCurrent() const;
    /// Lowers the poise by `amount`; true when that broke it (it is then refilled).
    [[nodiscard]] bool DecreasePoise(float amount);
    /// Full again, recovering at `recoverRate` per second from now on.
    void Reset(float recoverRate);
    /// Full again; the rate stays.
    void Reset();
    void SetCurrent(float value);
    float Max() const { return _max; }
    void SetMax(float max) { _max = max; }
    float RecoverRate() const { return _revocerRate; }

private:
    float _max = 0.0f;
    float _current = 0.0f;
    float _lastSetTime = 0.0f;
    float _revocerRate = 0.0f;

    REFLECT_STRUCT(Poise, SERIALIZED(_max), SERIALIZED(_current), SERIALIZED(_lastSetTime),
                   SERIALIZED(_revocerRate))
};
