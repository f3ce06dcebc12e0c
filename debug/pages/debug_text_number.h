// Whole numbers typed into the debug pages.
#pragma once
#include <cstdint>
#include <string>

/// The whole of `text` (blanks around it aside) as a 32-bit integer; false when it is not one.
[[nodiscard]] bool TryParseDebugInt(const std::string& text, int32_t& value);
