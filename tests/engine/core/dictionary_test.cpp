/*
 * Checks the enumerator of engine::Dictionary: the order it walks, when Current may be read, and
 * which changes invalidate it. MoveNext must succeed before Current is valid, and Reset returns to
 * the position before the first entry. Once an entry is added or removed, an open enumerator
 * throws on further use.
 */
#include "engine/core/dictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<int> Keys(const engine::Dictionary<int, std::string>& d) {
    std::vector<int> keys;
    auto e = d.GetEnumerator();
    while (e.MoveNext()) keys.push_back(e.Current().key);
    return keys;
}

}  // namespace

TEST(DictionaryEnumerator, WalksTheEnumerationOrderAndResets) {
    engine::Dictionary<int, std::string> d{{1, "a"}, {2, "b"}, {3, "c"}};
    d.Remove(2);
    d.Add(9, "z");  // takes the freed slot
    EXPECT_EQ(Keys(d), (std::vector<int>{1, 9, 3}));

    auto e = d.GetEnumerator();
    EXPECT_THROW(e.Current(), engine::InvalidOperationException) << "before the first step";
    // The empty body runs the enumerator off the end, where MoveNext keeps returning false.
    while (e.MoveNext()) {
    }
    EXPECT_FALSE(e.MoveNext());
    EXPECT_THROW(e.Current(), engine::InvalidOperationException) << "after the end";
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().value, "a");
}

TEST(DictionaryEnumerator, AnyAddedOrRemovedEntryEndsIt) {
    const std::function<void(engine::Dictionary<int, std::string>&)> changes[] = {
        [](auto& d) { d.Add(7, "x"); },
        [](auto& d) { d[8] = "y"; },
        [](auto& d) { d.Remove(1); },
        [](auto& d) { d.Clear(); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        // Each case gets a fresh dictionary and an enumerator already on an entry, so a throw can
        // only come from the change.
        engine::Dictionary<int, std::string> d{{1, "a"}, {2, "b"}};
        auto e = d.GetEnumerator();
        ASSERT_TRUE(e.MoveNext());
        changes[i](d);
        EXPECT_THROW(e.MoveNext(), engine::InvalidOperationException) << i;
        EXPECT_THROW(e.Current(), engine::InvalidOperationException) << i;
    }

    engine::Dictionary<int, std::string> d{{1, "a"}};
    auto e = d.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    // Key 1 exists and key 5 does not, so neither line adds or removes an entry.
    d[1] = "changed";
    d.Remove(5);
    EXPECT_EQ(e.Current().value, "changed") << "a changed value or a missed removal is no change";
}
