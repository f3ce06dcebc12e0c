/*
 * Turns text into numbers and truth values without throwing: each parser trims the blanks, matches
 * the whole rest and writes its output only on success. The integer and float parsers share one
 * template over std::from_chars, which ignores the locale.
 */
#include "engine/core/text_parse.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

// The whole of `text` (blanks around it aside) as a number of type N.
template <class N>
bool TryParseNumber(std::string_view text, N& value) {
    text = TrimBlanks(text);
    // from_chars refuses a leading plus, so it is dropped here: "+7" is read as 7, while "+-7"
    // keeps its plus and fails.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    N parsed{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// `lowerWord` must already be in lower case. The cast keeps bytes above 127 from reaching
// std::tolower as negative values.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (size_t i = 0; i < lowerWord.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lowerWord[i]) return false;
    return true;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool TryParseInt32(std::string_view text, int32_t& value) { return TryParseNumber(text, value); }

bool TryParseFloat(std::string_view text, float& value) {
    float parsed = 0.0f;
    // from_chars accepts "inf" and "nan", so they are turned away here, before `value` is touched.
    if (!TryParseNumber(text, parsed) || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool TryParseBool(std::string_view text, bool& value) {
    text = TrimBlanks(text);
    if (EqualsIgnoringCase(text, "true")) {
        value = true;
    } else if (EqualsIgnoringCase(text, "false")) {
        value = false;
    } else {
        return false;
    }
    return true;
}

}  // namespace engine
