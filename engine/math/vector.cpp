/*
 * Computes lengths, angles, projections and motion steps for float vectors of two, three and four
 * components. The shared algorithms are templates in the unnamed namespace and the members forward
 * to them, so changing one template affects each vector type that uses it. Projections and the
 * signs of signed angles are worked out in the members themselves. No state is kept here between
 * calls: smooth damping reads and rewrites the caller's currentVelocity, which has to be handed
 * back on the next call.
 */
#include "engine/math/vector.h"

#include "engine/math/format.h"

namespace engine {

namespace {

// The shared algorithms of the float vectors. Vector arithmetic works per component, so each
// result equals the component-by-component formula.

template <class V>
V NormalizedVector(const V& v) {
    const float mag = v.Magnitude();
    // A length at or below kEpsilon gives Zero instead of a division by almost nothing; a NaN
    // length fails the comparison too and also gives Zero.
    return mag > V::kEpsilon ? v / mag : V::Zero;
}

template <class V>
V MoveVectorTowards(const V& current, const V& target, float maxDistanceDelta) {
    const V to = target - current;
    const float sqDist = to.SqrMagnitude();
    // Equal points return early because the step below divides by the distance. Squaring loses the
    // sign of maxDistanceDelta, so it is checked first; a negative delta moves away from the
    // target.
    if (sqDist == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
        return target;
    // From (0, 0) towards (3, 4) with a delta of 1, the distance is 5 and the result is (0.6,
    // 0.8).
    return current + to / std::sqrt(sqDist) * maxDistanceDelta;
}

template <class V>
V ClampVectorMagnitude(const V& vector, float maxLength) {
    const float sqrMag = vector.SqrMagnitude();
    // Comparing squares saves the root for vectors already short enough. (3, 4) limited to 2 has
    // 25 > 4 and becomes (1.2, 1.6).
    if (sqrMag > maxLength * maxLength) return vector / std::sqrt(sqrMag) * maxLength;
    return vector;
}

template <class V>
float VectorAngle(const V& from, const V& to) {
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < V::kEpsilonNormalSqrt) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where the arc cosine is
    // undefined, hence the clamp.
    const float dot = Mathf::Clamp(V::Dot(from, to) / denominator, -1.0f, 1.0f);
    return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

template <class V>
V SmoothDampVector(const V& current, V target, V& currentVelocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
    // The floor keeps the division for omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of e^-x: x = 1 gives 1 / 2.715, about 0.368.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const V originalTo = target;
    // The speed limit bounds the whole vector's change, not each component.
    const V change = ClampVectorMagnitude(current - target, maxSpeed * smoothTime);
    // The spring pulls towards this nearer, speed-limited target; originalTo keeps the real one
    // for the overshoot test.
    target = current - change;
    // Uses the incoming velocity, so it must run before currentVelocity is overwritten; the output
    // needs the same temp.
    const V temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    V output = target + (change + temp) * exp;
    // Landing on or past the target stops there, at rest.
    if (V::Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = V::Zero;
    }
    return output;
}

}  // namespace

// ---- Vector2

Vector2 Vector2::Normalized() const { return NormalizedVector(*this); }

std::string Vector2::ToString() const { return FormatFixedList({x, y}, 2); }

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target,
                             float maxDistanceDelta) {
    return MoveVectorTowards(current, target, maxDistanceDelta);
}

Vector2 Vector2::ClampMagnitude(const Vector2& vector, float maxLength) {
    return ClampVectorMagnitude(vector, maxLength);
}

float Vector2::Angle(const Vector2& from, const Vector2& to) { return VectorAngle(from, to); }

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    // The sign comes from the 2D cross product: (1, 0) to (0, 1) gives +90, the reverse -90.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    return SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// ---- Vector3

Vector3 Vector3::Normalized() const { return NormalizedVector(*this); }

std::string Vector3::ToString() const { return FormatFixedList({x, y, z}, 2); }

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target,
                             float maxDistanceDelta) {
    return MoveVectorTowards(current, target, maxDistanceDelta);
}

Vector3 Vector3::ClampMagnitude(const Vector3& vector, float maxLength) {
    return ClampVectorMagnitude(vector, maxLength);
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal) {
    const float sqrMag = Dot(onNormal, onNormal);
    if (sqrMag < Mathf::Epsilon) return Zero;
    const float dot = Dot(vector, onNormal);
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) has dot 6 and sqrMag 4, giving (3, 0, 0).
    return {onNormal.x * dot / sqrMag, onNormal.y * dot / sqrMag, onNormal.z * dot / sqrMag};
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
    const float sqrMag = Dot(planeNormal, planeNormal);
    // A near-zero normal defines no plane, so nothing is removed from the vector.
    if (sqrMag < Mathf::Epsilon) return vector;
    const float dot = Dot(vector, planeNormal);
    return {vector.x - planeNormal.x * dot / sqrMag, vector.y - planeNormal.y * dot / sqrMag,
            vector.z - planeNormal.z * dot / sqrMag};
}

float Vector3::Angle(const Vector3& from, const Vector3& to) { return VectorAngle(from, to); }

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // The axis only picks the sign: turning +x to +y is +90 about +z and -90 about -z.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    return SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// ---- Vector4

Vector4 Vector4::Normalized() const { return NormalizedVector(*this); }

std::string Vector4::ToString() const { return FormatFixedList({x, y, z, w}, 2); }

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target,
                             float maxDistanceDelta) {
    return MoveVectorTowards(current, target, maxDistanceDelta);
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& b) {
    const float sqrMag = Dot(b, b);
    if (sqrMag < Mathf::Epsilon) return Zero;
    return b * (Dot(a, b) / sqrMag);
}

}  // namespace engine
