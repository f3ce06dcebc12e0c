// The hash under which the debug menu's access code is kept: SHA-256, as 64 lower-case hex digits.
#pragma once
#include <string>
#include <string_view>

/// The SHA-256 digest of `text` in lower-case hex.
std::string AccessCodeHash(std::string_view text);
