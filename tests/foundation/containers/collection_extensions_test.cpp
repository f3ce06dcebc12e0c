/*
 * Two helpers are tested: Reverse, which turns round a stretch of an array in place, and
 * ElementEquals, which decides whether two elements are the same. Reverse works on a start index
 * and a length and refuses a stretch that leaves the array. ElementEquals is stricter than the
 * math types' own comparison, but takes NaN as equal to itself.
 */
#include "foundation/containers/collection_extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

// Index 1 with length 3 covers b, c and d, so "abcde" becomes "adcbe". Lengths 0 and 1 change
// nothing, and the last case ends exactly at the array's end.
TEST(CollectionExtensions, ReverseTurnsAroundOnlyTheGivenStretch) {
    const struct {
        int index;
        int length;
        std::string expected;
    } cases[] = {
        {1, 3, "adcbe"}, {0, 4, "dcbae"}, {0, 5, "edcba"},
        {2, 0, "abcde"}, {4, 1, "abcde"}, {3, 2, "abced"},
    };
    for (const auto& c : cases) {
        engine::Array<char> arr{'a', 'b', 'c', 'd', 'e'};
        CollectionExtensions::Reverse(arr, c.index, c.length);
        EXPECT_EQ(std::string(arr.begin(), arr.end()), c.expected) << c.index << " " << c.length;
    }
}

// The stretches end at 7, start at -1 and run one past the end of five elements. The array must be
// unchanged after the throw, so the bounds have to be checked before the first swap.
TEST(CollectionExtensions, ReverseOfAStretchLeavingTheArrayMovesNothing) {
    const struct {
        int index;
        int length;
    } cases[] = {{3, 4}, {-1, 2}, {0, 6}};
    for (const auto& c : cases) {
        engine::Array<char> arr{'a', 'b', 'c', 'd', 'e'};
        EXPECT_THROW(CollectionExtensions::Reverse(arr, c.index, c.length),
                     engine::IndexOutOfRangeException)
            << c.index << " " << c.length;
        EXPECT_EQ(std::string(arr.begin(), arr.end()), "abcde");
    }
}

TEST(CollectionExtensions, ElementsCompareExactlyWhereTheMathTypesWouldApproximate) {
    using CE = CollectionExtensions;
    const float nan = std::nanf("");
    const engine::Vector3 zero(0, 0, 0), near(1e-6f, 0, 0);
    EXPECT_TRUE(zero == near) << "the math type's own == is approximate";
    EXPECT_FALSE(CE::ElementEquals(zero, near));
    EXPECT_TRUE(CE::ElementEquals(near, engine::Vector3(1e-6f, 0, 0)));
    EXPECT_TRUE(CE::ElementEquals(engine::Vector3(nan, 1, 2), engine::Vector3(nan, 1, 2)));
    EXPECT_FALSE(CE::ElementEquals(engine::Vector2(0, 0), engine::Vector2(0, 1e-7f)));
    EXPECT_FALSE(CE::ElementEquals(engine::Vector4(0, 0, 0, 0), engine::Vector4(0, 0, 0, 1e-7f)));
    EXPECT_FALSE(
        CE::ElementEquals(engine::Quaternion(0, 0, 0, 1), engine::Quaternion(0, 0, 1e-4f, 1)));
    EXPECT_FALSE(CE::ElementEquals(engine::Color(0, 0, 0, 1), engine::Color(1e-7f, 0, 0, 1)));
    // Types made of other math types must be exact in their parts too: a centre or position off by
    // 1e-6 is enough to differ.
    EXPECT_FALSE(CE::ElementEquals(engine::Bounds(zero, zero), engine::Bounds(near, zero)));
    EXPECT_FALSE(CE::ElementEquals(engine::Pose(zero, engine::Quaternion::Identity),
                                   engine::Pose(near, engine::Quaternion::Identity)));
    // Plain float and double follow the same NaN rule as the vector components above.
    EXPECT_TRUE(CE::ElementEquals(nan, nan));
    EXPECT_TRUE(CE::ElementEquals(std::nan(""), std::nan("")));
    EXPECT_FALSE(CE::ElementEquals(0.0f, 1e-30f));
    EXPECT_TRUE(CE::ElementEquals(std::string("a"), std::string("a")));
    const auto shared = std::make_shared<int>(1);
    EXPECT_TRUE(CE::ElementEquals(shared, shared));
    EXPECT_FALSE(CE::ElementEquals(shared, std::make_shared<int>(1))) << "references by identity";
}
