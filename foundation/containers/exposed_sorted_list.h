// ExposedSortedList<T>: a read-mostly table of (key, value) pairs searched by bisection. It is
// built once from an array already sorted by key, where keys compare as unsigned 32-bit values
// (a negative key sorts after every non-negative one) and no key appears twice.
#pragma once
#include <cstdint>
#include <utility>

#include "engine/core/array.h"
#include "engine/reflect/reflect.h"

template <class T>
class ExposedSortedList {
public:
    struct Pair {
        int32_t key = 0;
        T value{};

        REFLECT_STRUCT(Pair, key, value)
    };

    /// The pairs, sorted by ascending unsigned key; pairs 0 .. Count() - 1 are in use.
    engine::Array<Pair> array;

    /// An empty table with room for 4 pairs.
    ExposedSortedList() : array(4) {}
    /// Adopts `sortedArray` (moved in, not copied); every pair of it is in use.
    explicit ExposedSortedList(engine::Array<Pair> sortedArray)
        : array(std::move(sortedArray)), _count(array.Length()) {}

    /// Shrinks or grows the array to exactly the count.
    void Trim() {
        if (array.Length() != _count) array = array.Resized(_count);
    }

    /// The index of `key`, or the bitwise complement of the index where it would be inserted.
    int32_t GetIndex(int32_t key) const { return BinarySearch(0, _count, key); }

    /// The value under `key`; a missing key is a range error (IndexOutOfRangeException).
    const T& operator[](int32_t key) const { return array[GetIndex(key)].value; }

    /// True and the value under `key`; false and a default value when the key is missing.
    [[nodiscard]] bool TryGetValue(int32_t key, T& t) const {
        const int32_t index = GetIndex(key);
        if (index < 0) {
            t = T{};
            return false;
        }
        t = array[index].value;
        return true;
    }

    int32_t Count() const { return _count; }

protected:
    /// Bisection over `length` pairs from `index`: the index of `key`, or the complement of its
    /// insertion point.
    int32_t BinarySearch(int32_t index, int32_t length, int32_t key) const {
        int32_t lo = index;
        int32_t hi = index + length - 1;
        const auto wanted = static_cast<uint32_t>(key);
        while (lo <= hi) {
            const int32_t mid = lo + ((hi - lo) >> 1);
            const auto found = static_cast<uint32_t>(array[mid].key);
            if (found == wanted) return mid;
            if (found < wanted) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return ~lo;
    }

    int32_t _count = 0;
};

REFLECT_DEFINE_TEMPLATE((class T), ExposedSortedList<T>::Pair)
