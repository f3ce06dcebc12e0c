// The ballistic solver of range attacks: the launch velocity that reaches a target offset under
// a gravity (negative, downward) by one of several aims: a speed with the angle found in a band
// (the slower lob or the faster flat shot), an angle with the speed found in a band, fixed
// values, or an arc over a height relative to the target. Angles in radians unless named
// degrees; the solver aims toward +x.
#pragma once
#include <cstdint>
#include <string>

#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

struct ProjectileShootData {
    enum class AimMode : int32_t {
        ReduceAngleChooseSlower = 0,
        ReduceAngleChooseFaster = 1,
        ReduceSpeed = 2,
        FixedValues = 3,
        RelativeHeight = 4,
    };

    /// The two launch angles of a speed (flat shot, lob); NaN for an unreachable target.
    struct Results {
        float r1 = 0.0f;
        float r2 = 0.0f;
        std::string ToString() const;
    };

    float speed = 0.0f;
    /// Degrees: the highest angle of the band.
    float angle = 0.0f;
    /// The band's low end as a share of its high end (of the angle, or of the speed); the
    /// height above the target with RelativeHeight.
    float reduceRate = 0.0f;
    AimMode aimMode = AimMode::ReduceAngleChooseSlower;

    /// As the inner form, mirrored when facing left so that the solver aims toward +x.
    [[nodiscard]] bool TryCalculatingVelocity(engine::Vector3& velocity, float gravity,
                                              engine::Vector3 target, bool facingLeft,
                                              bool clamp) const;
    /// The launch velocity toward `target` by the aim mode; false for a target behind or out
    /// of reach (with `clamp`, the nearest value in the band instead).
    [[nodiscard]] bool TryCalculatingVelocity(engine::Vector3& velocity, float gravity,
                                              const engine::Vector3& target, bool clamp) const;

    static Results CalculateProjectileAngles(float velocity, float gravity,
                                             const engine::Vector2& target);
    /// The velocity at angle `rAngle` that reaches `target`; zero for a target straight above
    /// or below, NaN when the angle cannot reach it.
    static engine::Vector2 CalculateProjectileVelocity(float rAngle, float gravity,
                                                       const engine::Vector2& target);
    static engine::Vector3 CalculateProjectileVelocity(float rAngle, float gravity,
                                                       const engine::Vector3& target);
    [[nodiscard]] bool TryCalculateProjectileSpeed(float rAngle, float gravity,
                                                   const engine::Vector3& target,
                                                   engine::Vector3& velocity, bool clamp) const;
    [[nodiscard]] bool TryCalculateProjectileAngle(float projectileSpeed, float gravity,
                                                   const engine::Vector2& target, bool faster,
                                                   float& rAngle, bool clamp) const;
    [[nodiscard]] static bool TryCalculateRelativeHeight(float maxSpeed, float gravity,
                                                         const engine::Vector2& target,
                                                         float rAngle, float relativeHeight,
                                                         engine::Vector3& velocity, bool clamp);
    /// The arc whose top is `relativeHeight` above the higher of the target and the start.
    static engine::Vector3 CalculateVelocityForRelativeHeight(float gravity,
                                                              const engine::Vector2& target,
                                                              float relativeHeight, float& time);
    static engine::Vector3 ToVelocity(float projectileSpeed, float rAngle);
    /// True within [min, max]; otherwise (NaN too) the value moves to the nearer bound.
    [[nodiscard]] static bool Inside(float& value, float min, float max);

    REFLECT_STRUCT(ProjectileShootData, speed, angle, reduceRate, aimMode)
    REFLECT_MEMBER_ENUM(AimMode, ReduceAngleChooseSlower, ReduceAngleChooseFaster, ReduceSpeed,
                        FixedValues, RelativeHeight)
};
