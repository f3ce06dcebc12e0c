/*
 * Splits an absolute web address into scheme, host, port and request target, and escapes values
 * that go into one. The split cuts the text at "://", then at the first '/', '?' or '#', then at
 * the port's colon, and has ParseHost and ParseTarget check the pieces against lists of allowed
 * characters. The checks stop at the first failure, which sets `error` through Fail, and the
 * caller's address is written only when everything has passed. What EscapeUrlValue returns
 * consists of characters that ParseTarget accepts.
 */
#include "engine/net/url.h"

#include <cctype>
#include <charconv>

namespace engine {

namespace {

// Takes an unsigned char because the <cctype> functions are undefined for negative values, which a
// plain char may hold.
bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsHex(unsigned char c) { return std::isxdigit(c) != 0; }

// Characters a path or query may hold as they are (RFC 3986 pchar, '/' and '?').
bool IsTargetChar(unsigned char c) {
    // Refused before isalnum is asked, since its answer for these bytes depends on the C locale.
    if (c >= 0x80) return false;
    if (IsUnreserved(c)) return true;
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        case '/':
        case '?':
            return true;
        default:
            return false;
    }
}

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ParseHost(std::string_view host, std::string& error) {
    if (host.empty()) return Fail(error, "the address has no host");
    if (host.front() == '[') {
        // A size of at least 3 means that something stands between the brackets: "[]" is refused,
        // "[::]" is not.
        if (host.size() < 3 || host.back() != ']')
            return Fail(error, "the IPv6 host is not closed");
        for (unsigned char c : host.substr(1, host.size() - 2))
            if (!IsHex(c) && c != ':' && c != '.')
                return Fail(error, "the IPv6 host holds a character it may not hold");
        return true;
    }
    // A colon is not allowed here, so "a:b:80", which is split at its last colon, fails on the
    // host "a:b".
    for (unsigned char c : host)
        if (std::isalnum(c) == 0 && c != '-' && c != '.')
            return Fail(error, "the host holds a character it may not hold");
    return true;
}

bool ParseTarget(std::string_view target, std::string& error) {
    for (size_t i = 0; i < target.size(); ++i) {
        const auto c = static_cast<unsigned char>(target[i]);
        if (c == '%') {
            // For "%4" at the end of the target, i + 2 equals the size and the escape is refused
            // before a byte past the end is read.
            if (i + 2 >= target.size() || !IsHex(static_cast<unsigned char>(target[i + 1])) ||
                !IsHex(static_cast<unsigned char>(target[i + 2])))
                return Fail(error,
                            "the address holds a '%' that is not followed by two hex digits");
            // Skips the two digits; the loop's own ++i then passes the last of them.
            i += 2;
        } else if (c == '#') {
            return Fail(error, "the address holds a fragment ('#')");
        } else if (!IsTargetChar(c)) {
            return Fail(error,
                        "the address holds a character it may not hold (escape values "
                        "with EscapeUrlValue)");
        }
    }
    return true;
}

}  // namespace

// '&' (0x26) becomes "%26" and the two UTF-8 bytes C3 A9 become "%C3%A9". A '%' becomes "%25", so
// a value must be escaped once only: a second pass would change it.
std::string EscapeUrlValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool TryParseHttpAddress(std::string_view url, HttpAddress& address, std::string& error) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return Fail(error, "the address has no scheme");
    HttpAddress out;
    out.scheme = Lower(url.substr(0, schemeEnd));
    if (out.scheme != "http" && out.scheme != "https")
        return Fail(error, "only http and https addresses are sent");
    std::string_view rest = url.substr(schemeEnd + 3);
    const size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view target =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    // Looked for in the authority only; an '@' in the path or query is allowed.
    if (authority.find('@') != std::string_view::npos)
        return Fail(error, "the address names a user");

    std::string_view host = authority;
    std::string_view port;
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // A colon inside the brackets belongs to the IPv6 address: "[::1]" has no port, while
    // "[::1]:80" has its last colon after the bracket and is split there.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (!ParseHost(host, error)) return false;
    out.host = std::string(host);
    out.port = out.scheme == "https" ? 443 : 80;
    // The sizes differ only when a port was split off above. "host:" therefore comes in here with
    // an empty port and is refused, not given the default.
    if (colon != std::string_view::npos && host.size() != authority.size()) {
        unsigned value = 0;
        // from_chars takes no blanks and no plus sign, and reports overflow through `ec`.
        // Comparing `end` with the end of the port refuses trailing characters, as in "80a".
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 ||
            value > 65535)
            return Fail(error, "the port is not a number from 1 to 65535");
        out.port = static_cast<uint16_t>(value);
    }
    if (!ParseTarget(target, error)) return false;
    out.target =
        target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
    address = std::move(out);
    return true;
}

}  // namespace engine
