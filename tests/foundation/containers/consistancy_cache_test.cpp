/*
 * The cache assigns a small pool of resources to ids so that an id required in consecutive passes
 * keeps the resource it had. A pass states its requirements with AddRequirement, then reads the
 * pairs from ConsumePairs to the end; ids not required again give up their resources. The tests
 * replay series of passes on two resources, then look at the used flags and at passes that fail or
 * are abandoned.
 */
#include "foundation/containers/consistancy_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Cache = ConsistancyCache<std::string, float>;
using Handed = std::vector<std::pair<int, std::string>>;

Cache TwoPanels() { return Cache(engine::Array<std::string>{"r0", "r1"}); }

// One whole pass: the ids in order (each with requirement id / 10), then every pair read.
Handed Pass(Cache& cache, const std::vector<int>& ids) {
    // Deriving the requirement from the id, 0.3 for id 3, lets the loop below check that each pair
    // still carries the requirement stated for its id.
    for (int id : ids) cache.AddRequirement(id, static_cast<float>(id) / 10.0f);
    Handed handed;
    auto e = cache.ConsumePairs();
    while (e.MoveNext()) {
        const Cache::Pair pair = e.Current();
        EXPECT_EQ(pair.requirement, static_cast<float>(pair.id) / 10.0f);
        handed.emplace_back(pair.id, pair.resource);
    }
    return handed;
}

std::vector<bool> Used(const Cache& cache) {
    return {cache.IsResourceUsed(0), cache.IsResourceUsed(1)};
}

}  // namespace

// In the first case 4 keeps r1 while 5 takes the r0 that 3 gave up. In the second, 4 comes first
// but may not take r0, since 3 is required again and holds it. In the third, an empty pass frees
// both, so 4 comes back on r0.
TEST(ConsistancyCache, AnIdKeepsItsResourceWhileEveryPassRequiresIt) {
    const struct {
        std::vector<std::vector<int>> passes;
        std::vector<Handed> handed;
    } cases[] = {
        {{{3, 4}, {4, 5}, {5}}, {{{3, "r0"}, {4, "r1"}}, {{4, "r1"}, {5, "r0"}}, {{5, "r0"}}}},
        {{{3}, {4, 3}}, {{{3, "r0"}}, {{4, "r1"}, {3, "r0"}}}},
        {{{3, 4}, {}, {4}}, {{{3, "r0"}, {4, "r1"}}, {}, {{4, "r0"}}}},
        {{{3, 4}, {4}, {3, 4}}, {{{3, "r0"}, {4, "r1"}}, {{4, "r1"}}, {{3, "r0"}, {4, "r1"}}}},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        Cache cache = TwoPanels();
        for (size_t p = 0; p < cases[c].passes.size(); ++p)
            EXPECT_EQ(Pass(cache, cases[c].passes[p]), cases[c].handed[p]) << c << " pass " << p;
    }
}

TEST(ConsistancyCache, IsResourceUsedTellsWhatTheLastPassHandedOut) {
    Cache cache = TwoPanels();
    Pass(cache, {3, 4});
    EXPECT_EQ(Used(cache), (std::vector<bool>{true, true}));
    Pass(cache, {4});
    EXPECT_EQ(Used(cache), (std::vector<bool>{false, true}));
    Pass(cache, {});
    EXPECT_EQ(Used(cache), (std::vector<bool>{false, false}));
    // An index outside the pool counts as unused and does not throw.
    EXPECT_FALSE(cache.IsResourceUsed(-1));
    EXPECT_FALSE(cache.IsResourceUsed(2));

    cache.AddRequirement(9, 0.0f);
    auto e = cache.ConsumePairs();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().resource, "r0");
    EXPECT_EQ(e.Current().resource, "r0") << "reading again gives the same pair";
    EXPECT_EQ(Used(cache), (std::vector<bool>{true, false}));
    EXPECT_FALSE(e.MoveNext());
    EXPECT_FALSE(e.MoveNext()) << "a finished pass stays finished";
}

// The duplicate id is refused but its first requirement stands, so 3, 4 and 5 compete for two
// resources. The shortage shows in Current, not in MoveNext, and the pass can still be finished.
TEST(ConsistancyCache, BrokenPassesFailClearlyAndLeaveTheCacheUsable) {
    Cache cache = TwoPanels();
    cache.AddRequirement(3, 0.0f);
    EXPECT_THROW(cache.AddRequirement(3, 1.0f), engine::ArgumentException) << "same id twice";

    // More requirements than resources: the third has nothing to take.
    cache.AddRequirement(4, 0.0f);
    cache.AddRequirement(5, 0.0f);
    auto e = cache.ConsumePairs();
    ASSERT_TRUE(e.MoveNext());
    (void)e.Current();
    ASSERT_TRUE(e.MoveNext());
    (void)e.Current();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_THROW(e.Current(), engine::IndexOutOfRangeException);
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(Pass(cache, {5, 4}), (Handed{{5, "r0"}, {4, "r1"}}))
        << "3 gives up r0 to 5, 4 keeps r1";

    // Passes left before their end: the next one starts afresh, the old enumerator is over.
    cache.AddRequirement(4, 0.0f);
    cache.AddRequirement(6, 0.0f);
    auto left = cache.ConsumePairs();
    ASSERT_TRUE(left.MoveNext());
    EXPECT_EQ(left.Current().id, 4);
    // Stating 4 again is no duplicate here: ConsumePairs had already taken the abandoned
    // requirements, and the leftover one for 6 does not reach this pass.
    EXPECT_EQ(Pass(cache, {4}), (Handed{{4, "r1"}}));
    EXPECT_EQ(Used(cache), (std::vector<bool>{false, true}));
    EXPECT_THROW(left.MoveNext(), engine::InvalidOperationException);

    cache.AddRequirement(6, 0.0f);
    (void)cache.ConsumePairs();
    // The enumerator above was never advanced, yet its requirement for 6 is dropped, and r1, last
    // held by 4, is released as well.
    EXPECT_EQ(Pass(cache, {}), Handed{}) << "no requirement stated: an empty pass";
    EXPECT_EQ(Used(cache), (std::vector<bool>{false, false}));
    EXPECT_EQ(Pass(cache, {6}), (Handed{{6, "r0"}}));
}
