// The engine's fixed-point text of floats, used by every ToString of the math types.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// `value` with exactly `decimals` digits after the point (0 to 8), halves rounded away from
/// zero on the exact value; the sign of negative values (and of -0) is kept. NaN and the
/// infinities read "NaN", "Infinity" and "-Infinity".
std::string FormatFixed(float value, int decimals);

/// "(a, b, ...)": the values as FormatFixed writes them, after `prefix`.
std::string FormatFixedList(std::initializer_list<float> values, int decimals,
                            const char* prefix = "");

/// The pieces joined in order (avoids chains of string + string).
std::string Concat(std::initializer_list<std::string_view> pieces);

}  // namespace engine
