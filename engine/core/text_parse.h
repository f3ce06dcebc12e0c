// Numbers and truth values read from text in the invariant culture: "." as the decimal point,
// no group separators, an optional sign, blanks (space, tab, CR, LF) around the value allowed.
// The inverse of the numeric texts of text_format.h; used for values that come from outside
// the program (remote configuration, answers of services).
#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

/// `text` without the blanks around it.
std::string_view TrimBlanks(std::string_view text);

/// The whole of `text` as a decimal 32-bit integer; false (and `value` unchanged) otherwise.
[[nodiscard]] bool TryParseInt32(std::string_view text, int32_t& value);
/// The whole of `text` as a finite float (digits, optional fraction and exponent); false (and
/// `value` unchanged) otherwise, also for "NaN" and "Infinity".
[[nodiscard]] bool TryParseFloat(std::string_view text, float& value);
/// "true" or "false" in any letter case; false (and `value` unchanged) for any other text.
[[nodiscard]] bool TryParseBool(std::string_view text, bool& value);

}  // namespace engine
