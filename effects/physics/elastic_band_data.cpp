/*
 * Simulates an elastic band as point masses joined by springs, laid out as an open chain or as a
 * ring. PrepareBand places the masses, measures the springs' rest lengths from that layout, takes
 * the constants and lastly moves the end masses to their anchors. Update may then run: it moves
 * the inner masses by the velocities of the step before, then turns the spring forces at the new
 * positions into velocities for the next step.
 */
#include "effects/physics/elastic_band_data.h"

#include <algorithm>

#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

using engine::Vector2;
using engine::Vector3;

namespace {

/// `v` made one long; zero for zero.
Vector2 BandUnit(const Vector2& v) {
    const float length = v.Magnitude();
    return length > 0.0f ? v / length : Vector2::Zero;
}

// Both layouts take numberOfSpring as the number of masses. A value below 1 throws before an array
// is replaced, so the former band stays as it was.
int32_t BandMassCount(const ElasticBand::Settings& settings) {
    if (settings.numberOfSpring < 1) engine::ThrowArgumentOutOfRange("numberOfSpring");
    return settings.numberOfSpring;
}

}  // namespace

// ---- Shared ------------------------------------------------------------------------------------

float AElasticBandData::GetDragScale(float drag) {
    // A drag of 5000 is halfway and gives 0.9.
    drag = std::clamp(drag, 0.0f, 10000.0f);
    return engine::Mathf::Lerp(1.0f, 0.8f, drag / 10000.0f);
}

Vector2 AElasticBandData::GetSpringForce(int32_t i) const {
    const Spring& spring = Springs[i];
    const Vector2 d = Masses[spring.oneEnd].center - Masses[spring.otherEnd].center;
    const float length = d.Magnitude();
    if (!(length > 0.0f)) return Vector2::Zero;
    // d points from the other end to the first, so a negative factor pulls inward: constant 10,
    // resting length 2 and length 3 give 10 x (2 - 3) = -10 along d.
    return d / length * spring.springConstant * (spring.restingLength - length);
}

const engine::Array<Vector2>& AElasticBandData::Points() {
    const int32_t count = Masses.LengthOrZero();
    // A null array also reports length 0, so without the null test a band with no masses would
    // hand out a null array.
    if (_points.IsNull() || _points.LengthOrZero() != count)
        _points = engine::Array<Vector2>(count);
    for (int32_t i = 0; i < count; ++i) _points[i] = Masses[i].center;
    return _points;
}

void AElasticBandData::TakeConstants(const ElasticBand::Settings& settings) {
    SpringConstant = settings.springConstant;
    DragScale = GetDragScale(settings.drag);
    GravityScale = settings.gravityScale;
}

void AElasticBandData::Update(float deltaTime) {
    const float dt = deltaTime;
    const Vector3 gravity = engine::Physics::Gravity();
    const Vector2 g(gravity.x, gravity.y);
    // Gravity shifts the centres directly and is not added to the velocity.
    for (int32_t i = 1; i + 1 < Masses.LengthOrZero(); ++i) {
        Mass& m = Masses[i];
        m.center += dt * g * GravityScale;
        m.center += dt * m.velocity;
    }
    for (int32_t j = 0; j < Springs.LengthOrZero(); ++j) {
        // The force depends on the centres alone, which this loop leaves untouched. Damping runs
        // once per spring end: an inner chain mass has two springs, so a DragScale of 0.9 scales
        // its velocity by 0.81 in a step.
        const Vector2 force = GetSpringForce(j);
        Mass& a = Masses[Springs[j].oneEnd];
        a.velocity +=
            dt * force / a.mass - dt * 0.1f * BandUnit(a.center) - dt * 0.01f * a.velocity;
        a.velocity *= DragScale;
        Mass& b = Masses[Springs[j].otherEnd];
        b.velocity -=
            dt * force / b.mass + dt * 0.1f * BandUnit(b.center) + dt * 0.01f * b.velocity;
        b.velocity *= DragScale;
    }
}

// ---- Chain -------------------------------------------------------------------------------------

LinearElasticBandData::LinearElasticBandData(const Vector3& anchorPoint,
                                             const ElasticBand::Settings& settings) {
    PrepareBand(Vector3::Zero, anchorPoint, settings);
}

void LinearElasticBandData::PrepareBand(const Vector3& anchorPos, const Vector3& otherAnchorPos,
                                        const ElasticBand::Settings& settings) {
    const int32_t n = BandMassCount(settings);
    const float step = static_cast<float>(settings.width) / static_cast<float>(n);
    Masses = engine::Array<Mass>(n);
    for (int32_t i = 0; i < n; ++i) Masses[i] = {{static_cast<float>(i) * step, 0.0f}, {}, 1.0f};
    Springs = engine::Array<Spring>(n - 1);
    // Rest lengths are measured before the ends go to their anchors, so a chain whose anchors lie
    // elsewhere starts with its outer springs under tension or compression.
    for (int32_t i = 0; i + 1 < n; ++i)
        Springs[i] = {i, i + 1, Vector2::Distance(Masses[i].center, Masses[i + 1].center),
                      settings.springConstant};
    TakeConstants(settings);
    SetStartPoint({anchorPos.x, anchorPos.y});
    SetEndPoint({otherAnchorPos.x, otherAnchorPos.y});
}

bool LinearElasticBandData::Snapback(bool isToFirstAnchor) {
    // The target is copied first because the loop overwrites the mass it came from. Velocities
    // stay as they are.
    const Vector2 target = isToFirstAnchor ? StartPoint() : EndPoint();
    for (Mass& m : Masses) m.center = target;
    return true;
}

Vector2 LinearElasticBandData::EndPoint() const { return Masses[0].center; }
void LinearElasticBandData::SetEndPoint(const Vector2& point) { Masses[0].center = point; }
Vector2 LinearElasticBandData::StartPoint() const {
    return Masses[Masses.LengthOrZero() - 1].center;
}
void LinearElasticBandData::SetStartPoint(const Vector2& point) {
    Masses[Masses.LengthOrZero() - 1].center = point;
}

// ---- Ring --------------------------------------------------------------------------------------

CircularElasticBandData::CircularElasticBandData(const Vector3& anchorPoint,
                                                 const ElasticBand::Settings& settings) {
    PrepareBand(Vector3::Zero, anchorPoint, settings);
}

void CircularElasticBandData::PrepareBand(const Vector3& anchorPos, const Vector3& otherAnchorPos,
                                          const ElasticBand::Settings& settings) {
    const int32_t n = BandMassCount(settings);
    const auto w = static_cast<float>(settings.width);
    Masses = engine::Array<Mass>(n);
    for (int32_t i = 0; i < n; ++i) {
        const float t = 2.0f * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        Masses[i] = {{(engine::Mathf::Sin(t) * 0.25f + 0.5f) * w,
                      (engine::Mathf::Cos(t) * 0.25f + 0.5f) * w},
                     {1.0f, 1.0f},
                     1.0f};
    }
    // Each unordered pair gets one spring: 4 masses need 4 x 3 / 2 = 6.
    Springs = engine::Array<Spring>(n * (n - 1) / 2);
    int32_t s = 0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j)
            Springs[s++] = {i, j, Vector2::Distance(Masses[i].center, Masses[j].center),
                            settings.springConstant};
    TakeConstants(settings);
    // Both calls write the first mass, so the later one decides: it ends at anchorPos, which is
    // the origin when built by the constructor.
    SetStartPoint({otherAnchorPos.x, otherAnchorPos.y});
    SetEndPoint({anchorPos.x, anchorPos.y});
}

bool CircularElasticBandData::Snapback(bool isToAnchor) { return false; }

Vector2 CircularElasticBandData::EndPoint() const { return Masses[0].center; }
void CircularElasticBandData::SetEndPoint(const Vector2& point) { Masses[0].center = point; }
Vector2 CircularElasticBandData::StartPoint() const { return Masses[0].center; }
void CircularElasticBandData::SetStartPoint(const Vector2& point) { Masses[0].center = point; }
