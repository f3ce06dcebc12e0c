// Colour gradients: colour keys and alpha keys along [0, 1], evaluated by blending or by steps.
#pragma once
#include <span>
#include <vector>

#include "engine/math/color.h"

namespace engine {

/// A colour at a time in [0, 1] of a gradient (its alpha is not used).
struct GradientColorKey {
    Color color;
    float time = 0.0f;

    constexpr GradientColorKey() = default;
    constexpr GradientColorKey(const Color& color, float time) : color(color), time(time) {}
    friend constexpr bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

/// An alpha at a time in [0, 1] of a gradient.
struct GradientAlphaKey {
    float alpha = 0.0f;
    float time = 0.0f;

    constexpr GradientAlphaKey() = default;
    constexpr GradientAlphaKey(float alpha, float time) : alpha(alpha), time(time) {}
    friend constexpr bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

enum class GradientMode {
    /// Linear interpolation between the keys on either side.
    Blend = 0,
    /// Steps: each key's value holds from the previous key up to its own time.
    Fixed = 1,
};

class Gradient {
public:
    static constexpr size_t kMaxKeys = 8;

    /// White, opaque, from 0 to 1.
    Gradient();

    /// The colour at `time` (clamped to [0, 1]; NaN reads as 0): rgb from the colour keys, a
    /// from the alpha keys. Before the first key a list gives its first value, after the last
    /// its last value.
    Color Evaluate(float time) const;

    /// Replaces both key lists; each needs 1 to 8 keys whose times are numbers (else
    /// ArgumentException, and nothing changes). Keys are kept in time order (stable for ties).
    void SetKeys(std::span<const GradientColorKey> colorKeys,
                 std::span<const GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
    void SetColorKeys(std::span<const GradientColorKey> keys) { SetKeys(keys, _alphaKeys); }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }
    void SetAlphaKeys(std::span<const GradientAlphaKey> keys) { SetKeys(_colorKeys, keys); }
    GradientMode Mode() const { return _mode; }
    void SetMode(GradientMode mode) { _mode = mode; }

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
    GradientMode _mode = GradientMode::Blend;
};

}  // namespace engine
