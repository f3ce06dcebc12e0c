/*
 * Converts float colours to bytes, blends byte colours, and gives both colour types indexed access
 * and text. Conversion clamps its input, while the unclamped blend lets results wrap.
 */
#include "engine/math/color.h"

#include "engine/base/errors.h"
#include "engine/math/format.h"

namespace engine {

namespace {

uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f));
}

// The channel arithmetic of Color32's lerp: truncated toward zero, then wrapped to a byte.
uint8_t LerpByte(uint8_t from, uint8_t to, float t) {
    // The byte difference is computed as an int, so it can be negative: 200 to 100 at t = 0.25
    // gives 175.
    const float value = static_cast<float>(from) + static_cast<float>(to - from) * t;
    const int32_t whole = value < 0.0f ? Mathf::CeilToInt(value) : Mathf::FloorToInt(value);
    // From 100 to 250 at t = 1.5 the value is 325, which wraps to 69.
    return static_cast<uint8_t>(whole);
}

// Being noreturn lets the default cases of the index operators end without returning a reference.
[[noreturn]] void ThrowChannelIndex(const char* type, int index) {
    throw IndexOutOfRangeException(
        Concat({"Invalid ", type, " index(", std::to_string(index), ")!"}));
}

}  // namespace

float& Color::operator[](int index) {
    switch (index) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        case 3:
            return a;
        default:
            ThrowChannelIndex("Color", index);
    }
}

std::string Color::ToString() const { return FormatFixedList({r, g, b, a}, 3, "RGBA"); }

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

uint8_t& Color32::operator[](int index) {
    switch (index) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        case 3:
            return a;
        default:
            ThrowChannelIndex("Color32", index);
    }
}

std::string Color32::ToString() const {
    return Concat({"RGBA(", std::to_string(r), ", ", std::to_string(g), ", ", std::to_string(b),
                   ", ", std::to_string(a), ")"});
}

Color32 Color32::LerpUnclamped(const Color32& from, const Color32& to, float t) {
    return {LerpByte(from.r, to.r, t), LerpByte(from.g, to.g, t), LerpByte(from.b, to.b, t),
            LerpByte(from.a, to.a, t)};
}

}  // namespace engine
