/*
 * Checks a hash dictionary that keeps its entries in slots and chains them from buckets, together
 * with a comparer that treats keys as raw bytes. The comparer is tested alone and inside a
 * standard set, and its hash also serves to choose a difficult key for the dictionary. Contents
 * walks an enumerator and lists the entries in slot order, so the tests can see what Add, Remove
 * and Clear leave behind.
 */
#include "foundation/containers/unmanaged_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/containers/unmanaged_struct_comparer.h"

namespace {

// Two int32_t fields leave no padding, which matters because the comparer reads all 8 bytes of a
// key.
struct Cell {
    int32_t x;
    int32_t y;
};

using CellDictionary = UnmanagedDictionary<Cell, int>;

// Keeps only y of each key, as the dictionaries listed with it use x = 0 throughout.
std::vector<std::pair<int, int>> Contents(CellDictionary& dict) {
    std::vector<std::pair<int, int>> out;
    auto e = dict.GetEnumerator();
    while (e.MoveNext()) out.emplace_back(e.Current().Key().y, e.Current().Value());
    return out;
}

}  // namespace

TEST(UnmanagedStructComparer, ComparesAndHashesTheRawBytes) {
    const UnmanagedStructComparer<Cell> usc;
    EXPECT_EQ(UnmanagedStructComparer<Cell>::size, 8);
    EXPECT_EQ(usc.GetHashCode({0, 1}), 1089446355);
    EXPECT_EQ(usc.GetHashCode({0, 0}), 0);
    // {256, 0} and {1, 0} contain the same byte values at different positions, so they tell
    // whether positions count.
    const struct {
        Cell a;
        Cell b;
        bool equal;
    } cases[] = {
        {{1, 2}, {1, 2}, true},   {{1, 2}, {2, 1}, false},   {{0, 0}, {0, 1}, false},
        {{-1, 0}, {-1, 0}, true}, {{256, 0}, {1, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(usc.Equals(c.a, c.b), c.equal) << c.a.x << "," << c.a.y;

    // One comparer type serves as both the hasher and the equality test.
    std::unordered_set<Cell, UnmanagedStructComparer<Cell>, UnmanagedStructComparer<Cell>> set;
    set.insert({3, 4});
    EXPECT_EQ(set.count({3, 4}), 1u);
    EXPECT_EQ(set.count({4, 3}), 0u);
}

TEST(UnmanagedDictionary, GrowsItsSlotsWhenFullAndItsBucketsWhenChainsGetLong) {
    CellDictionary dict;
    EXPECT_EQ(dict.BucketCount(), 1);
    EXPECT_EQ(dict.SlotCount(), 1);
    dict.Add({0, 0}, 0);
    EXPECT_EQ(dict.SlotCount(), 1);
    // The only slot is taken, so the slots double to 2.
    dict.Add({0, 1}, 1);
    EXPECT_EQ(dict.SlotCount(), 2);
    EXPECT_EQ(dict.BucketCount(), 2) << "two elements in one bucket";
    for (int y = 2; y < 8; ++y) dict.Add({0, y}, y);
    EXPECT_EQ(dict.Count(), 8);
    EXPECT_EQ(dict.SlotCount(), 8);
    for (int y = 0; y < 8; ++y) EXPECT_TRUE(dict.Contains({0, y})) << y;
    EXPECT_FALSE(dict.Contains({1, 0}));

    for (int count : {0, -1}) {
        try {
            CellDictionary bad(count);
            FAIL() << count;
        } catch (const engine::ArgumentOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), "Capacity must be positive");
        }
    }
}

TEST(UnmanagedDictionary, RemovingAnyLinkOfAChainKeepsTheOthersFindable) {
    // Each pass removes another of the three chained keys, so the first, middle and last link are
    // each unlinked once, whichever end the chain grows from.
    for (int removed = 0; removed < 3; ++removed) {
        CellDictionary dict(1, 100.0f);  // one bucket: every key in one chain
        for (int y = 0; y < 3; ++y) dict.Add({0, y}, y);
        dict.Remove({0, removed});
        // An absent key must leave the chain and the count alone.
        dict.Remove({5, 5});
        EXPECT_EQ(dict.Count(), 2) << removed;
        for (int y = 0; y < 3; ++y) EXPECT_EQ(dict.Contains({0, y}), y != removed) << removed;
        dict.Add({0, 9}, 9);
        EXPECT_TRUE(dict.Contains({0, 9})) << "the freed slot is taken again";
        EXPECT_EQ(dict.SlotCount(), 4) << removed;
    }
}

TEST(UnmanagedDictionary, AddOverwritesAndTheEnumeratorWalksOccupiedSlotsInOrder) {
    CellDictionary dict(4);
    for (int y = 0; y < 4; ++y) dict.Add({0, y}, y);
    dict.Remove({0, 1});
    // The key is present, so its value is replaced and the count stays at 3.
    dict.Add({0, 2}, 20);
    EXPECT_EQ(dict.Count(), 3);
    EXPECT_EQ(Contents(dict), (std::vector<std::pair<int, int>>{{0, 0}, {2, 20}, {3, 3}}));

    auto e = dict.GetEnumerator();
    EXPECT_THROW(e.Current().Key(), engine::NullReferenceException) << "before the first step";
    while (e.MoveNext()) e.Current().Value() += 100;
    EXPECT_FALSE(e.MoveNext());
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().Value(), 100);
    // Value() hands out a reference, so the loop above changed the stored entries: 20 became 120.
    EXPECT_EQ(Contents(dict), (std::vector<std::pair<int, int>>{{0, 100}, {2, 120}, {3, 103}}));

    dict.Clear();
    EXPECT_EQ(dict.Count(), 0);
    EXPECT_TRUE(Contents(dict).empty());
    for (int y = 0; y < 4; ++y) EXPECT_FALSE(dict.Contains({0, y})) << y;
    // Clear drops the entries but keeps the slots and buckets already allocated.
    EXPECT_EQ(dict.SlotCount(), 4);
    EXPECT_EQ(dict.BucketCount(), 4);
}

TEST(UnmanagedDictionary, AKeyWithTheMostNegativeHashHasABucket) {
    // This key hashes to INT32_MIN, whose absolute value does not fit in an int32_t and whose
    // plain remainder by 3 is -2, which is no bucket index.
    const Cell extreme{6, -68302415};
    ASSERT_EQ(UnmanagedStructComparer<Cell>().GetHashCode(extreme), INT32_MIN);
    CellDictionary dict(3);
    dict.Add(extreme, 1);
    dict.Add({0, 0}, 2);
    EXPECT_TRUE(dict.Contains(extreme));
    dict.Remove(extreme);
    EXPECT_FALSE(dict.Contains(extreme));
    EXPECT_TRUE(dict.Contains({0, 0}));
}
