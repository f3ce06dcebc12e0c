/*
 * Pins down the list's backing array as well as its live items, because callers can reach that
 * array directly. Slots copies the whole array, including the slots past Count, so an expected
 * vector shows growth and leftovers at once. The tests cover capacity growth, clearing against
 * fast forms, the order after removals, search and reversal within the count, and the errors for
 * refused calls.
 */
#include "foundation/containers/exposed_list.h"

#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

template <class T>
std::vector<T> Slots(const ExposedList<T>& list) {
    return std::vector<T>(list.array.begin(), list.array.end());
}

ExposedList<std::string> Abcd() {
    ExposedList<std::string> list;
    for (const char* s : {"a", "b", "c", "d"}) list.Add(s);
    return list;
}

}  // namespace

TEST(ExposedList, GrowthDoublesFromFourAndHonoursTheRequiredCount) {
    ExposedList<int> list;
    EXPECT_EQ(list.array.Length(), 4);
    for (int i = 0; i < 5; ++i) list.Add(i);
    EXPECT_EQ(list.array.Length(), 8);
    EXPECT_EQ(Slots(list), (std::vector<int>{0, 1, 2, 3, 4, 0, 0, 0}));

    // Doubling zero stays zero, so a list without capacity has to start from four slots.
    ExposedList<int> empty(0);
    empty.Add(1);
    EXPECT_EQ(empty.array.Length(), 4);

    // The new capacity is the larger of double the old one and the required count: from 4, a count
    // of 10 gives 10, while 5 gives 8. SetCount(8) on 8 slots grows to 16 although 8 items would
    // fit; SetCountFast(8) does not grow.
    const struct {
        int capacity;
        int count;
        bool fast;
        int expected;
    } cases[] = {
        {8, 8, false, 16},
        {8, 8, true, 8},
        {4, 10, true, 10},
        {4, 5, true, 8},
    };
    for (const auto& c : cases) {
        ExposedList<int> l(c.capacity);
        if (c.fast)
            l.SetCountFast(c.count);
        else
            l.SetCount(c.count);
        EXPECT_EQ(l.array.Length(), c.expected) << c.capacity << " " << c.count;
        EXPECT_EQ(l.Count(), c.count);
    }
}

TEST(ExposedList, ClearingAndFastFormsDifferOnlyInTheSlotsLeftBehind) {
    ExposedList<int> list(8);
    for (int i = 1; i <= 5; ++i) list.Add(i);
    // Lowering the count the fast way leaves 3, 4 and 5 in slots 2 to 4.
    list.SetCountFast(2);
    EXPECT_EQ(Slots(list), (std::vector<int>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(list.AddFast(), 2);
    EXPECT_EQ(list.array[2], 3) << "AddFast exposes the stale slot unchanged";
    // The count goes back up to 5 so that SetCount(2) gives up slots 2 to 4, which must end as
    // zero.
    list.SetCount(5);
    list.SetCount(2);
    EXPECT_EQ(Slots(list), (std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0}));

    ExposedList<int> two;
    two.Add(1);
    two.Add(2);
    EXPECT_EQ(two.RemoveLastFast(), 2);
    EXPECT_EQ(two.array[1], 2);
    two.Add(2);
    EXPECT_EQ(two.RemoveLast(), 2);
    EXPECT_EQ(two.array[1], 0);
}

TEST(ExposedList, RemovalsKeepOrMoveItemsAsDocumented) {
    auto list = Abcd();
    // The last item fills the gap: d moves from slot 3 to slot 1, so the order is lost but c stays
    // where it was.
    EXPECT_EQ(list.RemoveFast(1), "b");
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"a", "d", "c", ""}));
    list = Abcd();
    // Removing the last item leaves nothing to move in; its slot is still cleared.
    EXPECT_EQ(list.RemoveFast(3), "d");
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"a", "b", "c", ""}));
    list = Abcd();
    // RemoveAt shifts c and d down by one, which keeps the order, and clears the slot freed at the
    // end.
    list.RemoveAt(1);
    EXPECT_EQ(Slots(list), (std::vector<std::string>{"a", "c", "d", ""}));
    EXPECT_EQ(list.Count(), 3);
}

TEST(ExposedList, ReverseAndIndexOfLookOnlyAtLiveItems) {
    ExposedList<int> list(8);
    for (int i : {1, 2, 3, 9, 9}) list.Add(i);
    // The two 9s stay in the array behind the count, where neither Reverse nor IndexOf may look.
    list.SetCountFast(3);
    list.Reverse();
    EXPECT_EQ(Slots(list), (std::vector<int>{3, 2, 1, 9, 9, 0, 0, 0}));
    list.Add(2);
    EXPECT_EQ(list.IndexOf(2), 1);
    EXPECT_EQ(list.IndexOf(9), -1);
}

TEST(ExposedList, IndexOfComparesVectorsExactly) {
    ExposedList<engine::Vector2> list;
    // The first entry is so close to zero that an approximate comparison would match it with {0,
    // 0}. The NaN entry has to be found at 1, although NaN does not equal itself under a plain
    // float comparison.
    for (const engine::Vector2& v :
         {engine::Vector2(0, 1e-6f), engine::Vector2(std::nanf(""), 1), engine::Vector2(0, 0)})
        list.Add(v);
    EXPECT_EQ(list.IndexOf({0, 0}), 2);
    EXPECT_EQ(list.IndexOf({std::nanf(""), 1}), 1);
    EXPECT_EQ(list.IndexOf({0, 2e-6f}), -1);
}

TEST(ExposedList, ClearReleasesReferencesAndClearFastKeepsThem) {
    auto item = std::make_shared<int>(1);
    ExposedList<std::shared_ptr<int>> list;
    list.Add(item);
    list.ClearFast();
    EXPECT_EQ(item.use_count(), 2);
    // ClearFast left the pointer in slot 0, so the slot is made live again for Clear to release
    // it.
    list.SetCountFast(1);
    list.Clear();
    EXPECT_EQ(item.use_count(), 1);
}

TEST(ExposedList, IndicesOutsideTheBackingArrayAreRangeErrors) {
    ExposedList<int> list;
    // The limit is the array's four slots, not the count of zero: index 4 fails, while 2 and 3
    // pass on an empty list.
    EXPECT_THROW(list.Swap(-1, 0), engine::IndexOutOfRangeException);
    EXPECT_THROW(list.RemoveAt(4), engine::IndexOutOfRangeException);
    EXPECT_NO_THROW(list.Swap(2, 3)) << "stale slots inside the array are addressable";
}

TEST(ExposedList, RefusedRemovalsAndCountsChangeNothing) {
    // Makes SetCapacity callable from the test.
    struct Probe : ExposedList<int> {
        using ExposedList<int>::SetCapacity;
    };
    const struct {
        const char* name;
        void (*op)(Probe&);
    } removals[] = {
        {"RemoveFast", [](Probe& l) { l.RemoveFast(0); }},
        {"RemoveAt", [](Probe& l) { l.RemoveAt(0); }},
        {"RemoveLast", [](Probe& l) { l.RemoveLast(); }},
        {"RemoveLastFast", [](Probe& l) { l.RemoveLastFast(); }},
        {"Last", [](Probe& l) { (void)l.Last(); }},
    };
    for (const auto& r : removals) {
        Probe empty;
        EXPECT_THROW(r.op(empty), engine::IndexOutOfRangeException) << r.name;
        EXPECT_EQ(empty.Count(), 0) << r.name;
        // If a refused removal had still lowered the count to -1, this Add would miss slot 0.
        empty.Add(7);
        EXPECT_EQ(empty.array[0], 7) << r.name << ": the list still works";
    }

    Probe list;
    for (int i : {1, 2, 3}) list.Add(i);
    EXPECT_THROW(list.SetCount(-1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(list.SetCountFast(-1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(list.SetCapacity(2), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(Slots(list), (std::vector<int>{1, 2, 3, 0}));
}

TEST(ExposedList, AddingAnItemOfItsOwnFullArrayKeepsIt) {
    const std::string item(40, 'a');  // long enough to live on the heap
    // With one slot, the second Add has to grow the array while its argument still refers to an
    // element of the old one.
    ExposedList<std::string> copied(1);
    copied.Add(item);
    copied.Add(copied.array[0]);
    EXPECT_EQ(Slots(copied), (std::vector<std::string>{item, item}));

    ExposedList<std::string> moved(1);
    moved.Add(item);
    moved.Add(std::move(moved.array[0]));
    // Slot 0 was moved from, so its content is unspecified and only slot 1 is compared.
    EXPECT_EQ(moved.array[1], item);
}
