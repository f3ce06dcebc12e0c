/*
 * Evaluates gradients held as two independent key lists, one for colour and one for alpha. SetKeys
 * checks and sorts both lists before it stores either, because the evaluation needs a non-empty
 * list in time order. Evaluate clamps the time once, samples both lists in the same mode and
 * replaces the colour's alpha with the sampled one.
 */
#include "engine/math/gradient.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "engine/base/errors.h"
#include "engine/math/format.h"

namespace engine {

namespace {

// The value of sorted `keys` at t in [0, 1]; `get` reads a key's value.
template <class Key, class Value, class Get>
Value EvaluateKeys(const std::vector<Key>& keys, float t, GradientMode mode, Get get) {
    // The negated test also sends NaN to the first key. A list with one key always returns here or
    // on the next line, so keys[1] exists below.
    if (!(t > keys.front().time)) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    // The first key at or after t; t lies in (keys[i - 1].time, keys[i].time].
    size_t i = 1;
    while (i + 1 < keys.size() && keys[i].time < t) ++i;
    if (mode == GradientMode::Fixed || keys[i].time == t) return get(keys[i]);
    const Key& prev = keys[i - 1];
    // Here prev.time < t < keys[i].time, so the divisor is positive even when keys share a time.
    // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.25.
    const float f = (t - prev.time) / (keys[i].time - prev.time);
    if constexpr (std::is_same_v<Value, float>) {
        return Mathf::LerpUnclamped(get(prev), get(keys[i]), f);
    } else {
        return Color::LerpUnclamped(get(prev), get(keys[i]), f);
    }
}

template <class Key>
std::vector<Key> SortedKeys(std::span<const Key> keys, const char* what) {
    if (keys.empty() || keys.size() > Gradient::kMaxKeys)
        throw ArgumentException(Concat({"A gradient needs 1 to 8 ", what, " keys."}));
    // NaN has no place in an order, and stable_sort requires a consistent one.
    for (const Key& key : keys)
        if (std::isnan(key.time))
            throw ArgumentException("A gradient key's time must be a number.");
    std::vector<Key> sorted(keys.begin(), keys.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    return sorted;
}

}  // namespace

Gradient::Gradient()
    : _colorKeys{{Color::White, 0.0f}, {Color::White, 1.0f}},
      _alphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Color Gradient::Evaluate(float time) const {
    const float t = Mathf::Clamp01(time);
    Color c = EvaluateKeys<GradientColorKey, Color>(
        _colorKeys, t, _mode, [](const GradientColorKey& k) { return k.color; });
    c.a = EvaluateKeys<GradientAlphaKey, float>(_alphaKeys, t, _mode,
                                                [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

void Gradient::SetKeys(std::span<const GradientColorKey> colorKeys,
                       std::span<const GradientAlphaKey> alphaKeys) {
    // Building both copies first leaves the gradient unchanged on a throw, and lets a span refer
    // to this object's own lists.
    std::vector<GradientColorKey> colors = SortedKeys(colorKeys, "colour");
    std::vector<GradientAlphaKey> alphas = SortedKeys(alphaKeys, "alpha");
    _colorKeys = std::move(colors);
    _alphaKeys = std::move(alphas);
}

}  // namespace engine
