/*
 * Compares the generator with known sequences and with its value range; Draw builds a fresh
 * generator per call, so seeds can be compared by their lists.
 */
#include "engine/core/subtractive_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

std::vector<int32_t> Draw(int32_t seed, int count) {
    engine::SubtractiveRandom random(seed);
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(random.Next());
    return values;
}

}  // namespace

TEST(SubtractiveRandom, DrawsThePublishedSequence) {
    EXPECT_EQ(Draw(0, 5),
              (std::vector<int32_t>{1559595546, 1755192844, 1649316166, 1198642031, 442452829}));
    EXPECT_EQ(Draw(42, 3), (std::vector<int32_t>{1434747710, 302596119, 269548474}));
    EXPECT_EQ(Draw(-42, 3), Draw(42, 3)) << "the seed counts by its magnitude";
    // The smallest int32 has no positive counterpart, since 2147483648 does not fit, so it shares
    // the sequence of 2147483647.
    EXPECT_EQ(Draw(std::numeric_limits<int32_t>::min(), 3),
              Draw(std::numeric_limits<int32_t>::max(), 3));
}

TEST(SubtractiveRandom, StaysInItsRangeOverALongRun) {
    engine::SubtractiveRandom random(912639833);
    for (int i = 0; i < 100000; ++i) {
        const int32_t value = random.Next();
        ASSERT_GE(value, 0);
        // The upper bound is exclusive: 2147483646 is the largest value allowed.
        ASSERT_LT(value, std::numeric_limits<int32_t>::max());
    }
}
