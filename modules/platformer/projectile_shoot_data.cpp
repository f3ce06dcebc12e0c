/*
 * Solves the launch velocity of a projectile from speed, angle, gravity and target offset.
 * TryCalculatingVelocity picks a solver by aim mode; each solver computes the exact ballistic
 * answer, tests it against the authored limits, and either refuses it or, with `clamp`, bends it
 * to the limits. A clamped answer returns true but need not reach the target. Unreachable targets
 * travel through the formulas as NaN, which the range tests then reject.
 */
#include "modules/platformer/projectile_shoot_data.h"

#include <cmath>
#include <limits>

#include "engine/core/text_format.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(ProjectileShootData)

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

std::string ProjectileShootData::Results::ToString() const {
    return engine::Format("({0}, {1})", r1, r2);
}

bool ProjectileShootData::TryCalculatingVelocity(Vector3& velocity, float gravity, Vector3 target,
                                                 bool facingLeft, bool clamp) const {
    // Mirrors the problem and afterwards the answer: facing left, a target at (-5, 1) is solved as
    // (5, 1), and a result of (4, 6) is returned as (-4, 6). A target behind the shooter ends up
    // with a negative x and is refused by the inner form.
    if (facingLeft) target.x = -target.x;
    const bool found = TryCalculatingVelocity(velocity, gravity, target, clamp);
    if (facingLeft) velocity.x = -velocity.x;
    return found;
}

bool ProjectileShootData::TryCalculatingVelocity(Vector3& velocity, float gravity,
                                                 const Vector3& target, bool clamp) const {
    // A target behind and a failed angle search leave this zero. The speed and height solvers may
    // write a velocity and still return false, so callers must go by the result, not by the value.
    velocity = Vector3::Zero;
    if (target.x < 0.0f) return false;
    const float highest = angle * Mathf::Deg2Rad;
    const Vector2 flat(target.x, target.y);
    switch (aimMode) {
        case AimMode::ReduceAngleChooseSlower:
        case AimMode::ReduceAngleChooseFaster: {
            float chosen = 0.0f;
            if (!TryCalculateProjectileAngle(speed, gravity, flat,
                                             aimMode == AimMode::ReduceAngleChooseFaster, chosen,
                                             clamp))
                return false;
            velocity = ToVelocity(speed, chosen);
            return true;
        }
        case AimMode::FixedValues:
            velocity = ToVelocity(speed, highest);
            return true;
        case AimMode::RelativeHeight:
            // Here the authored fields change roles: `speed` is the upper limit, `angle` the least
            // steepness and `reduceRate` the height of the arc.
            return TryCalculateRelativeHeight(speed, gravity, flat, highest, reduceRate, velocity,
                                              clamp);
        case AimMode::ReduceSpeed:
            break;
    }
    // Reached through the ReduceSpeed case. It passes the full target, so depth in z counts here,
    // while the other solvers see only x and y.
    return TryCalculateProjectileSpeed(highest, gravity, target, velocity, clamp);
}

ProjectileShootData::Results ProjectileShootData::CalculateProjectileAngles(float velocity,
                                                                            float gravity,
                                                                            const Vector2& target) {
    const float x = target.x, y = target.y;
    const float direct = Mathf::Atan(y / x);
    const float distance = Mathf::Sqrt(x * x + y * y);
    // Putting the angle into the flight equation gives distance * sin(2 * angle - direct) = y - x
    // * x * gravity / velocity², whose two solutions are the two results. Speed 10, gravity -10
    // and target (5, 0) give asin(0.5), 30 degrees, hence launches at 15 and 75 degrees. At x = 12
    // the sine would have to be 1.2, and both results are NaN.
    const float phi = Mathf::Asin((y - x * x * gravity / (velocity * velocity)) / distance);
    return {(direct + phi) / 2.0f, (direct + Mathf::PI - phi) / 2.0f};
}

Vector2 ProjectileShootData::CalculateProjectileVelocity(float rAngle, float gravity,
                                                         const Vector2& target) {
    const Vector3 v =
        CalculateProjectileVelocity(rAngle, gravity, Vector3(Mathf::Abs(target.x), target.y, 0.0f));
    return {v.x, v.y};
}

Vector3 ProjectileShootData::CalculateProjectileVelocity(float rAngle, float gravity,
                                                         const Vector3& target) {
    const float h = Mathf::Sqrt(target.x * target.x + target.z * target.z);
    // Straight above or below no angle has a horizontal reach to solve for.
    if (h == 0.0f) return Vector3::Zero;
    const float c = Mathf::Cos(rAngle), s = Mathf::Sin(rAngle);
    // The flight equation solved for the squared speed. At 45 degrees with gravity -10 and a level
    // target 10 away it is 100, so the launch speed is 10. A target above the straight line of the
    // launch makes it negative, and the root NaN.
    const float squared = h * h * gravity / (2.0f * c * (target.y * c - h * s));
    const float launch = Mathf::Sqrt(squared);
    return {launch * c * target.x / h, launch * s, launch * c * target.z / h};
}

bool ProjectileShootData::TryCalculateProjectileSpeed(float rAngle, float gravity,
                                                      const Vector3& target, Vector3& velocity,
                                                      bool clamp) const {
    velocity = CalculateProjectileVelocity(rAngle, gravity, target);
    const float squared = velocity.SqrMagnitude();
    const float lowest = reduceRate * speed;
    // Compares squares to spare a root: speed 10 with reduceRate 0.5 accepts 25 to 100. NaN fails
    // both comparisons and falls through to the next test.
    if (lowest * lowest <= squared && squared <= speed * speed) return true;
    // NaN and zero have no direction that could be scaled to a bound, so clamping cannot rescue
    // them.
    if (!clamp || std::isnan(squared) || squared == 0.0f) return false;
    velocity = velocity.Normalized() * (squared < lowest * lowest ? lowest : speed);
    return true;
}

bool ProjectileShootData::TryCalculateProjectileAngle(float projectileSpeed, float gravity,
                                                      const Vector2& target, bool faster,
                                                      float& rAngle, bool clamp) const {
    const float highest = angle * Mathf::Deg2Rad;
    const float lowest = highest * reduceRate;
    Results results = CalculateProjectileAngles(projectileSpeed, gravity, target);
    // At equal launch speed the smaller angle is the flatter shot that arrives sooner.
    const auto pick = [faster](float a, float b) {
        return faster ? Mathf::Min(a, b) : Mathf::Max(a, b);
    };
    const bool first = results.r1 >= lowest && results.r1 <= highest;
    const bool second = results.r2 >= lowest && results.r2 <= highest;
    if (first) {
        rAngle = second ? pick(results.r1, results.r2) : results.r1;
        return true;
    }
    if (second) {
        rAngle = results.r2;
        return true;
    }
    // With angle 60 and reduceRate 0.5 the band is 30 to 60 degrees. Solutions of 15 and 75 both
    // miss it and move to 30 and 60; the faster aim takes 30, the slower 60. NaN solutions both
    // become the low end.
    if (clamp) {
        (void)Inside(results.r1, lowest, highest);
        (void)Inside(results.r2, lowest, highest);
        rAngle = pick(results.r1, results.r2);
        return true;
    }
    rAngle = std::numeric_limits<float>::quiet_NaN();
    return false;
}

Vector3 ProjectileShootData::CalculateVelocityForRelativeHeight(float gravity,
                                                                const Vector2& target,
                                                                float relativeHeight, float& time) {
    // Measured from the start. Gravity -10, target (6, 15) and relative height 5 give a top of 20,
    // 2 seconds up and 1 down, so the velocity is (2, 20). Gravity must be negative and the
    // relative height not negative, or a root becomes NaN.
    const float apex = Mathf::Max(target.y, 0.0f) + relativeHeight;
    const float up = Mathf::Sqrt(-2.0f * apex / gravity);
    const float down = Mathf::Sqrt(2.0f * (target.y - apex) / gravity);
    time = up + down;
    return {target.x / time, -gravity * up, 0.0f};
}

bool ProjectileShootData::TryCalculateRelativeHeight(float maxSpeed, float gravity,
                                                     const Vector2& target, float rAngle,
                                                     float relativeHeight, Vector3& velocity,
                                                     bool clamp) {
    float time = 0.0f;
    velocity = CalculateVelocityForRelativeHeight(gravity, target, relativeHeight, time);
    if (velocity.SqrMagnitude() >= maxSpeed * maxSpeed) {
        if (!clamp) return false;
        velocity = velocity.Normalized() * maxSpeed;
    }
    const float squared = velocity.SqrMagnitude();
    const float steep = Mathf::Sin(rAngle);
    // The left side is the squared sine of the launch angle, so steepness is compared without
    // computing the angle.
    if (velocity.y * velocity.y / squared >= steep * steep) return true;
    if (!clamp) return false;
    // Steepens the shot at unchanged speed: (8, 6) with a least angle of 45 degrees becomes about
    // (7.07, 7.07), still speed 10. The new y must be set first, because x is what remains of the
    // squared speed.
    velocity.y = steep * Mathf::Sqrt(squared);
    velocity.x = Mathf::Sqrt(squared - velocity.y * velocity.y);
    return true;
}

Vector3 ProjectileShootData::ToVelocity(float projectileSpeed, float rAngle) {
    return Vector3(Mathf::Cos(rAngle), Mathf::Sin(rAngle), 0.0f) * projectileSpeed;
}

bool ProjectileShootData::Inside(float& value, float min, float max) {
    if (value >= min && value <= max) return true;
    value = value > max ? max : min;
    return false;
}
