// BezierPath3D: a chain of cubic Bezier segments in 3D through a list of points, each point with
// its own left and right control point and a roll angle, open or closed. With n points, segment
// i runs from point i to point i + 1 (on a closed path the last, i = n - 1, back to point 0).
// The path evaluates position, derivatives, direction and a normal at (segment, progress 0..1);
// a SegmentEnumerator walks it by estimated distance or by parameter. Normals come from one of
// four algorithms; the rotation-minimising one is cached per path in a NormalModule.
//
// Geometry is single precision and unguarded: coincident neighbours or a zero derivative give
// infinities or not-a-number values. Reading a segment whose points do not exist is an
// argument-out-of-range error.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/any.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/geometry/scratch_guard.h"

class BezierPath3D {
public:
    struct Point {
        engine::Vector3 position;
        /// Control points are absolute positions in the path's space, not offsets.
        engine::Vector3 leftControl;
        engine::Vector3 rightControl;
        /// Roll angle in degrees about the path direction at this point.
        float normalOffset = 0.0f;

        /// Exact comparison of every field.
        friend bool operator==(const Point& a, const Point& b) {
            return a.position.Equals(b.position) && a.leftControl.Equals(b.leftControl) &&
                   a.rightControl.Equals(b.rightControl) &&
                   engine::detail::SameFloat(a.normalOffset, b.normalOffset);
        }
        REFLECT_STRUCT(Point, position, leftControl, rightControl, normalOffset)
    };

    /// The stored point list: an exposed list with nothing of its own.
    class PointList : public ExposedList<Point> {
        REFLECT_DERIVED(PointList, ExposedList<Point>)
    };

    /// One segment, ready to evaluate: start, first control, second control, end.
    struct BezierPoints {
        engine::Vector3 a1;
        engine::Vector3 c1;
        engine::Vector3 c2;
        engine::Vector3 a2;
        float normalOffset1 = 0.0f;
        float normalOffset2 = 0.0f;
    };

    /// How the editor moves control points.
    enum class ControlMode : int32_t { Aligned = 2, Mirrored = 1, Free = 3, Automatic = 0 };
    REFLECT_MEMBER_ENUM(ControlMode, Aligned, Mirrored, Free, Automatic)

    enum class NormalAlgorithmType : int32_t {
        None = 0,
        ConstantVector = 1,
        TangentAlgorithm = 2,
        IterativeReflectionAlgorithm = 3,
    };
    REFLECT_MEMBER_ENUM(NormalAlgorithmType, None, ConstantVector, TangentAlgorithm,
                        IterativeReflectionAlgorithm)

    struct SegmentInfo {
        float progress = 0.0f;
        int32_t index = 0;

        SegmentInfo() = default;
        SegmentInfo(int32_t index, float progress) : progress(progress), index(index) {}
    };

    class SegmentEnumerator;
    class NormalModule;

    bool closed = false;

private:
    std::shared_ptr<PointList> _points;

public:
    /// Control-arm length as a fraction of the distance to the neighbour (automatic controls).
    float autoControlLength = 0.3f;
    ControlMode controlMode = ControlMode::Free;
    NormalAlgorithmType normalAlgorithm = NormalAlgorithmType::TangentAlgorithm;
    bool flipNormals = false;
    /// Reference direction of the constant-vector and tangent normals.
    engine::Vector3 constantVector = engine::Vector3::Up;

    /// An open path with an empty point list and the defaults above.
    BezierPath3D();
    /// A copy has its own point list and counts as another path for normal caches.
    BezierPath3D(const BezierPath3D& other);
    /// Copies the values; the path stays the same path for normal caches.
    BezierPath3D& operator=(const BezierPath3D& other);
    ~BezierPath3D() = default;

    /// The point list, for callers to fill and edit in place; NullReferenceException when the
    /// path has none.
    ExposedList<Point>& Points();
    const ExposedList<Point>& Points() const;
    /// The number of points; 0 when the path has no point list.
    int32_t PointCount() const;

    /// A cursor at segment 0, progress 0 (or at the given place) with the default step
    /// `defaultMovement`. It refers to this path, which must outlive it.
    SegmentEnumerator GetEnumerator(float defaultMovement) const;
    SegmentEnumerator GetEnumerator(float defaultMovement, int32_t index, float progress) const;

    /// Recomputes every point's controls from its neighbours: the arm runs along the bisecting
    /// direction, `autoControlLength` times the distance to that neighbour. The ends of an open
    /// path look 1 % of their span beyond themselves. Positions and roll angles stay.
    void UpdateControlsForAuto();

    /// The cubic Bezier position, first and second derivative at `t` (unclamped: values outside
    /// 0..1 extrapolate the cubic).
    static engine::Vector3 EvaluateCurve(const BezierPoints& points, float t);
    static engine::Vector3 EvaluateDerivative(const BezierPoints& points, float t);
    static engine::Vector3 EvaluateCurveSecondDerivative(const BezierPoints& points, float t);

    // Evaluation on segment `index`. An index of n or more is read once wrapped (index - n);
    // an index that still names no point is an argument-out-of-range error.
    engine::Vector3 Evaluate(int32_t index, float progress) const;
    /// The first derivative, normalised.
    engine::Vector3 EvaluateDirection(int32_t index, float progress) const;
    engine::Vector3 EvaluateDerivative(int32_t index, float progress) const;
    engine::Vector3 EvaluateSecondDerivative(int32_t index, float progress) const;
    /// The normal, computed with the module shared by every path.
    engine::Vector3 EvaluateNormal(int32_t index, float progress) const;
    /// The normal, computed with the caller's module (whose cache stays with the caller).
    engine::Vector3 EvaluateNormal(NormalModule& module, int32_t index, float progress) const;
    /// The roll angle, turning the short way from the segment's first roll to its second as
    /// progress (clamped to 0..1) runs.
    float EvaluateNormalOffset(int32_t index, float progress) const;

    /// A new path with its own copy of the points and the same settings.
    std::shared_ptr<BezierPath3D> Clone() const;

    /// The module shared by every path.
    static const NormalModule& SharedNormalModule();

private:
    friend class SegmentEnumerator;
    friend class NormalModule;

    /// Half the control polygon plus the whole chord.
    static float EstimateCurveLength(const engine::Vector3& p0, const engine::Vector3& p1,
                                     const engine::Vector3& p2, const engine::Vector3& p3);
    void GetBezierPoints(int32_t index, BezierPoints& points) const;
    void UpdateControlsForAuto(Point& p, const engine::Vector3& prev,
                               const engine::Vector3& next) const;
    /// Point `i` of the live points; argument-out-of-range outside them.
    const Point& PointAt(int64_t i) const;

    uint64_t _identity;  // tells paths apart for normal caches; never reused
    static NormalModule s_normalModule;

    REFLECT(BezierPath3D, closed, SERIALIZED(_points), autoControlLength, controlMode,
            normalAlgorithm, flipNormals, constantVector)
};

/// A cursor that walks a path by estimated distance (the per-segment length estimate) or by
/// parameter (a whole segment counts 1). Walks stop at either end with the overshoot in
/// Leftover and answer false; they never wrap around a closed path. The first move of a new
/// cursor only marks it started and answers true, so the first advance of a loop yields the
/// start. A path with fewer than two points puts the cursor at segment 10, which addresses no
/// segment: reading a position there throws.
class BezierPath3D::SegmentEnumerator {
public:
    SegmentEnumerator(const BezierPath3D& path, float defaultMovement);
    SegmentEnumerator(const BezierPath3D& path, float defaultMovement, int32_t index,
                      float progress);

    int32_t PointCount() const { return _path->Points().Count(); }
    /// Moves the cursor; the started flag and Leftover stay.
    void SetCurrentProgress(int32_t index, float progress) {
        _index = index;
        _progress = progress;
    }

    engine::Vector3 CurrentPoint() const { return _path->Evaluate(_index, _progress); }
    engine::Vector3 CurrentDirection() const { return _path->EvaluateDirection(_index, _progress); }
    engine::Vector3 CurrentDerivative() const {
        return _path->EvaluateDerivative(_index, _progress);
    }
    engine::Vector3 CurrentSecondDerivative() const {
        return _path->EvaluateSecondDerivative(_index, _progress);
    }
    /// The normal at the cursor, with the shared module.
    engine::Vector3 CurrentNormal() const { return _path->EvaluateNormal(_index, _progress); }
    /// The part of the last move that did not fit (distance or parameter, as the move).
    float Leftover() const { return _leftover; }
    void SetLeftover(float leftover) { _leftover = leftover; }

    SegmentInfo Current() const { return {_index, _progress}; }
    /// Current as a boxed value.
    engine::Any CurrentBoxed() const { return Current(); }
    void Dispose() {}
    /// MoveForward by the default step.
    bool MoveNext() { return MoveForward(_movement); }
    /// MoveForward by `movement`, or MoveBackward by its magnitude when it is negative.
    bool MoveNext(float movement) {
        return movement >= 0.0f ? MoveForward(movement) : MoveBackward(-movement);
    }
    /// Walks by estimated distance; false at an end.
    bool MoveForward(float movementLength);
    bool MoveBackward(float movementLength);
    /// Walks by parameter; false at an end.
    bool MoveForwardByPercent(float percent);
    bool MoveBackwardByPercent(float percent);
    /// A short walk by the true local speed (taken once, at the start); backwards for a
    /// negative amount. Leftover comes back as a distance.
    bool MoveBezierBySmallAmount(float amount);
    /// Back to a new cursor on the same path with the same default step.
    void Reset() { *this = SegmentEnumerator(*_path, _movement); }
    /// Jumps to the end of the last segment; the started flag stays.
    void RollForth();

private:
    bool MoveBezierBackwardBySmallAmount(float amount);
    /// Marks a new cursor started; true when this move was that first one.
    bool Start();
    [[nodiscard]] bool TryIncrementIndex();
    [[nodiscard]] bool TryDecrementIndex();
    float CurrentSegmentLength() const;
    int32_t LastSegment() const;

    const BezierPath3D* _path;
    int32_t _index = 0;
    float _progress = 0.0f;
    float _movement = 0.0f;
    bool _initialized = false;
    float _leftover = 0.0f;
};

/// Computes normals by the path's algorithm and roll. The rotation-minimising normals
/// (double reflection) are computed once per path, CacheDensity per segment, and kept until a
/// different path is evaluated with the module; editing the cached path's points does not
/// refresh them. A call that starts while another runs on the same module throws
/// InvalidOperationException.
class BezierPath3D::NormalModule {
public:
    static constexpr int32_t CacheDensity = 20;

    /// The normal at (index, progress): zero with `None`; otherwise the algorithm's normal
    /// turned by the roll angle about the direction, negated when `flipNormals`, normalised.
    engine::Vector3 GetNormal(const BezierPath3D& path, int32_t index, float progress);
    /// The rotation-minimising normal, blended from the two nearest cached samples. Samples
    /// past the end of the cache (the last twentieth of the last segment) read as the last one.
    engine::Vector3 EvaluateIterativeReflectionAlgorithm(const BezierPath3D& path, int32_t index,
                                                         float progress);

    /// The cached samples: CacheDensity per segment, at progress 0, 0.05, ..., 0.95.
    const ExposedList<engine::Vector3>& NormalsCache() const { return _normalsCache; }
    /// True while a call is running.
    bool IsBusy() const { return _guard.IsClaimed(); }

private:
    engine::Vector3 GetNormalFromAlgorithm(const BezierPath3D& path, int32_t index, float progress);
    engine::Vector3 RotateNormalForUserAngles(const BezierPath3D& path, int32_t index,
                                              float progress, const engine::Vector3& normal) const;
    engine::Vector3 EvaluateTangentAlgorithm(const BezierPath3D& path, int32_t index,
                                             float progress) const;
    engine::Vector3 IterativeReflection(const BezierPath3D& path, int32_t index, float progress);
    void EnsureCacheOfIterativeReflectionAlgorithm(const BezierPath3D& path);
    const engine::Vector3& CacheEntry(int32_t index, float offset) const;

    ExposedList<engine::Vector3> _normalsCache;
    uint64_t _cachedPath = 0;  // identity of the cached path; 0 for none
    ScratchGuard _guard{"The normal module is already in use."};
};
