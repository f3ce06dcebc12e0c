/*
 * Keeps keys sorted by time and evaluates them as cubic Hermite segments. Evaluate first settles
 * times outside the keys, by an end value or by wrapping, then finds the segment with a binary
 * search. Whatever changes the keys must therefore leave them in time order: SetKeys sorts, while
 * AddKey and MoveKey insert at a searched position.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/errors.h"
#include "engine/core/json_reader.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

bool Repeats(WrapMode mode) { return mode == WrapMode::Loop || mode == WrapMode::PingPong; }

AnimationCurve TwoKeys(float timeStart, float valueStart, float timeEnd, float valueEnd,
                       float tangent) {
    // Two keys at one time would form a segment of zero length, so the start key stands alone and
    // valueEnd is dropped.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    return AnimationCurve({Keyframe(timeStart, valueStart, tangent, tangent),
                           Keyframe(timeEnd, valueEnd, tangent, tangent)});
}

float ReadTangent(const JsonReader& key, const char* name) {
    if (!key.Has(name)) return 0.0f;
    JsonReader field = key.Field(name);
    if (field.Value().is_string()) {
        const std::string text = field.AsString();
        // JSON numbers cannot express infinity, so steps are spelled as strings.
        if (text == "Infinity") return std::numeric_limits<float>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
        field.Fail("expected a number, \"Infinity\" or \"-Infinity\"");
    }
    return field.AsFloat();
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    // From (1, 10) to (3, 20) the slope is 5. With both tangents equal to it, the cubic reduces to
    // the straight line.
    const float slope =
        timeStart == timeEnd ? 0.0f : (valueEnd - valueStart) / (timeEnd - timeStart);
    return TwoKeys(timeStart, valueStart, timeEnd, valueEnd, slope);
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    return TwoKeys(timeStart, valueStart, timeEnd, valueEnd, 0.0f);
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return TwoKeys(timeStart, value, timeEnd, value, 0.0f);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    _keys = std::move(keys);
}

// Needs at least one key and a span above zero; Evaluate checks both first. With keys from 1 to 3,
// time 4.5 loops to 1 + 1.5 = 2.5.
float AnimationCurve::Wrap(float time, WrapMode mode) const {
    const float first = _keys.front().time;
    const float span = _keys.back().time - first;
    return mode == WrapMode::Loop ? first + Mathf::Repeat(time - first, span)
                                  : first + Mathf::PingPong(time - first, span);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    if (_keys.size() == 1) return _keys.front().value;
    // NaN would pass both range tests below and reach the search, where comparisons mean nothing.
    if (std::isnan(time)) return time;
    const Keyframe& front = _keys.front();
    const Keyframe& back = _keys.back();
    const bool spans = back.time > front.time;
    if (time < front.time) {
        if (!spans || !Repeats(_preWrapMode)) return front.value;
        time = Wrap(time, _preWrapMode);
    } else if (time > back.time) {
        if (!spans || !Repeats(_postWrapMode)) return back.value;
        time = Wrap(time, _postWrapMode);
    }
    // The segment (a, b) with a.time <= time <= b.time.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), Keyframe(time, 0.0f), EarlierKey);
    size_t i = static_cast<size_t>(next - _keys.begin());
    // For a time at the last key the search returns the end. With keys at 0, 1 and 2, time 2 gives
    // index 3, which is brought back to 2 so that a and b both exist.
    i = std::clamp<size_t>(i, 1, _keys.size() - 1);
    const Keyframe& a = _keys[i - 1];
    const Keyframe& b = _keys[i];
    const float dt = b.time - a.time;
    // Guards the division by dt when two keys share a time. It must also come before the step
    // test, or a curve ending in a step would still give a.value at its last key.
    if (!(dt > 0.0f) || time >= b.time) return b.value;
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights for s from 0 to 1; the tangents are slopes per unit of time, hence the
    // factor dt. At s = 0.5 the values weigh 0.5 each and the tangents 0.125 and -0.125, so flat
    // keys of 0 and 10 give 5.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int32_t AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(_keys.begin(), _keys.end(), key, EarlierKey);
    if (at != _keys.end() && at->time == key.time) return -1;
    const auto inserted = _keys.insert(at, key);
    return static_cast<int32_t>(inserted - _keys.begin());
}

int32_t AnimationCurve::MoveKey(int32_t index, const Keyframe& key) {
    CheckIndex(index, Length());
    Keyframe moved = key;
    const float oldTime = _keys[static_cast<size_t>(index)].time;
    // The key comes out before the search so that it cannot clash with itself. With keys at 0, 1
    // and 2, moving the first to time 1 meets another key, so it returns to time 0 with its new
    // value and tangents.
    _keys.erase(_keys.begin() + index);
    auto at = std::lower_bound(_keys.begin(), _keys.end(), moved, EarlierKey);
    if (at != _keys.end() && at->time == moved.time) {
        moved.time = oldTime;
        at = std::lower_bound(_keys.begin(), _keys.end(), moved, EarlierKey);
    }
    const auto inserted = _keys.insert(at, moved);
    return static_cast<int32_t>(inserted - _keys.begin());
}

void AnimationCurve::RemoveKey(int32_t index) {
    CheckIndex(index, Length());
    _keys.erase(_keys.begin() + index);
}

const Keyframe& AnimationCurve::operator[](int32_t index) const {
    CheckIndex(index, Length());
    return _keys[static_cast<size_t>(index)];
}

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& json, const std::string& path) {
    JsonReader curve(json, path);
    curve.ExpectObject();
    std::vector<Keyframe> keys;
    for (const JsonReader& key : curve.Array("keys")) {
        key.ExpectObject();
        Keyframe k(key.Float("time"), key.Float("value"), ReadTangent(key, "inTangent"),
                   ReadTangent(key, "outTangent"));
        // The input may be in any order, so each key is compared with all those read before it.
        // SetKeys would accept the duplicate.
        for (const Keyframe& other : keys)
            if (other.time == k.time) key.Fail("a second key at time " + std::to_string(k.time));
        keys.push_back(k);
    }
    AnimationCurve out(std::move(keys));
    if (curve.Has("preWrapMode")) out._preWrapMode = ReadWrapMode(curve.Field("preWrapMode"));
    if (curve.Has("postWrapMode")) out._postWrapMode = ReadWrapMode(curve.Field("postWrapMode"));
    return out;
}

}  // namespace engine
