/*
 * Runs tables of cases through the two URL functions: one percent-escapes a single value, the
 * other splits an http or https address into its parts or refuses it with a reason. The loops
 * stream the input into the failure message, so a failing row names itself. Refusals are matched
 * by a fragment of the error text, so the rest of the wording can change freely.
 */
#include <gtest/gtest.h>

#include "engine/net/url.h"

using engine::EscapeUrlValue;
using engine::HttpAddress;
using engine::TryParseHttpAddress;

// Escaping works byte by byte, so the two-byte UTF-8 letter C3 A9 becomes two escapes, %C3%A9. Hex
// digits are upper case, and the comparison is exact.
TEST(Url, EscapedValuesKeepOnlyUnreservedCharacters) {
    const struct {
        const char* value;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"Az09-._~", "Az09-._~"},
        {"a b", "a%20b"},
        {"x&y=z", "x%26y%3Dz"},
        {"../up/one", "..%2Fup%2Fone"},
        {"?#%+", "%3F%23%25%2B"},
        {"\r\nHost: evil", "%0D%0AHost%3A%20evil"},
        {"\xC3\xA9", "%C3%A9"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeUrlValue(c.value), c.escaped) << c.value;
}

// The scheme comes back in lower case, a missing port becomes 80 or 443 by scheme, and a query
// without a path gains a slash: ?q gives /?q. Escapes such as %2F stay undecoded.
TEST(Url, AddressesSplitIntoSchemeHostPortAndTarget) {
    const struct {
        const char* url;
        const char* scheme;
        const char* host;
        uint16_t port;
        const char* target;
    } cases[] = {
        {"http://example.org", "http", "example.org", 80, "/"},
        {"HTTPS://example.org/a/b?x=1&y=%2F", "https", "example.org", 443, "/a/b?x=1&y=%2F"},
        {"http://127.0.0.1:8080/v", "http", "127.0.0.1", 8080, "/v"},
        {"http://[::1]:9000?q", "http", "[::1]", 9000, "/?q"},
        {"https://a-b.c/request-version?bundleId=x&currentVersion=1.4.7", "https", "a-b.c", 443,
         "/request-version?bundleId=x&currentVersion=1.4.7"},
    };
    for (const auto& c : cases) {
        HttpAddress address;
        std::string error;
        // Stops at the first refused row, because the fields compared below mean nothing without a
        // parsed address.
        ASSERT_TRUE(TryParseHttpAddress(c.url, address, error)) << c.url << ": " << error;
        EXPECT_EQ(address.scheme, c.scheme) << c.url;
        EXPECT_EQ(address.host, c.host) << c.url;
        EXPECT_EQ(address.port, c.port) << c.url;
        EXPECT_EQ(address.target, c.target) << c.url;
    }
}

TEST(Url, AddressesThatCouldChangeTheRequestAreRefused) {
    const struct {
        const char* url;
        const char* reason;
    } cases[] = {
        {"example.org/x", "no scheme"},
        {"ftp://example.org/x", "only http and https"},
        {"file:///etc/passwd", "only http and https"},
        {"http:///x", "no host"},
        {"http://user:pw@example.org/", "names a user"},
        {"http://exa mple.org/", "host holds"},
        {"http://example.org:0/", "port"},
        {"http://example.org:70000/", "port"},
        {"http://example.org:8x/", "port"},
        {"http://example.org/a b", "may not hold"},
        {"http://example.org/a\r\nX-Injected: 1", "may not hold"},
        {"http://example.org/\xC3\xA9", "may not hold"},
        {"http://example.org/a%2", "two hex digits"},
        {"http://example.org/a%zz", "two hex digits"},
        {"http://example.org/a#frag", "fragment"},
        {"http://[::1/", "not closed"},
    };
    for (const auto& c : cases) {
        HttpAddress address;
        std::string error;
        EXPECT_FALSE(TryParseHttpAddress(c.url, address, error)) << c.url;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.url << ": " << error;
    }
}
