// Keyframe curves: a value over time, interpolated between keys by cubic Hermite splines built
// from each key's tangents, with wrap modes before the first and after the last key. Single
// precision throughout.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/wrap_mode.h"

namespace engine {

/// One key of a curve. An infinite tangent makes the segment on that side a step: the value
/// holds until the next key.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time, float value) : time(time), value(value) {}
    constexpr Keyframe(float time, float value, float inTangent, float outTangent)
        : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
    friend constexpr bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// A curve of these keys, put in time order (keys of equal time keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// A straight line from (timeStart, valueStart) to (timeEnd, valueEnd); a single key when
    /// the two times are equal.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// An S-shaped ease with flat tangents at both ends.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);
    /// Two keys holding `value` from timeStart to timeEnd.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    /// The curve at `time`: 0 without keys, the one key's value with one key; outside the keys
    /// the wrap modes apply (Loop and PingPong repeat the span of the keys, every other mode
    /// holds the end value). NaN gives NaN.
    float Evaluate(float time) const;

    /// Inserts `key` in time order and returns its index; -1 (and nothing changes) when a key
    /// already has that time.
    int32_t AddKey(const Keyframe& key);
    /// Inserts a key with flat tangents.
    int32_t AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    /// Replaces key `index` by `key` and returns its new index. When another key has key.time,
    /// the replaced key keeps its old time. Throws IndexOutOfRangeException for a bad index.
    int32_t MoveKey(int32_t index, const Keyframe& key);
    /// Removes key `index`; throws IndexOutOfRangeException for a bad index.
    void RemoveKey(int32_t index);
    /// Throws IndexOutOfRangeException for a bad index.
    const Keyframe& operator[](int32_t index) const;

    /// The number of keys.
    int32_t Length() const { return static_cast<int32_t>(_keys.size()); }
    const std::vector<Keyframe>& Keys() const { return _keys; }
    /// Replaces every key; they are put in time order.
    void SetKeys(std::vector<Keyframe> keys);

    WrapMode PreWrapMode() const { return _preWrapMode; }
    void SetPreWrapMode(WrapMode mode) { _preWrapMode = mode; }
    WrapMode PostWrapMode() const { return _postWrapMode; }
    void SetPostWrapMode(WrapMode mode) { _postWrapMode = mode; }

    /// Reads {"keys": [{"time", "value", "inTangent", "outTangent"}...], "preWrapMode",
    /// "postWrapMode"}. Tangents may be "Infinity" or "-Infinity" (steps). Bad input raises
    /// FormatException naming the place within `path`.
    static AnimationCurve FromJson(const nlohmann::json& json,
                                   const std::string& path = "AnimationCurve");

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    float Wrap(float time, WrapMode mode) const;

    std::vector<Keyframe> _keys;
    WrapMode _preWrapMode = WrapMode::Clamp;
    WrapMode _postWrapMode = WrapMode::Clamp;
};

}  // namespace engine
