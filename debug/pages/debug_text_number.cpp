#include "debug/pages/debug_text_number.h"

#include <charconv>

bool TryParseDebugInt(const std::string& text, int32_t& value) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return false;
    const size_t end = text.find_last_not_of(" \t") + 1;
    if (text[begin] == '+') ++begin;
    int32_t parsed = 0;
    const auto [at, error] = std::from_chars(text.data() + begin, text.data() + end, parsed);
    if (error != std::errc() || at != text.data() + end) return false;
    value = parsed;
    return true;
}
