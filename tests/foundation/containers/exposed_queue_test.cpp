/*
 * Checks a ring buffer queue through its backing array, head and tail as well as through the items
 * it hands out. Slots copies the array in physical order, Indices runs an enumerator to its end,
 * and Drain empties the queue to give the logical order. WrappedFullRing builds a starting state
 * in which those two orders differ.
 */
#include "foundation/containers/exposed_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::vector<std::string> Slots(const ExposedQueue<std::string>& q) {
    return std::vector<std::string>(q.array.begin(), q.array.end());
}

template <class E>
std::vector<int> Indices(E e) {
    std::vector<int> out;
    while (e.MoveNext()) out.push_back(e.Current());
    return out;
}

std::vector<std::string> Drain(ExposedQueue<std::string>& q) {
    std::vector<std::string> out;
    while (q.Count() > 0) out.push_back(q.Dequeue());
    return out;
}

// c, d, e, f in a full ring of 4 with the oldest item in slot 2.
ExposedQueue<std::string> WrappedFullRing() {
    ExposedQueue<std::string> q;
    for (const char* s : {"a", "b", "c", "d"}) q.Enqueue(s);
    // Two removals free slots 0 and 1, and the tail wraps round to put e and f there.
    q.Dequeue();
    q.Dequeue();
    q.Enqueue("e");
    q.Enqueue("f");
    return q;
}

}  // namespace

TEST(ExposedQueue, GrowsToTheLargerOfTwiceTheSizeAndTheSizePlusFour) {
    const struct {
        int capacity;
        int grown;
    } cases[] = {{0, 4}, {1, 5}, {2, 6}, {4, 8}, {8, 16}};
    for (const auto& c : cases) {
        ExposedQueue<std::string> q(c.capacity);
        std::vector<std::string> items;
        // One item more than the capacity forces a single growth. From 1 slot, doubling gives 2
        // and adding four gives 5, so 5 wins; from 4 both give 8.
        for (int i = 0; i <= c.capacity; ++i) {
            items.push_back(std::to_string(i));
            q.Enqueue(items.back());
        }
        EXPECT_EQ(q.array.Length(), c.grown) << c.capacity;
        EXPECT_EQ(Drain(q), items) << c.capacity;
    }
    EXPECT_EQ(ExposedQueue<int>().array.Length(), 4);
}

TEST(ExposedQueue, AFullWrappedRingHandsOutItsSlotsAndUnrollsWhenItGrows) {
    auto q = WrappedFullRing();
    EXPECT_EQ(Slots(q), (std::vector<std::string>{"e", "f", "c", "d"}));
    EXPECT_EQ(q.Head(), 2);
    // This is the slot of the newest item, not the next free one: (2 + 4 - 1) % 4 = 1.
    EXPECT_EQ(q.TailIndex(), 1);
    EXPECT_EQ(q.ToArrayIndex(3), 1);
    EXPECT_EQ(Indices(q.GetIndexEnumerator()), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(Indices(q.GetReversedIndexEnumerator()), (std::vector<int>{1, 0, 3, 2}));

    // Growing to 8 slots lays the items out in queue order from slot 0, so the ring is no longer
    // wrapped.
    q.Enqueue("g");
    EXPECT_EQ(Slots(q), (std::vector<std::string>{"c", "d", "e", "f", "g", "", "", ""}));
    EXPECT_EQ(q.Head(), 0);
    EXPECT_EQ(q.TailIndex(), 4);
}

TEST(ExposedQueue, EnqueueingAnItemOfItsOwnFullRingKeepsIt) {
    const std::string item(40, 'c');  // long enough to live on the heap
    auto copied = WrappedFullRing();
    copied.Peek() = item;
    // Peek returns a reference into the full array, so the argument lives in the storage that this
    // call has to replace.
    copied.Enqueue(copied.Peek());
    EXPECT_EQ(Drain(copied), (std::vector<std::string>{item, "d", "e", "f", item}));

    auto moved = WrappedFullRing();
    moved.Peek() = item;
    moved.Enqueue(std::move(moved.Peek()));
    // The front item was moved from, so only the new one at the back is compared.
    EXPECT_EQ(Drain(moved).back(), item);
}

TEST(ExposedQueue, AnEmptyQueueRefusesDequeueAndPeekAndEnumeratesNothing) {
    ExposedQueue<std::string> q;
    q.Enqueue("a");
    EXPECT_EQ(q.Dequeue(), "a");
    // Emptying the queue does not rewind it: the head stays at 1.
    EXPECT_EQ(q.Head(), 1);
    EXPECT_EQ(q.TailIndex(), 0) << "head equals tail";
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            attempt == 0 ? (void)q.Dequeue() : (void)q.Peek();
            FAIL() << attempt;
        } catch (const engine::Exception& e) {
            // The catch also accepts derived exceptions, so the exact type is compared as well.
            EXPECT_EQ(typeid(e), typeid(engine::Exception)) << "the plain error kind";
            EXPECT_STREQ(e.what(), "The queue is empty.");
        }
    }
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Head(), 1);
    EXPECT_TRUE(Indices(q.GetIndexEnumerator()).empty());
    EXPECT_TRUE(Indices(q.GetReversedIndexEnumerator()).empty());
}

TEST(ExposedQueue, EnumeratorsFollowTheCountAndADisposedOneIsFinished) {
    auto q = WrappedFullRing();
    auto e = q.GetIndexEnumerator();
    ASSERT_TRUE(e.MoveNext());
    // The enumerator stands at position 0. With two items left, position 1 is still within the
    // count and position 2 is not.
    q.Dequeue();
    q.Dequeue();
    EXPECT_TRUE(e.MoveNext()) << "position 1 of 2";
    EXPECT_FALSE(e.MoveNext());
    EXPECT_FALSE(e.MoveNext()) << "finished stays finished";

    auto d = q.GetIndexEnumerator();
    d.Dispose();
    EXPECT_FALSE(d.MoveNext());
    EXPECT_THROW(d.Current(), engine::NullReferenceException);
}

TEST(ExposedQueue, FreedSlotsAreCleared) {
    auto item = std::make_shared<int>(1);
    ExposedQueue<std::shared_ptr<int>> q(2);
    q.Enqueue(item);
    q.Dequeue();
    EXPECT_EQ(item.use_count(), 1) << "Dequeue clears the slot";

    // A wrapped ring: Clear reaches the slots on both sides of the end of the array.
    q.Enqueue(item);
    // The head is at 1 in an array of two, so the previous item went into slot 1 and this one
    // wraps to slot 0.
    q.Enqueue(item);
    EXPECT_EQ(q.Head(), 1);
    // The local pointer plus one copy in each slot.
    EXPECT_EQ(item.use_count(), 3);
    q.Clear();
    EXPECT_EQ(item.use_count(), 1);
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Head(), 0);
    // Clear empties the slots but keeps the capacity.
    EXPECT_EQ(q.array.Length(), 2);
}
