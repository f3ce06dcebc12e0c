/*
 * Turns floats into fixed-point text and joins pieces of text into one string. Finite values below
 * 2^24 are scaled to a whole number, rounded once and split by integer division, while larger ones
 * go through snprintf. The list form formats each element with the single-value form, so both
 * treat special values alike.
 */
#include "engine/math/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace engine {

std::string FormatFixed(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    decimals = std::clamp(decimals, 0, 8);
    // signbit, unlike a test for < 0, also sees -0.
    std::string text = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude >= 16777216.0) {
        // Floats this large are whole numbers: no rounding happens.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
        return text + buffer;
    }
    uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    // Below 2^24 a float times 10^8 is exact in a double, so this rounds the exact value.
    const auto scaled = static_cast<uint64_t>(std::round(magnitude * static_cast<double>(unit)));
    text += std::to_string(scaled / unit);
    if (decimals > 0) {
        std::string fraction = std::to_string(scaled % unit);
        text += '.';
        // to_string drops leading zeros: 2.0625 at 4 decimals leaves 20625 % 10000 = 625, padded
        // back to "0625".
        text.append(static_cast<size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

std::string FormatFixedList(std::initializer_list<float> values, int decimals, const char* prefix) {
    std::string text = prefix;
    text += '(';
    bool first = true;
    for (float v : values) {
        if (!first) text += ", ";
        first = false;
        text += FormatFixed(v, decimals);
    }
    text += ')';
    return text;
}

std::string Concat(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

}  // namespace engine
