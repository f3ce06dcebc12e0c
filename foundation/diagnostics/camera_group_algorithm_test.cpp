/*
 * Repaints a texture on request by evaluating the chosen sampler at each texel and writing the
 * value as grey. Update asks Sample, which builds a small sampler object pointing back at the
 * behaviour; the samplers rank points through UpdateSelectedIndexes and read them from the shared
 * scratch list `_selectedIndexes`. That list is refilled for each texel, so its content holds only
 * until the next sampler call. Awake must run first, as it makes the texture and the colour array
 * that Update writes.
 */
#include "foundation/diagnostics/camera_group_algorithm_test.h"

#include <cmath>

#include "foundation/geometry/geometry_utils.h"

using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 PositionOf(const Vector3& sample) { return {sample.x, sample.y}; }

/// A weighted mean in which entries at distance 0 (infinite weight) take over as their mean.
class InverseDistanceBlend {
public:
    void AddExact(float value) {
        _exactSum += value;
        ++_exactCount;
    }
    // `weightedValue` is already multiplied by the weight: at distance 4 a value of 8 is passed as
    // weight 0.25 and 2.
    void Add(float weight, float weightedValue) {
        _weights += weight;
        _weightedSum += weightedValue;
    }
    /// The blend, or `fallback` when nothing was added.
    float Result(float fallback) const {
        if (_exactCount > 0) return _exactSum / static_cast<float>(_exactCount);
        return _weights > 0.0f ? _weightedSum / _weights : fallback;
    }

private:
    float _weightedSum = 0.0f;
    float _weights = 0.0f;
    float _exactSum = 0.0f;
    int32_t _exactCount = 0;
};

}  // namespace

void CameraGroupAlgorithmTest::Awake() {
    _tex = engine::Object::Create<engine::Texture2D>(simulationSize.x, simulationSize.y,
                                                     engine::TextureFormat::RGBA32, false);
    _colors = engine::Array<engine::Color>(_tex->Width() * _tex->Height());
    _selectedIndexes = engine::List<int32_t>();
    renderer->Material()->SetMainTexture(_tex);
}

void CameraGroupAlgorithmTest::Update() {
    if (!update) return;
    update = false;
    // The texture's own size: simulationSize may have changed since it was made.
    const int32_t width = _tex->Width();
    const int32_t count = width * _tex->Height();
    for (int32_t i = 0; i < count; ++i) {
        // Rows are stored one after another: at width 512, i = 513 is column 1 of row 1.
        const int32_t column = i % width, row = i / width;
        const Vector2 position(static_cast<float>(column), static_cast<float>(row));
        const float v = Sample(position);
        _colors[i] = engine::Color(v, v, v, 1.0f);
    }
    _tex->SetPixels(_colors);
    _tex->Apply();
}

float CameraGroupAlgorithmTest::Sample(const Vector2& position) const {
    switch (algorithmIndex) {
        case 1:
            return Sampler1{this}.Sample(position);
        case 2:
            return Sampler2{this}.Sample(position);
        case 3:
            return Sampler3{this}.Sample(position);
        default:
            return Sampler0{this}.Sample(position);
    }
}

void CameraGroupAlgorithmTest::UpdateSelectedIndexes(const Vector2& position, int32_t count) const {
    _selectedIndexes.Clear();
    // Nearest skips the indexes already in the list, so adding one at a time yields them in order
    // of distance. The list gets `count` entries even when samples run out: two samples and a
    // count of 3 give two indexes and then -1.
    for (int32_t k = 0; k < count; ++k) _selectedIndexes.Add(Nearest(position));
}

int32_t CameraGroupAlgorithmTest::Nearest(const Vector2& position) const {
    int32_t best = -1;
    float bestSqr = 0.0f;
    for (int32_t i = 0; i < points.Length(); ++i) {
        if (_selectedIndexes.Contains(i)) continue;
        const float sqr = (PositionOf(points[i]) - position).SqrMagnitude();
        if (best < 0 || sqr < bestSqr) {
            best = i;
            bestSqr = sqr;
        }
    }
    return best;
}

float CameraGroupAlgorithmTest::Sampler0::Sample(const Vector2& position) const {
    test->UpdateSelectedIndexes(position, test->nearestPointCount);
    InverseDistanceBlend blend;
    for (int32_t index : test->_selectedIndexes) {
        if (index < 0) continue;
        const Vector3& sample = test->points[index];
        const float distance = (PositionOf(sample) - position).Magnitude();
        if (distance == 0.0f)
            blend.AddExact(sample.z);
        else
            blend.Add(1.0f / distance, sample.z / distance);
    }
    return blend.Result(0.0f);
}

float CameraGroupAlgorithmTest::Sampler1::Sample(const Vector2& position) const {
    test->UpdateSelectedIndexes(position, 2);
    // Two entries are present even with fewer samples, so both reads stay inside the list; -1
    // marks the missing ones.
    const int32_t ia = test->_selectedIndexes[0], ib = test->_selectedIndexes[1];
    if (ia < 0) return 0.0f;
    const Vector3& a = test->points[ia];
    if (ib < 0) return a.z;
    const Vector3& b = test->points[ib];
    if ((PositionOf(b) - PositionOf(a)).SqrMagnitude() == 0.0f) return a.z;
    const float t = GeometryUtils::PointToLineProjection(PositionOf(a), PositionOf(b), position);
    // t may fall outside 0 to 1 and then extrapolates: values 2 and 6 with t = -0.5 give 0.
    return a.z + (b.z - a.z) * t;
}

float CameraGroupAlgorithmTest::Sampler2::Sample(const Vector2& position) const {
    test->UpdateSelectedIndexes(position, test->points.Length());
    if (test->_selectedIndexes.Count() == 0) return 0.0f;
    const Vector3& nearest = test->points[test->_selectedIndexes[0]];
    Vector2 a = PositionOf(nearest);
    float r = nearest.z;
    for (int32_t k = 1; k < test->_selectedIndexes.Count(); ++k) {
        const Vector3& c = test->points[test->_selectedIndexes[k]];
        const Vector2 cp = PositionOf(c);
        // Compared with the running point, which moves, not with the nearest sample; at distance 0
        // there is no line to project on.
        if ((cp - a).SqrMagnitude() == 0.0f) continue;
        const float t = GeometryUtils::PointToLineProjection(a, cp, position);
        // With r = 2, c.z = 6 and t = 0.25, r becomes 3 and the running point moves a quarter of
        // the way to c, so later samples pull from there.
        r += (c.z - r) * t;
        a += (cp - a) * t;
    }
    return r;
}

float CameraGroupAlgorithmTest::Sampler3::Sample(const Vector2& position) const {
    test->UpdateSelectedIndexes(position, 1);
    const int32_t ia = test->_selectedIndexes[0];
    if (ia < 0) return 0.0f;
    const Vector3& a = test->points[ia];
    InverseDistanceBlend blend;
    for (int32_t i = 0; i < test->points.Length(); ++i) {
        const Vector3& p = test->points[i];
        if (i == ia || (PositionOf(p) - PositionOf(a)).SqrMagnitude() == 0.0f) continue;
        float s = 0.0f;
        const float sqr =
            GeometryUtils::LineToPointDistanceSqr(PositionOf(a), PositionOf(p), position, s);
        const float u = a.z + (p.z - a.z) * s;
        if (sqr == 0.0f) {
            blend.AddExact(u);
        } else {
            // `sqr` is a squared distance, so the root is needed for an inverse-distance weight: 4
            // becomes 0.5.
            const float w = 1.0f / std::sqrt(sqr);
            blend.Add(w, w * u);
        }
    }
    // Nothing was added when there is one sample or the others share its position; the nearest
    // value then fills the plane.
    return blend.Result(a.z);
}
