/*
 * Evaluates a 3D path of cubic Bezier segments, each spanning two neighbouring points with the
 * first one's right control and the second one's left control. Queries by segment index and
 * progress go through GetBezierPoints, which gathers those vectors and wraps past the last point.
 * SegmentEnumerator is a cursor that carries a segment and a progress along the path. NormalModule
 * walks such a cursor once over the whole path to fill a cache of normals, then answers later
 * queries by blending cached entries and rolling the result by the points' normal offsets.
 */
#include "foundation/geometry/bezier_path3d.h"

#include <atomic>
#include <cmath>

#include "engine/base/errors.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"

REFLECT_DEFINE(BezierPath3D::Point)
REFLECT_DEFINE(BezierPath3D::PointList)
REFLECT_DEFINE(BezierPath3D)

using engine::Vector3;

namespace {

// Identities start at 1 because the normal cache uses 0 for "no path cached". Relaxed order is
// enough: the numbers must differ, but they order no other memory.
uint64_t NextIdentity() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The walk step of the cache: one sample every twentieth of a segment.
constexpr float kCacheStep = 0.05f;

}  // namespace

// Serves the EvaluateNormal overload without a module. It holds the cache of one path at a time,
// so alternating between paths refills it; a caller can pass a module of its own to avoid that.
BezierPath3D::NormalModule BezierPath3D::s_normalModule;

// ---- Path

BezierPath3D::BezierPath3D() : _points(std::make_shared<PointList>()), _identity(NextIdentity()) {}

// The point list is copied, not shared, so editing one path leaves the other alone. The copy takes
// a new identity, which keeps it from being answered with normals cached for the original.
BezierPath3D::BezierPath3D(const BezierPath3D& other)
    : closed(other.closed),
      _points(other._points ? std::make_shared<PointList>(*other._points) : nullptr),
      autoControlLength(other.autoControlLength),
      controlMode(other.controlMode),
      normalAlgorithm(other.normalAlgorithm),
      flipNormals(other.flipNormals),
      constantVector(other.constantVector),
      _identity(NextIdentity()) {}

BezierPath3D& BezierPath3D::operator=(const BezierPath3D& other) {
    if (this == &other) return *this;
    closed = other.closed;
    // Makes a separate list as the copy constructor does; a null list stays null. The identity is
    // not assigned, so this object remains the same path to the normal cache.
    _points = other._points ? std::make_shared<PointList>(*other._points) : nullptr;
    autoControlLength = other.autoControlLength;
    controlMode = other.controlMode;
    normalAlgorithm = other.normalAlgorithm;
    flipNormals = other.flipNormals;
    constantVector = other.constantVector;
    return *this;
}

ExposedList<BezierPath3D::Point>& BezierPath3D::Points() {
    if (!_points) engine::ThrowNullReference();
    return *_points;
}

const ExposedList<BezierPath3D::Point>& BezierPath3D::Points() const {
    if (!_points) engine::ThrowNullReference();
    return *_points;
}

// A missing list counts as 0 points here, while Points() throws.
int32_t BezierPath3D::PointCount() const { return _points ? _points->Count() : 0; }

// The index is 64 bits wide so that callers can add to a 32-bit index without overflow; the cast
// below happens once the range is checked.
const BezierPath3D::Point& BezierPath3D::PointAt(int64_t i) const {
    const ExposedList<Point>& points = Points();
    if (i < 0 || i >= points.Count()) engine::ThrowArgumentOutOfRange("index");
    return points.array[static_cast<int32_t>(i)];
}

BezierPath3D::SegmentEnumerator BezierPath3D::GetEnumerator(float defaultMovement) const {
    return SegmentEnumerator(*this, defaultMovement);
}

BezierPath3D::SegmentEnumerator BezierPath3D::GetEnumerator(float defaultMovement, int32_t index,
                                                            float progress) const {
    return SegmentEnumerator(*this, defaultMovement, index, progress);
}

void BezierPath3D::UpdateControlsForAuto() {
    ExposedList<Point>& points = Points();
    const int32_t n = points.Count();
    if (n < 2) return;
    Point* p = points.begin();
    // An open path has no neighbour before its first point, so one is invented 1% of the first
    // segment's length behind it. With points at x = 0 and x = 10 it sits at x = -0.1, which aims
    // the tangent along the segment and keeps the outer control short.
    Vector3 prev =
        closed ? p[n - 1].position : p[0].position + (p[0].position - p[1].position) * 0.01f;
    for (int32_t i = 0; i < n - 1; ++i) {
        UpdateControlsForAuto(p[i], prev, p[i + 1].position);
        prev = p[i].position;
    }
    const Vector3 next = closed
                             ? p[0].position
                             : p[n - 1].position + (p[n - 1].position - p[n - 2].position) * 0.01f;
    UpdateControlsForAuto(p[n - 1], prev, next);
}

void BezierPath3D::UpdateControlsForAuto(Point& p, const Vector3& prev, const Vector3& next) const {
    const float dp = (prev - p.position).Magnitude();
    const float dn = (next - p.position).Magnitude();
    // Subtracting unit vectors makes the tangent depend on the two directions and not on the
    // distances, which scale the controls instead. With prev at x = -2, p at 0, next at x = 4 and
    // autoControlLength 0.5, d is +x and the controls land at x = -1 and x = 2. Neighbouring
    // points must differ in position, since dp and dn are divisors.
    const Vector3 d = ((next - p.position) / dn - (prev - p.position) / dp).Normalized();
    p.leftControl = p.position - d * dp * autoControlLength;
    p.rightControl = p.position + d * dn * autoControlLength;
}

Vector3 BezierPath3D::EvaluateCurve(const BezierPoints& b, float t) {
    const float u = 1.0f - t;
    return b.a1 * (u * u * u) + b.c1 * (3.0f * u * u * t) + b.c2 * (3.0f * u * t * t) +
           b.a2 * (t * t * t);
}

// The rate of change per unit of t, not per unit of length; its magnitude is the speed that
// MoveBezierBySmallAmount divides by.
Vector3 BezierPath3D::EvaluateDerivative(const BezierPoints& b, float t) {
    const float u = 1.0f - t;
    return (b.c1 - b.a1) * (3.0f * u * u) + (b.c2 - b.c1) * (6.0f * u * t) +
           (b.a2 - b.c2) * (3.0f * t * t);
}

Vector3 BezierPath3D::EvaluateCurveSecondDerivative(const BezierPoints& b, float t) {
    const float u = 1.0f - t;
    return (b.c2 - b.c1 * 2.0f + b.a1) * (6.0f * u) + (b.c1 - b.c2 * 2.0f + b.a2) * (6.0f * t);
}

float BezierPath3D::EstimateCurveLength(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                        const Vector3& p3) {
    const float polygon = (p0 - p1).Magnitude() + (p1 - p2).Magnitude() + (p2 - p3).Magnitude();
    // Half the control polygon plus the whole chord: a straight segment of length 10 with its
    // controls in order between the ends gives 5 + 10 = 15. The length-based moves measure in this
    // scale.
    return polygon * 0.5f + (p0 - p3).Magnitude();
}

void BezierPath3D::GetBezierPoints(int32_t index, BezierPoints& points) const {
    const int64_t n = Points().Count();
    // Both indexes wrap once. With 4 points, index 3 joins points 3 and 0, and index 4 joins
    // points 0 and 1; a negative index or one of 8 is still out of range and makes PointAt throw.
    const int64_t i = index >= n ? index - n : index;
    const int64_t j = index + int64_t{1} >= n ? index + int64_t{1} - n : index + int64_t{1};
    const Point& a = PointAt(i);
    const Point& b = PointAt(j);
    points.a1 = a.position;
    points.c1 = a.rightControl;
    points.c2 = b.leftControl;
    points.a2 = b.position;
    points.normalOffset1 = a.normalOffset;
    points.normalOffset2 = b.normalOffset;
}

Vector3 BezierPath3D::Evaluate(int32_t index, float progress) const {
    BezierPoints b;
    GetBezierPoints(index, b);
    return EvaluateCurve(b, progress);
}

Vector3 BezierPath3D::EvaluateDirection(int32_t index, float progress) const {
    return EvaluateDerivative(index, progress).Normalized();
}

Vector3 BezierPath3D::EvaluateDerivative(int32_t index, float progress) const {
    BezierPoints b;
    GetBezierPoints(index, b);
    return EvaluateDerivative(b, progress);
}

Vector3 BezierPath3D::EvaluateSecondDerivative(int32_t index, float progress) const {
    BezierPoints b;
    GetBezierPoints(index, b);
    return EvaluateCurveSecondDerivative(b, progress);
}

Vector3 BezierPath3D::EvaluateNormal(int32_t index, float progress) const {
    return s_normalModule.GetNormal(*this, index, progress);
}

Vector3 BezierPath3D::EvaluateNormal(NormalModule& module, int32_t index, float progress) const {
    return module.GetNormal(*this, index, progress);
}

float BezierPath3D::EvaluateNormalOffset(int32_t index, float progress) const {
    BezierPoints b;
    GetBezierPoints(index, b);
    // DeltaAngle takes the shorter way round: from 350 to 10 degrees it is +20, so halfway gives
    // 360 and not 180. Progress is clamped for the offset, while the curve evaluations take it as
    // given.
    return b.normalOffset1 + engine::Mathf::DeltaAngle(b.normalOffset1, b.normalOffset2) *
                                 engine::Mathf::Clamp01(progress);
}

std::shared_ptr<BezierPath3D> BezierPath3D::Clone() const {
    return std::make_shared<BezierPath3D>(*this);
}

const BezierPath3D::NormalModule& BezierPath3D::SharedNormalModule() { return s_normalModule; }

// ---- Cursor

BezierPath3D::SegmentEnumerator::SegmentEnumerator(const BezierPath3D& path, float defaultMovement)
    : SegmentEnumerator(path, defaultMovement, 0, 0.0f) {}

// The cursor keeps a pointer to the path, so the path must outlive it, and later edits to the
// points show in its next reads.
BezierPath3D::SegmentEnumerator::SegmentEnumerator(const BezierPath3D& path, float defaultMovement,
                                                   int32_t index, float progress)
    : _path(&path), _index(index), _progress(progress), _movement(defaultMovement) {
    if (!path._points || path._points->Count() < 2) _index = 10;
}

// The first move of whichever kind only starts the cursor: it returns true without moving, so a
// `while (Move...)` loop also visits the starting position.
bool BezierPath3D::SegmentEnumerator::Start() {
    if (_initialized) return false;
    _initialized = true;
    return true;
}

// With 4 points a closed path ends at segment 3, which leads back to point 0, and an open one at
// segment 2.
int32_t BezierPath3D::SegmentEnumerator::LastSegment() const {
    return _path->closed ? PointCount() - 1 : PointCount() - 2;
}

bool BezierPath3D::SegmentEnumerator::TryIncrementIndex() {
    if (_index >= LastSegment()) return false;
    ++_index;
    return true;
}

bool BezierPath3D::SegmentEnumerator::TryDecrementIndex() {
    if (_index <= 0) return false;
    --_index;
    return true;
}

float BezierPath3D::SegmentEnumerator::CurrentSegmentLength() const {
    const int64_t i = _index;
    const int64_t j = i + 1 == PointCount() ? 0 : i + 1;
    const Point& a = _path->PointAt(i);
    const Point& b = _path->PointAt(j);
    return EstimateCurveLength(a.position, a.rightControl, b.leftControl, b.position);
}

// Uses up the length segment by segment. With estimated lengths 10 and 20, progress 0.5 and a move
// of 8, the first segment takes 5 and the remaining 3 give progress 0.15 in the second. When the
// path ends first, the cursor stops at its end, returns false and keeps the unused length in
// `_leftover`.
bool BezierPath3D::SegmentEnumerator::MoveForward(float movementLength) {
    if (Start()) return true;
    float length = movementLength;
    for (;;) {
        const float s = CurrentSegmentLength();
        const float rest = s * (1.0f - _progress);
        // The strict comparison carries an exact landing on a segment's end over to the start of
        // the next. It also makes a move of zero or more pass over a segment of length 0, so the
        // division by s does not meet a zero.
        if (length < rest) {
            _leftover = 0.0f;
            _progress = (s - (rest - length)) / s;
            return true;
        }
        length -= rest;
        if (!TryIncrementIndex()) {
            _leftover = length;
            _progress = 1.0f;
            return false;
        }
        _progress = 0.0f;
    }
}

bool BezierPath3D::SegmentEnumerator::MoveBackward(float movementLength) {
    if (Start()) return true;
    float length = movementLength;
    for (;;) {
        const float s = CurrentSegmentLength();
        const float behind = s * _progress;
        // An exact landing on a segment's start falls through and becomes progress 1 of the
        // segment before, the mirror of MoveForward.
        if (length < behind) {
            _leftover = 0.0f;
            _progress = (behind - length) / s;
            return true;
        }
        length -= behind;
        if (!TryDecrementIndex()) {
            _progress = 0.0f;
            _leftover = length;
            return false;
        }
        _progress = 1.0f;
    }
}

// `percent` is a fraction of a segment's progress, where 1 is one whole segment: from 0.75 a move
// of 0.5 uses 0.25 here and ends at 0.25 of the next segment. Steps are even in the curve
// parameter, not in length.
bool BezierPath3D::SegmentEnumerator::MoveForwardByPercent(float percent) {
    if (Start()) return true;
    float q = percent;
    float p = _progress;
    float rest = 1.0f - p;
    // Written as a negation so that a NaN move keeps stepping until the path ends and returns
    // false, instead of storing NaN as the progress.
    while (!(rest > q)) {
        q -= rest;
        if (!TryIncrementIndex()) {
            _leftover = q;
            _progress = 1.0f;
            return false;
        }
        _progress = 0.0f;
        p = 0.0f;
        rest = 1.0f;
    }
    _leftover = 0.0f;
    _progress = q + p;
    return true;
}

bool BezierPath3D::SegmentEnumerator::MoveBackwardByPercent(float percent) {
    if (Start()) return true;
    float q = percent;
    float p = _progress;
    // From progress 0.25 a move of 0.5 leaves q = 0.25 and ends at 0.75 of the previous segment.
    // After the first step back p is 1, which is why the loop compares q with 1.
    if (q >= p) {
        do {
            q -= p;
            if (!TryDecrementIndex()) {
                _leftover = q;
                _progress = 0.0f;
                return false;
            }
            _progress = 1.0f;
            p = 1.0f;
        } while (!(q < 1.0f));
    }
    _leftover = 0.0f;
    _progress = p - q;
    return true;
}

bool BezierPath3D::SegmentEnumerator::MoveBezierBySmallAmount(float amount) {
    if (amount < 0.0f) return MoveBezierBackwardBySmallAmount(-amount);
    const float speed = CurrentDerivative().Magnitude();
    // Turns a length into progress with the speed at the current point: at speed 20 an amount of 1
    // is 0.05. The speed is taken as constant over the move, so the result is close only for small
    // amounts. The leftover comes back as progress and is scaled to a length again.
    const bool result = MoveForwardByPercent(amount / speed);
    _leftover = speed * _leftover;
    return result;
}

bool BezierPath3D::SegmentEnumerator::MoveBezierBackwardBySmallAmount(float amount) {
    const float speed = CurrentDerivative().Magnitude();
    const bool result = MoveBackwardByPercent(amount / speed);
    _leftover = speed * _leftover;
    return result;
}

// Leaves the started state alone, so on a fresh cursor the next move returns true at the end
// itself, and a backward walk includes that point.
void BezierPath3D::SegmentEnumerator::RollForth() {
    _index = LastSegment();
    _progress = 1.0f;
}

// ---- Normals

Vector3 BezierPath3D::NormalModule::GetNormal(const BezierPath3D& path, int32_t index,
                                              float progress) {
    // The claim lasts until the method returns, covering both the filling and the reading of the
    // cache. IterativeReflection takes none itself and relies on its callers, this method and
    // EvaluateIterativeReflectionAlgorithm, to hold one.
    const auto scope = _guard.Claim();
    if (path.normalAlgorithm == NormalAlgorithmType::None) return Vector3::Zero;
    const Vector3 normal = GetNormalFromAlgorithm(path, index, progress);
    return RotateNormalForUserAngles(path, index, progress, normal);
}

Vector3 BezierPath3D::NormalModule::EvaluateIterativeReflectionAlgorithm(const BezierPath3D& path,
                                                                         int32_t index,
                                                                         float progress) {
    const auto scope = _guard.Claim();
    return IterativeReflection(path, index, progress);
}

Vector3 BezierPath3D::NormalModule::GetNormalFromAlgorithm(const BezierPath3D& path, int32_t index,
                                                           float progress) {
    switch (path.normalAlgorithm) {
        case NormalAlgorithmType::None:
            return Vector3::Up;
        case NormalAlgorithmType::ConstantVector:
            return path.constantVector;
        case NormalAlgorithmType::TangentAlgorithm:
            return EvaluateTangentAlgorithm(path, index, progress);
        case NormalAlgorithmType::IterativeReflectionAlgorithm:
            return IterativeReflection(path, index, progress);
    }
    return Vector3::Zero;
}

Vector3 BezierPath3D::NormalModule::RotateNormalForUserAngles(const BezierPath3D& path,
                                                              int32_t index, float progress,
                                                              const Vector3& normal) const {
    const float angle = path.EvaluateNormalOffset(index, progress);
    const Vector3 axis = path.EvaluateDirection(index, progress);
    // Rolls about the tangent by the interpolated offset, then flips. The vector may have any
    // length up to here, as `constantVector` is passed on unscaled, hence the final normalization.
    Vector3 rolled = engine::Quaternion::AngleAxis(angle, axis) * normal;
    if (path.flipNormals) rolled = rolled * -1.0f;
    return rolled.Normalized();
}

Vector3 BezierPath3D::NormalModule::EvaluateTangentAlgorithm(const BezierPath3D& path,
                                                             int32_t index, float progress) const {
    const Vector3 d = path.EvaluateDirection(index, progress);
    // The double cross product keeps the part of `constantVector` at right angles to the tangent:
    // a tangent (1,0,0) and a vector (1,1,0) give (0,1,0). A vector parallel to the tangent leaves
    // nothing to normalize.
    return Vector3::Cross(Vector3::Cross(d, path.constantVector), d).Normalized();
}

Vector3 BezierPath3D::NormalModule::IterativeReflection(const BezierPath3D& path, int32_t index,
                                                        float progress) {
    EnsureCacheOfIterativeReflectionAlgorithm(path);
    const float s = progress * static_cast<float>(CacheDensity);
    const float lo = std::floor(s);
    const float f = s - lo;
    // Blends the two entries around the position: s = 7.25 takes 0.75 of entry 7 and 0.25 of entry
    // 8. At a whole s both reads are the same entry and f is 0.
    return (CacheEntry(index, lo) * (1.0f - f) + CacheEntry(index, std::ceil(s)) * f).Normalized();
}

const Vector3& BezierPath3D::NormalModule::CacheEntry(int32_t index, float offset) const {
    // Entries outside the cache (past the end of the last segment, before the first, or of a
    // segment added after the cache was filled) read as the nearest one.
    const int32_t last = _normalsCache.Count() - 1;
    // Computed in double so that a large index neither overflows an integer nor loses the offset
    // to rounding.
    double k = static_cast<double>(CacheDensity) * index + static_cast<double>(offset);
    // The negated test also catches NaN, which must not reach the integer cast below.
    if (!(k >= 0.0)) k = 0.0;
    if (k > last) k = last;
    return _normalsCache.array[static_cast<int32_t>(k)];
}

void BezierPath3D::NormalModule::EnsureCacheOfIterativeReflectionAlgorithm(
    const BezierPath3D& path) {
    // Identity is the sole key: once a path is cached, edits to its points do not cause a refill
    // here.
    if (_cachedPath == path._identity) return;
    // If the walk throws, 0 remains, which matches no path, and the next call starts over.
    _cachedPath = 0;  // until the walk below completes
    _normalsCache.ClearFast();

    SegmentEnumerator cursor(path, kCacheStep);
    // Uses up the starting move, which does not advance. Otherwise the first pass of the loop
    // would sample the same point again, and e1 would be zero where c1 is a divisor.
    cursor.MoveForward(0.0f);
    const Vector3 firstDirection = cursor.CurrentDirection();
    Vector3 t0 = firstDirection;
    Vector3 x0 = cursor.CurrentPoint();
    Vector3 r = Vector3::Up;
    _normalsCache.Add(Vector3::Cross(r, t0).Normalized());
    // The move that reaches the path's end returns false and adds no entry; CacheEntry answers for
    // the end with the last one. The step must match CacheDensity, because entries are looked up
    // as CacheDensity * index + offset.
    while (cursor.MoveForwardByPercent(kCacheStep)) {
        const Vector3 x1 = cursor.CurrentPoint();
        const Vector3 t1 = cursor.CurrentDirection();
        const Vector3 e1 = x1 - x0;
        const float c1 = Vector3::Dot(e1, e1);
        // Carries the reference vector r along by two reflections, which turns it with the curve
        // without adding spin about the tangent. The first mirrors r and t0 across the plane
        // halfway between the samples; the second maps the mirrored tangent onto t1. On a straight
        // stretch along x, with e1 = (2,0,0) and r = (0,1,0), tL is (-1,0,0), e2 is (2,0,0) and r
        // comes out unchanged.
        const Vector3 rL = r - e1 * ((2.0f / c1) * Vector3::Dot(e1, r));
        const Vector3 tL = t0 - e1 * ((2.0f / c1) * Vector3::Dot(e1, t0));
        const Vector3 e2 = t1 - tL;
        const float c2 = Vector3::Dot(e2, e2);
        r = rL - e2 * ((2.0f / c2) * Vector3::Dot(e2, rL));
        _normalsCache.Add(Vector3::Cross(r, t1).Normalized());
        x0 = x1;
        t0 = t1;
    }

    if (path.closed) {
        // Spread the twist that the loop gathers evenly along it.
        Vector3* cache = _normalsCache.begin();
        const int32_t m = _normalsCache.Count();
        // The angle about the first tangent that would bring the last normal onto the first.
        const float a = Vector3::SignedAngle(cache[m - 1], cache[0], firstDirection);
        // A mismatch of up to 0.1 degrees is left as it is; m > 1 keeps the divisor m - 1 above
        // zero.
        if (std::fabs(a) > 0.1f && m > 1) {
            for (int32_t k = 1; k < m; ++k) {
                // Entry 0 stays put and the last entry gets the full angle: with a = 30 and m =
                // 61, entry 30 turns by 15 degrees.
                const float angle = a * static_cast<float>(k) / static_cast<float>(m - 1);
                // Turns the entry number back into a place on the path: at a density of 20, entry
                // 45 is segment 2 at progress 0.25. Rotating about the tangent there keeps the
                // normal at right angles to the curve.
                const Vector3 axis = path.EvaluateDirection(
                    k / CacheDensity, static_cast<float>(k % CacheDensity) / CacheDensity);
                cache[k] = (engine::Quaternion::AngleAxis(angle, axis) * cache[k]).Normalized();
            }
        }
    }
    _cachedPath = path._identity;
}
