/*
 * These tests pin down how the map gives out integer keys, how it fails on keys without an
 * element, how it compares values and how its enumerators behave while it changes. Removing an
 * element frees its slot without shrinking the map, and AddElement fills the lowest free slot
 * before appending. MapOf and Keys build and read the small maps used here.
 */
#include "foundation/containers/auto_indexed_map.h"

#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<int> Keys(const AutoIndexedMap<std::string>& map) {
    std::vector<int> keys;
    auto e = map.GetKeyEnumerator();
    while (e.MoveNext()) keys.push_back(e.Current());
    return keys;
}

// The keys are 0 to n - 1 and the element at key i is "e" followed by i, with no free slots.
AutoIndexedMap<std::string> MapOf(int n) {
    AutoIndexedMap<std::string> map;
    for (int i = 0; i < n; ++i) map.AddElement("e" + std::to_string(i));
    return map;
}

}  // namespace

// Capacity counts slots and Count counts elements, so removing key 1 of three leaves 3 and 2. "x"
// refills slot 1; with no slot free, "y" is appended at 3.
TEST(AutoIndexedMap, HandsOutTheLowestFreeKey) {
    auto map = MapOf(3);
    EXPECT_TRUE(map.RemoveElement(1));
    EXPECT_EQ(map.Capacity(), 3);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.AddElement("x"), 1);
    EXPECT_EQ(map.AddElement("y"), 3);

    auto four = MapOf(4);
    four.RemoveElement(0);
    four.RemoveElement(2);
    EXPECT_EQ(four.AddElement("a"), 0);
    EXPECT_EQ(four.AddElement("b"), 2);
    EXPECT_EQ(four.AddElement("c"), 4);
}

// Key 1 is a freed slot, -1 and 3 lie outside the map. The queries answer false for all three, but
// the indexer and Set tell them apart by the exception they throw.
TEST(AutoIndexedMap, FreeAndOutOfRangeKeysFailAsDocumented) {
    auto map = MapOf(3);
    map.RemoveElement(1);
    for (int key : {1, -1, 3}) {
        EXPECT_FALSE(map.RemoveElement(key)) << key;
        EXPECT_FALSE(map.ContainsKey(key)) << key;
        // Starts non-empty to show that a failed look-up overwrites the output with an empty
        // string.
        std::string out = "stale";
        EXPECT_FALSE(map.TryGetElement(key, out)) << key;
        EXPECT_EQ(out, "") << key;
    }
    EXPECT_EQ(map.Count(), 2);
    try {
        (void)map[1];
        FAIL();
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "There is no such key in map.");
    }
    try {
        map.Set(1, "x");
        FAIL();
    } catch (const engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "Set only works if there is already an element at given index");
    }
    EXPECT_THROW((void)map[3], engine::ArgumentOutOfRangeException);
    EXPECT_THROW(map.Set(-1, "x"), engine::ArgumentOutOfRangeException);
    map.Set(2, "z");
    EXPECT_EQ(map[2], "z");
    EXPECT_EQ(map.AddElement("w"), 1) << "Set leaves the next key alone";
}

// The value 9 sits at keys 4 and 7; removing by value takes just the first, so the search then
// finds 7.
TEST(AutoIndexedMap, KeyOfFindsTheLowestEqualElement) {
    AutoIndexedMap<int> map;
    for (int v : {0, 1, 2, 3, 9, 5, 6, 9}) map.AddElement(v);
    EXPECT_EQ(map.KeyOf(9), 4);
    EXPECT_TRUE(map.RemoveByValue(9));
    EXPECT_EQ(map.KeyOf(9), 7);
    EXPECT_FALSE(map.RemoveByValue(42));
}

// Equality here is exact: 1e-6 does not match 0, while NaN matches NaN, so the second element can
// be found at key 1.
TEST(AutoIndexedMap, KeyOfAndRemoveByValueCompareVectorsExactly) {
    AutoIndexedMap<engine::Vector3> map;
    map.AddElement({1e-6f, 0, 0});
    map.AddElement({std::nanf(""), 0, 0});
    EXPECT_EQ(map.KeyOf({0, 0, 0}), -1);
    EXPECT_FALSE(map.RemoveByValue({0, 0, 0})) << "a near value is another value";
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.KeyOf({std::nanf(""), 0, 0}), 1);
    EXPECT_TRUE(map.RemoveByValue({1e-6f, 0, 0}));
    EXPECT_FALSE(map.ContainsKey(0));
}

TEST(AutoIndexedMap, EnumerationReadsTheSlotCountAtEachStep) {
    auto map = MapOf(6);
    for (int k : {1, 3, 4}) map.RemoveElement(k);
    EXPECT_EQ(Keys(map), (std::vector<int>{0, 2, 5}));

    auto e = map.GetKeyEnumerator();
    // Stops on key 5, the last slot so far, so that the following additions fall both behind and
    // ahead of the enumerator.
    while (e.MoveNext() && e.Current() != 5) {
    }
    map.AddElement("low");   // takes key 1, behind the position
    map.AddElement("low2");  // key 3
    map.AddElement("low3");  // key 4
    map.AddElement("end");   // appends key 6
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 6);
    EXPECT_FALSE(e.MoveNext());
    EXPECT_FALSE(e.MoveNext());
    e.Reset();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 0);

    auto pairs = map.GetPairEnumerator();
    EXPECT_THROW(pairs.Current(), engine::ArgumentOutOfRangeException);
    ASSERT_TRUE(pairs.MoveNext());
    // Current reads the map when asked: after the removal the pair keeps key 0 but shows the
    // emptied slot.
    map.RemoveElement(0);
    EXPECT_EQ(pairs.Current(), (std::pair<int, std::string>{0, ""}));
}
