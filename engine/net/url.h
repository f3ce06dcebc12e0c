// Web addresses the HTTP client sends: escaping of values put into an address, and the check
// that splits an absolute http or https address into what a request needs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// `value` with every byte except the letters, digits and "-._~" written as %XX (upper-case
/// hex), so that it stays one query value or one path segment whatever it holds ("/", "&",
/// "=", "?", "#", blanks and non-ASCII bytes included).
std::string EscapeUrlValue(std::string_view value);

/// An absolute http or https address, split.
struct HttpAddress {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // a name, a dotted address or a bracketed IPv6 address
    uint16_t port = 0;   // the given port, else 80 or 443
    std::string target;  // path and query, starting with "/"
};

/// Splits `url` into `address`. False, with the reason in `error`, unless it is http:// or
/// https:// followed by a host (letters, digits, '-', '.', or [IPv6]), an optional port 1 to
/// 65535 and an optional path and query made only of the characters an address may hold
/// (letters, digits, "-._~!$&'()*+,;=:@/?" and %XX escapes). User names, fragments, blanks
/// and control characters are refused, so nothing in the address can add to the request.
[[nodiscard]] bool TryParseHttpAddress(std::string_view url, HttpAddress& address,
                                       std::string& error);

}  // namespace engine
