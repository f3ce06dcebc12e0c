/*
 * Checks key lookups over an array of pairs that the list takes in the order given, which has to
 * be ascending with keys read as unsigned. Adopt builds such a list from literals for the tests.
 */
#include "foundation/containers/exposed_sorted_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using List = ExposedSortedList<std::string>;

List Adopt(std::initializer_list<List::Pair> pairs) {
    return List(engine::Array<List::Pair>(pairs));
}

}  // namespace

TEST(ExposedSortedList, GetIndexAnswersTheIndexOrTheComplementOfTheInsertionPoint) {
    const List list = Adopt({{1, "one"}, {5, "five"}, {9, "nine"}});
    // A missing key gives the complement of its insertion point: 6 belongs before 9 at index 2, so
    // the answer is ~2, or -3. Even ~0 is negative, so a miss cannot look like a hit. Key -1 reads
    // as 4294967295 and belongs at the end.
    const struct {
        int key;
        int index;
    } cases[] = {
        {1, 0}, {5, 1}, {9, 2}, {6, ~2}, {0, ~0}, {10, ~3}, {-1, ~3},
    };
    for (const auto& c : cases) EXPECT_EQ(list.GetIndex(c.key), c.index) << c.key;
    EXPECT_EQ(List().GetIndex(3), ~0) << "no pairs";
}

TEST(ExposedSortedList, KeysCompareAsUnsigned) {
    const List unsignedOrder = Adopt({{3, "three"}, {-1, "minus one"}});
    EXPECT_EQ(unsignedOrder[3], "three");
    EXPECT_EQ(unsignedOrder[-1], "minus one");

    const List signedOrder = Adopt({{-1, "minus one"}, {3, "three"}});
    std::string value;
    EXPECT_TRUE(signedOrder.TryGetValue(-1, value));
    EXPECT_EQ(value, "minus one");
    EXPECT_FALSE(signedOrder.TryGetValue(3, value)) << "-1 sorts above 3";
}

TEST(ExposedSortedList, AMissingKeyIsFalseForTryGetValueAndARangeErrorForTheIndexer) {
    const List list = Adopt({{1, "one"}, {5, "five"}});
    // Starts filled to show that a failed lookup resets the output.
    std::string value = "stale";
    EXPECT_FALSE(list.TryGetValue(4, value));
    EXPECT_EQ(value, "");
    for (int key : {0, 4, 6}) EXPECT_THROW(list[key], engine::IndexOutOfRangeException) << key;
}

TEST(ExposedSortedList, TrimFitsTheArrayToTheCount) {
    List empty;
    EXPECT_EQ(empty.array.Length(), 4);
    empty.Trim();
    EXPECT_EQ(empty.array.Length(), 0);
    EXPECT_FALSE(empty.array.IsNull());
}
