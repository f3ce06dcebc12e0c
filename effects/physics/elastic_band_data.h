// The state of an elastic band: its masses and springs and the step that moves them. A chain
// (LinearElasticBandData) joins each mass to the next; a ring (CircularElasticBandData) joins
// every pair. The first and the last mass are held: the step moves the others.
#pragma once
#include <cstdint>

#include "effects/physics/elastic_band.h"
#include "engine/core/array.h"
#include "engine/math/vector.h"

class AElasticBandData {
public:
    engine::Array<Mass> Masses;
    engine::Array<Spring> Springs;
    float SpringConstant = 0.0f;
    /// The share of velocity kept at each damping.
    float DragScale = 1.0f;
    float GravityScale = 0.0f;

    virtual ~AElasticBandData() = default;

    /// One step of `deltaTime`: gravity (the 3D world's x and y) and velocity move the inner
    /// masses, then every spring in order pushes its two ends, with a pull of 0.1 toward the
    /// origin and damping.
    virtual void Update(float deltaTime);
    /// Puts every mass onto the start (`isToAnchor`) or the end; false when this kind of band
    /// cannot snap, and nothing changes.
    [[nodiscard]] virtual bool Snapback(bool isToAnchor) = 0;
    virtual engine::Vector2 EndPoint() const = 0;
    virtual void SetEndPoint(const engine::Vector2& point) = 0;
    virtual engine::Vector2 StartPoint() const = 0;
    virtual void SetStartPoint(const engine::Vector2& point) = 0;
    /// Lays the masses and springs out for `settings` (at least one mass, else an
    /// ArgumentOutOfRangeException) between `anchorPos` and `otherAnchorPos`.
    virtual void PrepareBand(const engine::Vector3& anchorPos,
                             const engine::Vector3& otherAnchorPos,
                             const ElasticBand::Settings& settings) = 0;

    /// 1 without drag down to 0.8 at a drag of 10000 (the drag clamped to [0, 10000]).
    static float GetDragScale(float drag);
    /// The force of spring `i` on its first end: toward the other end while stretched, away
    /// while compressed; zero while the ends meet.
    engine::Vector2 GetSpringForce(int32_t i) const;
    /// The mass centres, in an array reused while the number of masses stays.
    const engine::Array<engine::Vector2>& Points();

protected:
    /// Takes the constants of `settings`.
    void TakeConstants(const ElasticBand::Settings& settings);

private:
    engine::Array<engine::Vector2> _points;
};

class LinearElasticBandData : public AElasticBandData {
public:
    LinearElasticBandData() = default;
    /// A chain from the origin to `anchorPoint`.
    LinearElasticBandData(const engine::Vector3& anchorPoint,
                          const ElasticBand::Settings& settings);

    [[nodiscard]] bool Snapback(bool isToFirstAnchor) override;
    /// The first mass.
    engine::Vector2 EndPoint() const override;
    void SetEndPoint(const engine::Vector2& point) override;
    /// The last mass.
    engine::Vector2 StartPoint() const override;
    void SetStartPoint(const engine::Vector2& point) override;
    /// N masses (N = numberOfSpring) at rest along x, `width` / N apart, N - 1 springs between
    /// neighbours at their rest length; then the start goes to `anchorPos` and the end to
    /// `otherAnchorPos`.
    void PrepareBand(const engine::Vector3& anchorPos, const engine::Vector3& otherAnchorPos,
                     const ElasticBand::Settings& settings) override;
};

class CircularElasticBandData : public AElasticBandData {
public:
    CircularElasticBandData() = default;
    /// A ring whose first mass is at the origin.
    CircularElasticBandData(const engine::Vector3& anchorPoint,
                            const ElasticBand::Settings& settings);

    /// A ring does not snap: false, and nothing changes.
    [[nodiscard]] bool Snapback(bool isToAnchor) override;
    /// Both the start and the end are the first mass.
    engine::Vector2 EndPoint() const override;
    void SetEndPoint(const engine::Vector2& point) override;
    engine::Vector2 StartPoint() const override;
    void SetStartPoint(const engine::Vector2& point) override;
    /// N masses on a circle of radius width / 4 around (width / 2, width / 2), moving at (1, 1),
    /// a spring for every pair (i < j, in that order) at its rest length; then the start goes
    /// to `otherAnchorPos` and the end to `anchorPos` (both the first mass).
    void PrepareBand(const engine::Vector3& anchorPos, const engine::Vector3& otherAnchorPos,
                     const ElasticBand::Settings& settings) override;
};
