/*
 * Checks the bag of id and count pairs that belongs to an item set: adding, removing, containment
 * and lookup. A table runs each change on a fresh bag and compares both the answer and the
 * remaining pairs in order, so a refused change that still altered something is caught. Operations
 * between two bags also report through a flag whether their sets differ; the tests often preset
 * that flag to the opposite of the expected result, so that only the call can make it right. The
 * last test repeats the operations on bags that have no set.
 */
#include "shell/economy/item_cluster.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "economy_fixture.h"
#include "engine/core/test_world.h"

namespace {

using economy_test::MakeSet;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Reads the pairs in stored order, zero counts included. A bag made without a set may have no list
// yet, which counts as empty.
Pairs PairsOf(const ItemCluster& bag) {
    Pairs pairs;
    for (int32_t i = 0; i < (bag.items.IsNull() ? 0 : bag.items.Count()); ++i)
        pairs.emplace_back(bag.items[i].id, bag.items[i].count);
    return pairs;
}

// Writes the pairs straight into the list instead of through the bag's own Add, so a test can
// start from zero counts, negative counts or the same id twice.
ItemCluster Bag(const engine::Ref<ItemSet>& set, const Pairs& pairs) {
    ItemCluster bag(set);
    for (const auto& [id, count] : pairs) bag.items.Add(ItemCluster::ItemContent(id, count));
    return bag;
}

}  // namespace

TEST(ItemCluster, ChangesKeepTheirInvariantsAndRefuseWithoutChanging) {
    // Declared first, so that the world outlives the sets and bags made after it.
    engine::TestWorld world;
    // The sets hold no items: the bags work on ids alone and do not need them to exist in the set.
    const auto coins = MakeSet("coins", true, {});
    const auto gems = MakeSet("gems", true, {});
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct {
        const char* what;
        Pairs before;
        std::function<bool(ItemCluster&)> change;  // answers what the operation answered
        bool answer;
        Pairs after;
    } cases[] = {
        {"remove 0 of an absent id",
         {},
         [](ItemCluster& b) { return b.TryRemove(5, 0); },
         false,
         {}},
        {"remove all", {{5, 2}}, [](ItemCluster& b) { return b.TryRemove(5, 2); }, true, {}},
        {"remove more than held",
         {{5, 2}},
         [](ItemCluster& b) { return b.TryRemove(5, 3); },
         false,
         {{5, 2}}},
        {"remove part",
         {{5, 2}, {6, 1}},
         [](ItemCluster& b) {
             return b.TryRemove({5, 1});
         },
         true,
         {{5, 1}, {6, 1}}},
        {"a negative addition keeps the pair",
         {{5, 2}},
         [](ItemCluster& b) {
             // 2 - 2 leaves a pair with count 0, whereas a removal that takes everything drops the
             // pair.
             b.Add(5, -2);
             return true;
         },
         true,
         {{5, 0}}},
        {"additions hold at the int range",
         {{5, 10}},
         [](ItemCluster& b) {
             // 10 + kMax would overflow, so the sum stops at kMax.
             b.Add(5, kMax);
             return true;
         },
         true,
         {{5, kMax}}},
        {"a new id is appended",
         {{5, 1}},
         [](ItemCluster& b) {
             // The new pair goes to the end; the list is not sorted by id, or 2 would come before
             // 5.
             b.Add(2, 3);
             return true;
         },
         true,
         {{5, 1}, {2, 3}}},
        {"a bag of pairs is added pair by pair",
         {{1, 1}},
         [&](ItemCluster& b) {
             bool mismatch = true;
             // Id 1 goes 1 + 0 + 2 = 3 although it is listed twice, and the unknown id 4 gets a
             // pair even with count 0.
             b.Add(Bag(coins, {{1, 0}, {1, 2}, {4, 0}}), mismatch);
             return !mismatch;
         },
         true,
         {{1, 3}, {4, 0}}},
        {"a bag of another set adds nothing",
         {{1, 1}},
         [&](ItemCluster& b) {
             bool mismatch = false;
             b.Add(Bag(gems, {{1, 5}}), mismatch);
             return mismatch;
         },
         true,
         {{1, 1}}},
        {"a held bag is removed, zero counts skipped",
         {{1, 2}, {2, 5}},
         [&](ItemCluster& b) {
             bool mismatch = true;
             // Id 1 reaches 0 and loses its pair, and id 2 keeps 5 - 1 = 4. The absent id 3 asks
             // for 0 and is passed over, though removing 0 of an absent id on its own is refused.
             return b.TryRemove(Bag(coins, {{1, 2}, {2, 1}, {3, 0}}), mismatch) && !mismatch;
         },
         true,
         {{2, 4}}},
        {"a bag not held removes nothing",
         {{1, 2}, {2, 5}},
         [&](ItemCluster& b) {
             bool mismatch = true;
             // Id 2 could give 1, but id 1 holds only 2 of the 3 asked. Id 2 staying at 5 shows
             // that a refusal leaves no partial removal. The "or" makes a wrongly raised flag fail
             // the case too.
             return b.TryRemove(Bag(coins, {{2, 1}, {1, 3}}), mismatch) || mismatch;
         },
         false,
         {{1, 2}, {2, 5}}},
        {"a bag removed from itself",
         {{1, 2}, {2, 0}},
         [](ItemCluster& b) {
             bool mismatch = true;
             // The argument is the very bag being changed, so the removal must cope with its
             // source shrinking as it goes. The zero count of id 2 is skipped, which is why its
             // pair remains.
             return b.TryRemove(b, mismatch);
         },
         true,
         {{2, 0}}},
    };
    for (const auto& c : cases) {
        ItemCluster bag = Bag(coins, c.before);
        EXPECT_EQ(c.change(bag), c.answer) << c.what;
        EXPECT_EQ(PairsOf(bag), c.after) << c.what;
    }
}

TEST(ItemCluster, ContainsEveryBagOfItsSetWhoseCountsItHolds) {
    engine::TestWorld world;
    const auto coins = MakeSet("coins", true, {});
    const auto gems = MakeSet("gems", true, {});
    const ItemCluster empty(coins);
    const ItemCluster held = Bag(coins, {{5, 2}, {6, 0}});
    bool mismatch = true;
    // Asking for 0 or fewer of an id is met even by an empty bag.
    EXPECT_TRUE(empty.Contains(Bag(coins, {{1, 0}, {2, -3}}), mismatch));
    EXPECT_FALSE(mismatch);
    EXPECT_FALSE(empty.Contains(ItemCluster::ItemContent(3, 1)));
    EXPECT_TRUE(held.Contains(Bag(coins, {{5, 2}, {6, 0}}), mismatch));
    EXPECT_FALSE(held.Contains(Bag(coins, {{5, 3}}), mismatch));
    // The other bag is empty, so nothing is lacking; the difference of sets alone makes the answer
    // false.
    EXPECT_FALSE(held.Contains(Bag(gems, {}), mismatch));
    EXPECT_TRUE(mismatch) << "another set";
    int32_t index = 0;
    // The index tells a pair held with count 0 (position 1) from an id not held at all (-1), as
    // the count is 0 for both.
    EXPECT_EQ(held.GetCount(6, index), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(held.GetCount(7, index), 0);
    EXPECT_EQ(index, -1);
}

TEST(ItemCluster, ABagMadeWithoutASetWorksInEveryOperation) {
    engine::TestWorld world;
    ItemCluster bag;
    int32_t index = 0;
    EXPECT_EQ(bag.GetCount(1, index), 0);
    EXPECT_EQ(index, -1);
    bool mismatch = true;
    // Two bags without a set count as having the same set, so the flag is cleared.
    EXPECT_TRUE(bag.Contains(ItemCluster(), mismatch));
    EXPECT_FALSE(mismatch);
    EXPECT_FALSE(bag.TryRemove(1, 1));
    EXPECT_TRUE(bag.TryRemove(ItemCluster(), mismatch));
    bag.Add(ItemCluster(), mismatch);
    EXPECT_EQ(ItemCluster().Items().Count(), 0);
    // Adding by id works although the bag was given neither a set nor a list.
    bag.Add(1, 3);
    EXPECT_TRUE(bag.TryRemove(1, 1));
    EXPECT_EQ(PairsOf(bag), (Pairs{{1, 2}}));
    auto view = bag.Items();
    // The view shares the bag's storage: writing count 7 through it changes what GetCount reads.
    view.Set(0, {1, 7});
    EXPECT_EQ(bag.GetCount(1), 7);
    bag.Clear();
    EXPECT_EQ(bag.Items().Count(), 0);
}
