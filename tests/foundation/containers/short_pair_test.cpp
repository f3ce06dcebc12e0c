/*
 * Checks that two int16_t values pack into one int32_t and unpack again without loss, first on
 * chosen bit patterns and then over wide ranges.
 */
#include "foundation/containers/short_pair.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(ShortPair, PacksValue1LowAndValue2HighWithoutSignExtension) {
    // The low half must not spread its sign: {-1, 0} is 0x0000FFFF, or 65535, and not -1. {0, -1}
    // is 0xFFFF0000, or -65536.
    const struct {
        int16_t value1;
        int16_t value2;
        int32_t saved;
    } cases[] = {
        {0, 0, 0},
        {-1, 0, 65535},
        {0, -1, -65536},
        {-1, -1, -1},
        {1, 1, 65537},
        {INT16_MIN, INT16_MAX, 0x7FFF8000},
        {INT16_MAX, INT16_MIN, INT32_MIN + 0x7FFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortPair(c.value1, c.value2).SaveValue(), c.saved) << c.saved;
        const ShortPair read(c.saved);
        EXPECT_EQ(read.value1, c.value1) << c.saved;
        EXPECT_EQ(read.value2, c.value2) << c.saved;
    }
}

TEST(ShortPair, PackingIsExactBothWays) {
    const int16_t few[] = {INT16_MIN, -1, 0, 1, INT16_MAX};
    // An int16_t counter could not pass INT16_MAX to end the loop.
    for (int32_t any = INT16_MIN; any <= INT16_MAX; ++any) {
        for (int16_t other : few) {
            for (const ShortPair pair : {ShortPair(static_cast<int16_t>(any), other),
                                         ShortPair(other, static_cast<int16_t>(any))}) {
                const ShortPair back(pair.SaveValue());
                ASSERT_EQ(back.value1, pair.value1) << any << " " << other;
                ASSERT_EQ(back.value2, pair.value2) << any << " " << other;
            }
        }
    }
    // The 64-bit counter can step past INT32_MAX without overflow. The stride does not land on
    // INT32_MAX, so that value is checked separately.
    for (int64_t saved = INT32_MIN; saved <= INT32_MAX; saved += 65521) {
        const auto value = static_cast<int32_t>(saved);
        ASSERT_EQ(ShortPair(value).SaveValue(), value);
    }
    EXPECT_EQ(ShortPair(INT32_MAX).SaveValue(), INT32_MAX);
}
