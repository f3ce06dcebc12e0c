#include "foundation/containers/collection_extensions.h"

#include <gtest/gtest.h>

#include <string>

TEST(CollectionExtensions, ReverseTurnsAroundOnlyTheGivenStretch) {
    const struct { int index; int length; std::string expected; } cases[] = {
        {1, 3, "adcbe"}, {0, 4, "dcbae"}, {0, 5, "edcba"}, {2, 0, "abcde"}, {4, 1, "abcde"},
        {3, 2, "abced"},
    };
    for (const auto& c : cases) {
        engine::Array<char> arr{'a', 'b', 'c', 'd', 'e'};
        CollectionExtensions::Reverse(arr, c.index, c.length);
        EXPECT_EQ(std::string(arr.begin(), arr.end()), c.expected) << c.index << " " << c.length;
    }
}

TEST(CollectionExtensions, ReverseOfAStretchLeavingTheArrayMovesNothing) {
    const struct { int index; int length; } cases[] = {{3, 4}, {-1, 2}, {0, 6}};
    for (const auto& c : cases) {
        engine::Array<char> arr{'a', 'b', 'c', 'd', 'e'};
        EXPECT_THROW(CollectionExtensions::Reverse(arr, c.index, c.length),
                     engine::IndexOutOfRangeException)
            << c.index << " " << c.length;
        EXPECT_EQ(std::string(arr.begin(), arr.end()), "abcde");
    }
}
